// Suppressing and unsuppressing features of a part on a real body through the
// update: the kinds given to dependants, the question, queueing without update,
// and features that cannot come back.
#include "../feature/PartTestSupport.h"

#include "app/FwSuppressCommands.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "history/FwCurrentHistoryMgr.h"
#include "history/TsFwHistoryMgr.h"
#include "history/TsFwHistoryStream.h"

#include <gkr/api.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::size_t count(const std::string& text, const std::string& piece)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

constexpr double kPlate = 40.0 * 40.0 * 10.0;
constexpr std::uint32_t kSuppressed = TsFwDepNode::kSuppressed;

// A plate part with a block on it and a hole through both, placed on the block.
struct SuppressFixture : PartFixture {
    TsDbObjectId block, hole;

    SuppressFixture()
    {
        keepPersistentHistory();
        block = addFeature(new FwTestSolidFeature(DbRef__TsFwPart(part), false, 5, 5, 20), "Block1");
        hole = addFeature(new FwTestSolidFeature(DbRef__TsFwPart(part), true, 5, 5, 8), "Hole1");
        EXPECT_EQ(connect(hole, block), Fw::eOk); // the hole is placed on the block
        FwHistory::currentHistoryMgr().distributeCurrentDelta(1, part);
        Fw::Status st = Fw::eGenericError;
        withMgr([&](TsFwDepMgr* m) { st = m->updateModel(1, 0, nullptr); });
        EXPECT_EQ(st, Fw::eOk);
        reactor.heard.clear();
        TsRnOutput::instance().clear();
    }
    TsFwHistoryStream* stream() const
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        return p->historyStream();
    }
    double volume() const
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        mass_props m;
        return api_body_mass_pr(p->getBody(), m).ok() ? m.volume : -1;
    }
    TsFwPartTsMeDbRefSet parts(std::initializer_list<TsDbObjectId> ids) const
    {
        TsFwPartTsMeDbRefSet out;
        for (const TsDbObjectId& id : ids)
            out.append(id);
        return out;
    }
    TsDbObjectId otherPart() const
    {
        BODY* body = nullptr;
        EXPECT_TRUE(api_make_cuboid(1, 1, 1, body).ok());
        TsFwDepNodeDbContext ctx(db, nullptr, 1);
        return TsFwPart::make(&ctx, body, db->modelSpaceId()).id();
    }
};

TEST(SuppressCommands, SuppressedFeaturesLeaveTheUpdateAndComeBackWithTheirDependants)
{
    SuppressFixture f;
    const double full = f.volume();
    TsMeDGrNodeTsMeDbRefArray named = refs({f.block});
    TsFwPartTsMeDbRefSet one = f.parts({f.part});
    ASSERT_EQ(onSuppressFeat(named, one, 0, 1, 0), Fw::eOk);
    EXPECT_EQ(f.flags(f.block) & TsFwDepNode::kAllExclusion, kSuppressed); // named: no kind
    EXPECT_EQ(f.flags(f.hole) & TsFwDepNode::kAllExclusion, kSuppressed | TsFwDepNode::kComputeExcluded);
    EXPECT_NEAR(f.volume(), kPlate, 1e-3);
    EXPECT_EQ(f.reactor.heard, (std::vector<std::string>{"suppressed:0", "suppressed:1"}));

    // The dependant comes back with the named feature.
    ASSERT_EQ(onUnsuppressFeat(named, 1, 1), Fw::eOk);
    EXPECT_EQ(f.flags(f.block) & TsFwDepNode::kAllExclusion, 0u);
    EXPECT_EQ(f.flags(f.hole) & TsFwDepNode::kAllExclusion, 0u);
    EXPECT_NEAR(f.volume(), full, 1e-3);
    EXPECT_EQ(TsRnOutput::instance().text().find("Cannot unsuppress"), std::string::npos);
}

