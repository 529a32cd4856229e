// Every new part gets an empty work-feature display manager, kept with the
// part through a save and reopen.
#include "PartFixture.h"

#include "depmgr/TsFwDepNodeDbContext.h"
#include "select/TsFwDisplayMgr.h"

TEST_F(PartFixture, ANewPartHasAnEmptyDisplayManagerThatSurvivesASave)
{
    DbRef__TsFwPart fromBox = boxPart("0,0,0", "10,10,10");
    TsDbObjectId empty;
    {
        TsFwDepNodeDbContext ctx(db(), nullptr, 1);
        empty = TsFwPart::make(&ctx, static_cast<BODY*>(nullptr), db()->modelSpaceId()).id();
    }
    std::vector<std::string> handles;
    for (const TsDbObjectId& id : {fromBox.id(), empty}) {
        DbRef__TsFwPart p(id, TsDb::kForRead);
        ASSERT_TRUE(p.isOpen());
        DbRef<TsFwDisplayMgr> mgr(p->displayMgr().id(), TsDb::kForRead);
        ASSERT_TRUE(mgr.isOpen());
        EXPECT_STREQ(mgr->isA()->dxfName(), "WORKPLANEDISPLAYMGR");
        EXPECT_TRUE(mgr->group().isNull());
        EXPECT_TRUE(mgr->groups().isEmpty());
        handles.push_back(mgr->objectId().handle().toString());
    }
    EXPECT_NE(handles[0], handles[1]);

    ASSERT_EQ(db()->saveAs(file("mgr.dwg").c_str()), Tsrn::eOk);
    TsDbDatabase back(false, true);
    ASSERT_EQ(back.readDwgFile(file("mgr.dwg").c_str()), Tsrn::eOk);
    TsDbObjectId partId;
    ASSERT_EQ(back.getTsDbObjectId(partId, false, fromBox.id().handle()), Tsrn::eOk);
    DbRef__TsFwPart p(partId, TsDb::kForRead);
    ASSERT_TRUE(p.isOpen());
    DbRef<TsFwDisplayMgr> mgr(p->displayMgr().id(), TsDb::kForRead);
    ASSERT_TRUE(mgr.isOpen());
    EXPECT_EQ(mgr->objectId().handle().toString(), handles[0]);
}
