// How the group answers edits of its entities by host commands and the end
// of the host transaction.
#include "SketchFixture.h"

#include <tsdb/entities/TsDbLine.h>
#include <tsdb/entities/TsDbRotatedDimension.h>
#include <tsrn/TsRnSysVars.h>

#include <gtest/gtest.h>

namespace {
void setCommand(const char* names) { TsRnSysVars::instance().setInternal("CMDNAMES", TsRnVarValue::ofString(names)); }

// CMDNAMES sits in a singleton and outlives a test, so the destructor resets it even when a failed
// ASSERT leaves the test early.
struct ReactionFixture : SketchFixture {
    ~ReactionFixture() { setCommand(""); }
    template <class F>
    auto withGroup(F f)
    {
        // The group stays open for write only while f runs, so f must not keep the raw pointer it
        // is given.
        DbRef<TsFwConstraintGroup> g(group, TsDb::kForWrite);
        return f(g.get());
    }
};
} // namespace

TEST(SketchReactions, AHostEditSetsTheFlagItsTransactionEndConsumes)
{
    ReactionFixture f;
    TsDbLine visible, hidden;
    hidden.setVisibility(TsDb::kInvisible);
    TsDbRotatedDimension dimension;
    // The two flags are those expected between the edit and the transaction end. Under MOVE a
    // visible line sets modified, an invisible one sets recover, and a dimension sets neither.
    struct Case {
        const char* command;
        TsDbObject* edited;
        Fw::Status answer;
        bool modified, recover;
    } const cases[] = {
        {"MOVE", &visible, Fw::eOk, true, false},
        {"MOVE", &hidden, Fw::eOk, false, true},
        {"'TRIM", &visible, Fw::eGenericError, false, false},
        {"LINE'PEDIT", &visible, Fw::eGenericError, false, false},
        {"MOVE", &dimension, Fw::eOk, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        setCommand(c.command);
        f.withGroup([&](TsFwConstraintGroup* g) {
            EXPECT_EQ(g->objectModified(c.edited), c.answer);
            EXPECT_EQ(g->hasObjectBeenModified(), c.modified);
            EXPECT_EQ(g->recoverObjectModification(), c.recover);
            EXPECT_EQ(g->transactionEnding(g, nullptr), Fw::eOk);
            // The rows share one group, so a flag left set here would spoil the next row's
            // expectations.
            EXPECT_FALSE(g->hasObjectBeenModified() || g->recoverObjectModification());
            // Its own write-back is not an edit.
            g->setCommitting(true);
            // The command name is still the row's own: under 'TRIM this same line was refused
            // above, yet while committing it is answered with eOk.
            EXPECT_EQ(g->objectModified(&visible), Fw::eOk);
            EXPECT_FALSE(g->hasObjectBeenModified());
            g->setCommitting(false);
            return 0;
        });
    }
}

TEST(SketchReactions, AnEditedPointIsSolvedBackAtTheTransactionEnd)
{
    ReactionFixture f;
    // Both points start at the same place, so the constraints already hold before the edit.
    const auto fixed = f.addPoint(1, 2), held = f.addPoint(1, 2);
    f.constrain<TsFwFixedConstraint>(fixed);
    f.constrain<TsFwPointCoincidenceConstr>(fixed, held);
    {
        // This moves the held point's geometry directly, leaving the coincidence broken. The block
        // closes both handles before the group is opened for write.
        DbRef<TsFwConstrainedGeometry> n(held.id(), TsDb::kForRead);
        DbRef<TsFwVirtualPoint> p(n->refTsFwVirtualGeometry().id(), TsDb::kForWrite);
        ASSERT_EQ(p->setPoint(TsGePoint3d(7, 8, 0)), Tsrn::eOk);
    }
    TsDbLine edited;
    setCommand("MOVE");
    f.withGroup([&](TsFwConstraintGroup* g) {
        EXPECT_EQ(g->objectModified(&edited), Fw::eOk);
        // Another object's transaction end leaves the edit pending.
        EXPECT_EQ(g->transactionEnding(&edited, nullptr), Fw::eOk);
        EXPECT_TRUE(g->hasObjectBeenModified());
        return g->transactionEnding(g, nullptr);
    });
    // The fixed point stays at (1, 2), so solving the coincidence brings the held point back from
    // (7, 8).
    EXPECT_TRUE(f.pointOf(held).isEqualTo(TsGePoint3d(1, 2, 0)));
}

TEST(SketchReactions, GlyphSizeFollowsTheViewAndTheSetting)
{
    ReactionFixture f;
    auto& vars = TsRnSysVars::instance();
    vars.setInternal("VIEWSIZE", TsRnVarValue::ofReal(30.0));
    // 5 pixels (the setting's default) of a 600-pixel high screen showing 30 units, twice.
    EXPECT_NEAR(f.withGroup([](TsFwConstraintGroup* g) { return g->getConstraintDisplaySize(); }), 0.5, 1e-12);
    // The variable is shared by the whole process, so 30 must not stay behind for later tests.
    vars.setInternal("VIEWSIZE", TsRnVarValue::ofReal(10.0));
}
