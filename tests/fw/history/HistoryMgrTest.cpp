// Settling the kernel's pending delta for the parts of a drawing: the parts
// written or drawn receive it, parts just read do not, and without history it
// is dropped.
#include "PartTestSupport.h"

#include "history/FwCurrentHistoryMgr.h"
#include "history/TsFwHistoryMgr.h"
#include "history/TsFwHistoryState.h"
#include "history/TsFwHistoryStream.h"

#include <gkr/api.h>
#include <gkr/bulletin.h>
#include <gkr/transf.h>

#include <gtest/gtest.h>

namespace {

struct HistoryPart : PartFixture {
    TsFwHistoryMgr& mgr = FwHistory::currentHistoryMgr();

    explicit HistoryPart(bool history = true)
    {
        // A feature ties the part to the drawing's graph.
        addNamed("Extrusion1");
        if (history) {
            DbRef<TsFwPart> p(part, TsDb::kForWrite);
            p->initHistoryStream();
            p->setBaseBody(p->getBody());
        }
        mgr.distributeCurrentDelta(1, part);
        clear_current_delta_state();
        mgr.clearPartLists();
    }
    ~HistoryPart() { mgr.clearPartLists(); }
    int states() const
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        int n = 0;
        for (const TsFwHistoryState* s = p->historyStream()->startState(); s; s = s->nextActive())
            ++n;
        return n;
    }
    // Cuts a small box out of the part's body: one kernel board of pending delta.
    void cut()
    {
        DbRef<TsFwPart> p(part, TsDb::kForWrite);
        BODY* tool = nullptr;
        ASSERT_TRUE(api_make_cuboid(2, 2, 20, tool).ok());
        ASSERT_TRUE(api_subtract(tool, p->bodyToModify()).ok());
    }
};

TEST(HistoryMgr, TheDeltaGoesToUpdatedPartsThatWereNotJustRead)
{
    HistoryPart f;
    const int start = f.states();
    struct Case {
        const char* name;
        bool updated, created;
        int gained;
    } cases[] = {
        {"neither", false, false, 0},
        {"updated", true, false, 1},
        {"updated and read", true, true, 0},
    };
    int expected = start;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.mgr.clearPartLists();
        if (c.updated)
            f.mgr.addUpdatedPart(f.part);
        if (c.created)
            f.mgr.addCreatedPart(f.part);
        f.cut();
        f.mgr.distributeCurrentDelta(1, TsDbObjectId());
        expected += c.gained;
        EXPECT_EQ(f.states(), expected);
        // Whatever the parts took, the kernel's pending delta is cleared.
        EXPECT_EQ(TsFwHistoryMgr::isBBEmpty(current_bb()), 1);
    }
    f.mgr.addUpdatedPart(f.part);
    f.mgr.addUpdatedPart(f.part);
    EXPECT_EQ(f.mgr.updatedParts().size(), 1u);
    f.mgr.onDatabaseToBeDestroyed(f.db);
    EXPECT_TRUE(f.mgr.updatedParts().empty());
}

TEST(HistoryMgr, SettlingHandsTheDeltaOnOrDropsItButNeverWhileABoardIsOpen)
{
    {
        HistoryPart f;
        const int start = f.states();
        f.mgr.addUpdatedPart(f.part);
        api_bb_begin();
        f.cut();
        EXPECT_EQ(checkDistributeHistory(), 1); // open board: left alone
        outcome ok;
        api_bb_end(ok);
        EXPECT_EQ(f.states(), start);
        EXPECT_EQ(checkDistributeHistory(), 1);
        EXPECT_EQ(f.states(), start + 1);
        EXPECT_EQ(TsFwHistoryMgr::isBBEmpty(current_bb()), 1);
    }
    {
        HistoryPart f(false);
        f.cut();
        EXPECT_EQ(TsFwHistoryMgr::isBBEmpty(current_bb()), 0);
        EXPECT_EQ(checkDistributeHistory(), 1); // no part keeps history: dropped
        EXPECT_EQ(TsFwHistoryMgr::isBBEmpty(current_bb()), 1);
    }
}

// A part whose history is discarded and started again (as an update of the
// whole model does) starts its new stream with nothing of the old one: the
// kernel keeps no trace of the removal, which the next settling would hand to
// the new stream of a part written for undo.
TEST(HistoryMgr, ADiscardedHistoryLeavesNothingForTheNextStream)
{
    HistoryPart f;
    f.mgr.addUpdatedPart(f.part);
    {
        DbRef<TsFwPart> p(f.part, TsDb::kForWrite);
        p->discardHistory();
        EXPECT_EQ(TsFwHistoryMgr::isBBEmpty(current_bb()), 1);
        p->initHistoryStream();
    }
    EXPECT_EQ(checkDistributeHistory(), 1);
    EXPECT_EQ(f.states(), 1);
}

} // namespace
