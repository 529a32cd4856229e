// A part whose every user feature is suppressed: the update takes the part
// back to the body its base gave it, and the features come back from there.
#include "../feature/PartTestSupport.h"

#include "app/FwCommandHandlers.h"
#include "app/FwSuppressCommands.h"
#include "history/FwCurrentHistoryMgr.h"
#include "history/TsFwHistoryMgr.h"
#include "history/TsFwHistoryStream.h"
#include "history/TsFwHistoryState.h"

#include <gkr/api.h>

#include <gtest/gtest.h>

namespace {

// Checks that suppressing a part's block takes the body back to the bare plate, and that
// unsuppressing restores the full volume. The fixture adds a block and a hole connected to it and
// updates the model; the tests then go through the command handlers and measure the result with
// the kernel. Because the hole depends on the block, naming the block alone suppresses both. The
// full volume has to be taken before the first suppress, as it is what the restored body is
// compared with.
constexpr double kPlate = 40.0 * 40.0 * 10.0;

struct AllSuppressedFixture : PartFixture {
    TsDbObjectId block, hole;

    TsFwHistoryState* start = nullptr;

    // With history, the start state is read before updateModel, so it stands for the part before
    // the block and hole were computed. Without distribute the current delta is cleared instead of
    // going to the part, and without history start stays null.
    explicit AllSuppressedFixture(bool history = true, bool distribute = true)
    {
        if (history)
            keepPersistentHistory();
        block = addFeature(new FwTestSolidFeature(DbRef__TsFwPart(part), false, 5, 5, 20), "Block1");
        hole = addFeature(new FwTestSolidFeature(DbRef__TsFwPart(part), true, 5, 5, 8), "Hole1");
        EXPECT_EQ(connect(hole, block), Fw::eOk);
        if (distribute)
            FwHistory::currentHistoryMgr().distributeCurrentDelta(1, part);
        else
            FwHistory::currentHistoryMgr().clearCurrentDelta();
        if (history) {
            DbRef<TsFwPart> p(part, TsDb::kForRead);
            start = p->historyStream()->currentState();
        }
        withMgr([](TsFwDepMgr* m) { EXPECT_EQ(m->updateModel(1, 0, nullptr), Fw::eOk); });
    }
    // Volume and face count of the part's body; -1 when the kernel cannot
    // answer for it.
    double volume() const
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        mass_props m;
        return api_body_mass_pr(p->getBody(), m).ok() ? m.volume : -1;
    }
    int faces() const
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        ENTITY_LIST list;
        return p->getBody() != nullptr && api_get_faces(p->getBody(), list).ok() ? list.count() : -1;
    }
};

TEST(SuppressAll, SuppressingEveryFeatureLeavesTheBaseBodyAndTheFeaturesComeBack)
{
  // Variants 0 to 2 are history with a distributed delta, history with a cleared one, and no
  // history. Variants 3 to 5 repeat them after moving the stream back to the start state; in
  // variant 5 start is null, so the move is skipped.
  for (int variant = 0; variant < 6; ++variant) {
    SCOPED_TRACE(variant);
    AllSuppressedFixture f(variant % 3 != 2, variant % 3 == 0);
    const double full = f.volume();
    if (variant >= 3 && f.start) {
        DbRef<TsFwPart> p(f.part, TsDb::kForRead);
        EXPECT_EQ(p->historyStream()->changeState(f.start, 1), 1);
    }
    ASSERT_GT(full, kPlate);
    TsFwPartTsMeDbRefSet one;
    one.append(f.part);
    for (int round = 0; round < 2; ++round) {
        TsMeDGrNodeTsMeDbRefArray named = refs({f.block});
        ASSERT_EQ(onSuppressFeat(named, one, 0, 1, 0), Fw::eOk) << round;
        EXPECT_NE(f.flags(f.hole) & TsFwDepNode::kSuppressed, 0u) << round;
        EXPECT_NEAR(f.volume(), kPlate, 1e-3) << round;
        // Six faces make a plain cuboid, so a leftover of the block or the hole would show here
        // even if the volume came out right.
        EXPECT_EQ(f.faces(), 6) << round;
        EXPECT_EQ(f.peekMgr()->modelState(), FwModelState::Stable) << round;

        ASSERT_EQ(onUnsuppressFeat(named, 1, 1), Fw::eOk) << round;
        EXPECT_EQ(f.flags(f.hole) & TsFwDepNode::kSuppressed, 0u) << round;
        EXPECT_NEAR(f.volume(), full, 1e-3) << round;
    }
  }
}

TEST(SuppressAll, AfterAnUpdateAllSuppressingEveryFeatureLeavesTheBaseBody)
{
    AllSuppressedFixture f;
    const double full = f.volume();
    onUpdateAll();
    ASSERT_NEAR(f.volume(), full, 1e-3);
    TsFwPartTsMeDbRefSet one;
    one.append(f.part);
    TsMeDGrNodeTsMeDbRefArray named = refs({f.block});
    ASSERT_EQ(onSuppressFeat(named, one, 0, 1, 0), Fw::eOk);
    EXPECT_NEAR(f.volume(), kPlate, 1e-3);
    EXPECT_EQ(f.faces(), 6);
    ASSERT_EQ(onUnsuppressFeat(named, 1, 1), Fw::eOk);
    EXPECT_NEAR(f.volume(), full, 1e-3);
    onUpdateAll();
    EXPECT_NEAR(f.volume(), full, 1e-3);
}

TEST(SuppressAll, AnUpdateAllWithEveryFeatureSuppressedKeepsTheBaseBody)
{
    AllSuppressedFixture f;
    TsFwPartTsMeDbRefSet one;
    one.append(f.part);
    TsMeDGrNodeTsMeDbRefArray named = refs({f.block});
    ASSERT_EQ(onSuppressFeat(named, one, 0, 1, 0), Fw::eOk);
    for (int i = 0; i < 2; ++i) {
        onUpdateAll();
        EXPECT_NEAR(f.volume(), kPlate, 1e-3) << i;
    }
}

} // namespace