TEST(SuppressCommands, DependantsTakeTheirKindFromThePartSetOrTheirPredecessors)
{
    SuppressFixture f;
    const TsDbObjectId other = f.otherPart();
    struct {
        const char* what;
        std::vector<TsDbObjectId> parts;
        std::uint32_t holeKind;
    } cases[] = {
        {"its own part alone", {f.part}, TsFwDepNode::kComputeExcluded},
        {"another part alone", {other}, TsFwDepNode::kCombineExcluded},
        {"no part: behind a suppressed predecessor", {}, TsFwDepNode::kComputeExcluded},
        {"two parts: as with none", {f.part, other}, TsFwDepNode::kComputeExcluded},
    };
    for (const auto& c : cases) {
        TsMeDGrNodeTsMeDbRefArray named = refs({f.block});
        TsFwPartTsMeDbRefSet set;
        for (const TsDbObjectId& id : c.parts)
            set.append(id);
        ASSERT_EQ(onSuppressFeat(named, set, 0, 0, 0), Fw::eOk) << c.what;
        EXPECT_EQ(f.flags(f.hole) & TsFwDepNode::kAllExclusion, kSuppressed | c.holeKind) << c.what;
        ASSERT_EQ(onUnsuppressFeat(named, 1, 0), Fw::eOk) << c.what;
        EXPECT_EQ(f.flags(f.hole) & TsFwDepNode::kAllExclusion, 0u) << c.what;
    }
    // A dependant suppressed already keeps its kind.
    f.withNode(f.hole, [](TsFwDepNode* n) { n->setExclusionFlags(kSuppressed, 2, 0); });
    TsMeDGrNodeTsMeDbRefArray named = refs({f.block});
    TsFwPartTsMeDbRefSet one = f.parts({f.part});
    ASSERT_EQ(onSuppressFeat(named, one, 0, 0, 0), Fw::eOk);
    EXPECT_EQ(f.flags(f.hole) & TsFwDepNode::kAllExclusion, kSuppressed | TsFwDepNode::kCombineExcluded);
}

TEST(SuppressCommands, DecliningChangesNothingAndQueueingDoesNotUpdate)
{
    SuppressFixture f;
    TsMeDGrNodeTsMeDbRefArray named = refs({f.block});
    TsFwPartTsMeDbRefSet one = f.parts({f.part});
    TsRnInput::instance().push("No");
    EXPECT_EQ(onSuppressFeat(named, one, 1, 1, 0), Fw::eCancelled);
    EXPECT_NE(TsRnOutput::instance().text().find("The highlighted features will be suppressed."), std::string::npos);
    EXPECT_EQ(f.flags(f.block) & TsFwDepNode::kAllExclusion, 0u);
    EXPECT_EQ(f.flags(f.hole) & TsFwDepNode::kAllExclusion, 0u);

    // Enter answers yes; with queue alone both are suppressed and queued, nothing computed.
    const double before = f.volume();
    TsRnInput::instance().push("");
    ASSERT_EQ(onSuppressFeat(named, one, 1, 0, 1), Fw::eOk);
    EXPECT_NE(f.flags(f.block) & kSuppressed, 0u);
    EXPECT_NE(f.flags(f.hole) & kSuppressed, 0u);
    EXPECT_TRUE(f.peekMgr()->changedNodes().contains(f.block));
    EXPECT_TRUE(f.peekMgr()->changedNodes().contains(f.hole));
    EXPECT_NEAR(f.volume(), before, 1e-3);
    TsMeDGrNodeTsMeDbRefArray none;
    EXPECT_EQ(onSuppressFeat(none, one, 1, 1, 1), Fw::eOk);
}

TEST(SuppressCommands, AFeatureThatFailsToComputeIsSuppressedAgainAndNamed)
{
    SuppressFixture f;
    TsMeDGrNodeTsMeDbRefArray named = refs({f.block});
    TsFwPartTsMeDbRefSet one = f.parts({f.part});
    ASSERT_EQ(onSuppressFeat(named, one, 0, 1, 0), Fw::eOk);
    f.with<FwTestSolidFeature>(f.block, [](FwTestSolidFeature* x) {
        x->setSize(-1); // the kernel refuses a block of negative size
        x->setFeatureEdited(true);
    });
    TsRnOutput::instance().clear();
    EXPECT_EQ(onUnsuppressFeat(named, 1, 1), Fw::eOk);
    // The update failed on the block; the step after it suppressed the block and the
    // hole behind it again and named both (one asked for, one coming back with it),
    // with no further features to sum up.
    EXPECT_NE(f.flags(f.block) & kSuppressed, 0u);
    EXPECT_NE(f.flags(f.hole) & kSuppressed, 0u);
    const std::string out = TsRnOutput::instance().text();
    EXPECT_EQ(count(out, "Cannot unsuppress "), 2u) << out;
    EXPECT_EQ(count(out, " feature.\n"), 2u) << out;
    EXPECT_EQ(out.find("Additional features"), std::string::npos) << out;
    EXPECT_NEAR(f.volume(), kPlate, 1e-3);
    EXPECT_EQ(f.peekMgr()->modelState(), FwModelState::Stable);
}

} // namespace
