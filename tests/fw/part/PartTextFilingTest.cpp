// A part's entity data list (the host's text form of an entity): written and
// read back for the list only; the part's body and features stay as they are
// whatever the list carries.
#include "PartFixture.h"

#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepMgr.h"

#include <tsdb/ResBufList.h>
#include <tsdb/TdsName.h>
#include <tsdb/TsDbDxfFiler.h>

#include <limits>

namespace {

ResBufList listOf(const TsDbObjectId& id)
{
    TdsName name;
    EXPECT_EQ(tsdbGetTdsName(name, id), Tsrn::eOk);
    return ResBufList(name);
}

} // namespace

TEST_F(PartFixture, AnEntityListChangesThePartsPropertiesButNeverItsBody)
{
    DbRef__TsFwPart part = boxPart("0,0,0", "10,10,10");
    {
        DbRef<TsFwDepMgr> mgr(TsFwAppl::getDepMgr(db()).id(), TsDb::kForWrite);
        ASSERT_EQ(mgr->updateModel(1, 0, nullptr), Fw::eOk);
    }
    // The address is kept so that the check below notices a rebuilt body even when its shape is
    // equal.
    BODY* body = DbRef__TsFwPart(part.id(), TsDb::kForRead)->getBody();
    ResBufList list = listOf(part.id());
    ASSERT_FALSE(list.isEmpty());
    ASSERT_NE(list.find(310), nullptr) << "the list carries the modeller data";

    // The cases run in order on one part, and colour is what the part has after each. 999 is not
    // taken, so the 3 set by the first case remains.
    const struct {
        const char* name;
        std::vector<TsResBufItem> edits;
        short colour;
    } cases[] = {
        {"a new colour", {{62, std::int64_t(3)}}, 3},
        {"a colour out of range is passed over", {{62, std::int64_t(999)}}, 3},
        {"damaged modeller data", {{62, std::int64_t(5)}, {310, std::vector<std::uint8_t>{1, 2, 3}}}, 5},
        {"a scale that is not a number", {{62, std::int64_t(7)}, {48, std::numeric_limits<double>::quiet_NaN()}}, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResBufList edited = list;
        for (const TsResBufItem& item : c.edits) {
            // The modeller data can span several 310 items, so each one is overwritten and no
            // intact piece remains.
            if (item.code == 310)
                for (TsResBufItem& old : edited.items())
                    if (old.code == 310)
                        old.value = item.value;
            edited.setItem(item.code, item.value);
        }
        // Bad values do not make the update fail: the rest of the list is still applied, as the
        // new colours beside damaged data and a NaN scale show.
        EXPECT_EQ(edited.updateItem(), Tsrn::eOk);
        DbRef__TsFwPart p(part.id(), TsDb::kForRead);
        EXPECT_EQ(p->colorIndex(), c.colour);
        EXPECT_EQ(p->getBody(), body);
        EXPECT_NEAR(volume(p->getBody()), 1000.0, 1e-6);
        EXPECT_EQ(faceCount(p->getBody()), 6);
        EXPECT_EQ(p->getAllFeatures().length(), 1);
        // Any ordering comparison with NaN is false, so this also fails if the NaN scale was
        // stored.
        EXPECT_GT(p->linetypeScale(), 0.0);
    }
}

TEST_F(PartFixture, OnlyTheEntityListFilerReadsOrWritesAPartAsText)
{
    DbRef__TsFwPart part = boxPart("0,0,0", "10,10,10");
    DbRef__TsFwPart p(part.id(), TsDb::kForWrite);
    ASSERT_TRUE(p.isOpen());
    for (TsDb::FilerType kind : {TsDb::kFileFiler, TsDb::kCopyFiler, TsDb::kUndoFiler}) {
        SCOPED_TRACE(int(kind));
        TsDbDxfFiler out(kind, db());
        EXPECT_EQ(p->dxfOutFields(&out), Tsrn::eNotApplicable);
        EXPECT_TRUE(out.items().empty());
        TsDbDxfFiler in(kind, db());
        // A colour of 1 is offered so that a filer kind that did read the list would leave a
        // trace; the check after the loop looks for it.
        in.setItems({{62, std::int64_t(1)}});
        EXPECT_EQ(p->dxfInFields(&in), Tsrn::eNotApplicable);
    }
    EXPECT_NE(p->colorIndex(), 1);
}
