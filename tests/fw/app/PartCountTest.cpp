// The part count of each drawing that the engine's state manager keeps, as
// parts are made, copied, inserted, erased and brought back by the host's
// commands, and the part made active when an erase takes a drawing in
// single-part mode from several parts back to one.
#include "PartFixture.h"

#include "app/FwPartCreation.h"
#include "app/TsFwAppl.h"

#include <asm/TsAsmService.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsme/TsMeStateMgr.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnOutput.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

TsDbObjectId gSolid, gPart;
void runKvNew() { makeNewPartFromObject(gSolid, gPart, 1, 0); }

class PartCount : public PartFixture {
protected:
    void SetUp() override
    {
        PartFixture::SetUp();
        ASSERT_TRUE(TsAsmService::registerService());
        TsAsmService::instance()->setMode(TsAsmService::kComponents);
    }
    void TearDown() override
    {
        TsAsmService::removeService();
        PartFixture::TearDown();
    }
    // A box made a part by "KVNEW", as the front end does.
    TsDbObjectId kvNew(const char* corner, const char* opposite)
    {
        command({"BOX", corner, opposite});
        gSolid = lastEntity();
        gPart = TsDbObjectId();
        TsRnCommandRunner::invoke("KVNEW", &runKvNew);
        EXPECT_FALSE(gPart.isNull());
        return gPart;
    }
    static std::string handle(const TsDbObjectId& id) { return id.handle().toString(); }
    int count() const { return TsMeStateMgr::partCount(db()); }
    int state() const { return TsMeStateMgr::state(db()); }
    TsDbObjectId activePart() const
    {
        DbRef<TsFwAppl> appl(TsFwAppl::getAppl(db()).id(), TsDb::kForRead);
        return appl.isOpen() ? appl->activePart().id() : TsDbObjectId();
    }
};

TEST_F(PartCount, TheCountFollowsThePartsOfModelSpaceThroughTheHostsCommands)
{
    TsDbObjectId a, b, copy;
    struct Step {
        const char* name;
        std::function<void()> run;
        int count;
    };
    const std::vector<Step> steps = {
        {"KVNEW of a first box", [&] { a = kvNew("0,0,0", "1,1,1"); }, 1},
        {"KVNEW of a second box", [&] { b = kvNew("5,0,0", "6,1,1"); }, 2},
        {"COPY of a part",
         [&] {
             command({"COPY", handle(a), "", "0,0,0", "10,0,0", ""});
             copy = lastEntity();
         },
         3},
        {"ERASE of the copy",
         [&] {
             command({"ERASE", handle(copy), ""});
         },
         2},
        {"OOPS leaves the part erased", [&] { command({"OOPS"}); }, 2},
        {"U of OOPS", [&] { command({"U"}); }, 2},
        {"U of ERASE brings the copy back", [&] { command({"U"}); }, 3},
        {"U of COPY", [&] { command({"U"}); }, 2},
        {"REDO of COPY", [&] { command({"REDO"}); }, 3},
        {"INSERT of a drawing with a part: it lies in a block",
         [&] {
             command({"WBLOCK", file("b.dwg"), "", "0,0,0", handle(b), ""});
             command({"INSERT", file("b.dwg"), "0,20,0", "1", "1", "0"});
         },
         3},
        {"ERASE of two parts at once",
         [&] {
             command({"ERASE", handle(b), handle(copy), ""});
         },
         1},
        {"ERASE of the last part",
         [&] {
             command({"ERASE", handle(a), ""});
         },
         0},
        {"ERASE with no part left to count",
         [&] {
             command({"ERASE", "L", ""});
         },
         0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.run();
        EXPECT_EQ(count(), s.count);
        EXPECT_EQ(state(), 0); // an ordinary drawing stays one
    }
}

TEST_F(PartCount, ADrawingReadFromAFileCountsItsParts)
{
    kvNew("0,0,0", "1,1,1");
    kvNew("5,0,0", "6,1,1");
    ASSERT_TRUE(command({"SAVEAS", file("two.dwg")}));
    TsApDocManager::instance().closeAll();
    ASSERT_NE(TsApDocManager::instance().openDocument(file("two.dwg")), nullptr);
    EXPECT_EQ(count(), 2);
}

// In single-part mode a second part takes the drawing to state 3; erasing the
// active one takes it back to 1 and the part left becomes active. An ordinary
// drawing is left without an active part.
TEST_F(PartCount, AnEraseBackToOnePartInSinglePartModeActivatesThePartLeft)
{
    struct Case {
        const char* name;
        int mode, withTwo, afterErase;
        bool otherActive;
    };
    for (const Case& c : {Case{"single-part mode", 1, 3, 1, true}, Case{"ordinary drawing", 0, 0, 0, false}}) {
        SCOPED_TRACE(c.name);
        TsApDocManager::instance().closeAll();
        ASSERT_NE(TsApDocManager::instance().newDocument(), nullptr);
        TsMeStateMgr::setState(db(), c.mode);
        const TsDbObjectId a = kvNew("0,0,0", "1,1,1");
        EXPECT_EQ(state(), c.mode);
        const TsDbObjectId b = kvNew("5,0,0", "6,1,1");
        EXPECT_EQ(state(), c.withTwo);
        ASSERT_EQ(activePart(), b);
        ASSERT_TRUE(command({"ERASE", handle(b), ""}));
        EXPECT_EQ(count(), 1);
        EXPECT_EQ(state(), c.afterErase);
        EXPECT_EQ(activePart(), c.otherActive ? a : TsDbObjectId());
    }
}

// The bind of a reference's part into a drawing in single-part mode that holds
// one part is refused on the count the drawing's own parts made.
TEST_F(PartCount, ABindIntoASinglePartDrawingWithItsPartIsRefused)
{
    const TsDbObjectId a = kvNew("0,0,0", "1,1,1");
    TsDbDatabase* raw = nullptr;
    ASSERT_EQ(db()->wblock(raw, std::vector<TsDbObjectId>{a}), Tsrn::eOk);
    std::unique_ptr<TsDbDatabase> xref(raw);
    TsDbObjectId external;
    {
        DbRef<TsFwAppl> appl(TsFwAppl::getAppl(xref.get()).id(), TsDb::kForRead);
        ASSERT_TRUE(appl.isOpen());
    }
    TsDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(tsdbOpenObject(ms, xref->modelSpaceId(), TsDb::kForRead), Tsrn::eOk);
    for (const TsDbObjectId& id : ms->entityIds())
        if (DbRef__TsFwPart(id, TsDb::kForRead).isOpen())
            external = id;
    ms->close();
    ASSERT_FALSE(external.isNull());

    TsMeStateMgr::setState(db(), 1);
    TsRnOutput::instance().clear();
    TsDbIdMapping map(xref.get(), db(), TsDb::kDcXrefBind);
    EXPECT_EQ(xref->wblockCloneObjects({external}, db()->modelSpaceId(), map, TsDb::kDrcIgnore), Tsrn::eOk);
    EXPECT_TRUE(map.lookup(external).isNull());
    EXPECT_EQ(count(), 1);
    EXPECT_NE(TsRnOutput::instance().text().find("Multiple parts are not allowed while in Single Part Mode"),
              std::string::npos);
}

} // namespace
