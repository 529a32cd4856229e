// Rolling a part back to just before a feature, on a real plate with a block
// and a cylinder cut: through its history stream, or rebuilt from its roots
// when it has none; through the update engine; and the history states that
// stand for features.
#include "SolidPartSupport.h"

#include "app/TsFwAppl.h"
#include "depmgr/FwUpdateCommands.h"
#include "depmgr/TsFwDepEdgeFeatureOrdering.h"
#include "depmgr/TsFwUpdateFailureInfo.h"
#include "history/TsFwHistoryState.h"
#include "history/TsFwHistoryStream.h"

#include <gkr/api.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

namespace {

// The plate as a feature: each compute gives the part a fresh plate body, so
// that a part without history can be rebuilt from it. It answers "cancelled"
// on demand.
class FwTestPlateFeature : public TsFwConstructionFeat {
    TSRX_DECLARE_MEMBERS(FwTestPlateFeature);

public:
    FwTestPlateFeature() = default;
    explicit FwTestPlateFeature(const DbRef__TsFwPart& part) : TsFwConstructionFeat(part, true) {}
    const char* uiName() const override { return "Plate"; }
    Fw::Status compute(const TsFwComputeContext&) override
    {
        ++computes;
        if (cancel)
            return Fw::eCancelled;
        BODY* plate = nullptr;
        if (!api_make_cuboid(40, 40, 10, plate).ok())
            return Fw::eAcisError;
        TsMeWriteAccess access(partId());
        auto* part = TsFwPart::cast(access.object());
        if (part == nullptr) {
            api_del_entity(plate);
            return Fw::ePredecessorsFailed;
        }
        part->setBaseBody(plate);
        return Fw::eOk;
    }
    static inline bool cancel = false;
    static inline int computes = 0;
};

TSRX_DXF_DEFINE_MEMBERS(FwTestPlateFeature, TsFwConstructionFeat, 25, 0, 0, "FWTESTPLATEFEATURE", "FwPartRollbackTests");

// A feature whose display a roll-back can suppress.
class FwTestShownFeature : public TsFwFeature {
    TSRX_DECLARE_MEMBERS(FwTestShownFeature);

public:
    FwTestShownFeature() = default;
    explicit FwTestShownFeature(const DbRef__TsFwPart& part) : TsFwFeature(part, 1, true) {}
    void suppressVisibility() override { setSuppressedVisibility(); }
    void restoreSuppressedVisibility() override { clearSuppressedVisibility(); }
};

TSRX_DXF_DEFINE_MEMBERS(FwTestShownFeature, TsFwFeature, 25, 0, 0, "FWTESTSHOWNFEATURE", "FwPartRollbackTests");

struct RollbackPart : SolidPart {
    TsDbObjectId plate;

    explicit RollbackPart(bool history) : SolidPart(1, history)
    {
        static const bool registered = (FwTestPlateFeature::desc(), FwTestShownFeature::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        FwTestPlateFeature::cancel = false;
        FwTestPlateFeature::computes = 0;
        if (history)
            return;
        // Without history the plate is the part's first feature and its root.
        plate = addFeature(new FwTestPlateFeature(DbRef__TsFwPart(part)), "Plate1");
        {
            DbRef<TsFwPart> p(part, TsDb::kForWrite);
            p->uninstallFeature(DbRef__TsFwFeature(plate));
            TsFwFeatureTsMeDbRefArray first;
            first.append(plate);
            p->installAtFeatureIdx(0, first);
        }
        connectThrough<TsFwDepEdgeFeatureOrdering>(block, plate);
    }
    // Rolls the part back before the feature; the nodes computed on the way
    // come back in `computed`.
    Fw::Status rollback(const TsDbObjectId& feature, TsMeDGrNodeTsMeDbRefArray& computed, int suppress = 0)
    {
        DbRef<TsFwPart> p(part, TsDb::kForWrite);
        return p->rollback(DbRef__TsFwFeature(feature), computed, suppress);
    }
    // The hole made smaller and marked for the next update.
    void shrinkHole()
    {
        with<FwTestSolidFeature>(hole, [](FwTestSolidFeature* x) {
            x->setSize(4);
            x->setFeatureEdited(true);
        });
    }
};

struct Shape {
    double volume;
    int faces;
    std::multiset<std::string> tags;
};

Shape shapeOf(const SolidPart& f) { return {volumeOf(f.body()), faceCount(f.body()), f.tags()}; }

constexpr double kWithBlock = kPlate + 20 * 20 * 10;

} // namespace

TEST(PartRollback, BackBeforeTheCutAndForwardAgainGivesTheSameBodyAndFaceTags)
{
    for (bool history : {true, false}) {
        SCOPED_TRACE(history ? "through the history stream" : "rebuilt from the plate");
        RollbackPart f(history);
        ASSERT_EQ(f.update(), Fw::eOk);
        const Shape full = shapeOf(f);
        ASSERT_NEAR(full.volume, kWithBlock - SolidPart::cut(8), 1e-3);

        TsMeDGrNodeTsMeDbRefArray computed;
        ASSERT_EQ(f.rollback(f.hole, computed), Fw::eOk);
        EXPECT_NEAR(volumeOf(f.body()), kWithBlock, 1e-3);
        EXPECT_EQ(count(f.tags(), "Hole1/"), 0u);
        EXPECT_EQ(count(f.tags(), "Block1/"), 5u);
        ASSERT_NE(f.stream(), nullptr); // a part rolled back keeps history from then on
        if (history) {
            EXPECT_EQ(computed.length(), 0);
        } else {
            // The plate and the block were computed again; the cut waits.
            ASSERT_EQ(computed.length(), 2);
            EXPECT_EQ(computed[0].id(), f.plate);
            EXPECT_EQ(computed[1].id(), f.block);
            ASSERT_EQ(f.peekMgr()->nbrChangedNodes(), 1);
            EXPECT_EQ(f.peekMgr()->changedNodes()[0].id(), f.hole);
        }

        f.with(f.hole, [](TsFwFeature* x) { x->queueForUpdate(); });
        ASSERT_EQ(f.update(), Fw::eOk);
        const Shape again = shapeOf(f);
        EXPECT_NEAR(again.volume, full.volume, 1e-6);
        EXPECT_EQ(again.faces, full.faces);
        EXPECT_EQ(again.tags, full.tags);
        EXPECT_EQ(f.stream()->currentState(), f.peek(f.hole)->historyState());
    }
}

TEST(PartRollback, TheUpdateRecomputesAnEditedFeatureFromTheStateBeforeIt)
{
    for (bool history : {true, false}) {
        SCOPED_TRACE(history ? "with history" : "without history");
        RollbackPart f(history);
        ASSERT_EQ(f.update(), Fw::eOk);
        // Cut again on the finished body the smaller hole would leave the old one.
        f.shrinkHole();
        ASSERT_EQ(f.update(), Fw::eOk);
        EXPECT_NEAR(volumeOf(f.body()), kWithBlock - SolidPart::cut(4), 1e-3);
        EXPECT_EQ(count(f.tags(), "Hole1/"), 1u);
        EXPECT_EQ(f.peekMgr()->nbrChangedNodes(), 0);
    }
}

TEST(PartRollback, ACancelledRebuildAnswersCancelledAndTheUpdateStops)
{
    RollbackPart f(false);
    ASSERT_EQ(f.update(), Fw::eOk);
    const Shape full = shapeOf(f);
    FwTestPlateFeature::cancel = true;

    TsMeDGrNodeTsMeDbRefArray computed;
    EXPECT_EQ(f.rollback(f.hole, computed), Fw::eCancelled);
    EXPECT_EQ(computed.length(), 0);

    // The same through the update: it ends cancelled, the part keeps its body
    // and the hole still waits for its update.
    f.shrinkHole();
    EXPECT_EQ(f.update(), Fw::eCancelled);
    EXPECT_NEAR(volumeOf(f.body()), full.volume, 1e-6);
    EXPECT_EQ(f.tags(), full.tags);
    EXPECT_NE(f.peekMgr()->changedNodes().find(f.hole), -1);
}

TEST(PartRollback, HistoryStatesOfFeaturesSkipExcludedConstructionFeatures)
{
    RollbackPart f(true);
    const TsDbObjectId shown = f.addFeature(new FwTestShownFeature(DbRef__TsFwPart(f.part)), "Shown1");
    ASSERT_EQ(f.update(), Fw::eOk);
    TsFwHistoryState* blockState = f.peek(f.block)->historyState();
    TsFwHistoryState* holeState = f.peek(f.hole)->historyState();
    ASSERT_NE(blockState, nullptr);
    ASSERT_NE(holeState, nullptr);

    const auto states = [&](const TsDbObjectId& feature) {
        DbRef<TsFwPart> p(f.part, TsDb::kForRead);
        return std::make_pair(p->getHistoryState(DbRef__TsFwFeature(feature)),
                              p->getPreviousHistoryState(DbRef__TsFwFeature(feature)));
    };
    EXPECT_EQ(states(f.block), std::make_pair(blockState, static_cast<TsFwHistoryState*>(nullptr)));
    EXPECT_EQ(states(f.hole), std::make_pair(holeState, blockState));
    // A feature that leaves the body alone stands for the state before it.
    EXPECT_EQ(states(shown), std::make_pair(holeState, holeState));

    f.with(f.hole, [](TsFwFeature* x) { x->setFlagBitOn(TsFwDepNode::kSuppressed); });
    EXPECT_EQ(states(shown), std::make_pair(blockState, blockState));
    f.with(f.block, [](TsFwFeature* x) { x->setFlagBitOn(TsFwDepNode::kVersioned); });
    EXPECT_EQ(states(shown), std::make_pair(static_cast<TsFwHistoryState*>(nullptr),
                                            static_cast<TsFwHistoryState*>(nullptr)));
}

TEST(PartRollback, SuppressingTheDisplayKeepsToTheMarkersRange)
{
    const struct {
        const char* what;
        int marker;         // before the roll-back
        bool beforeHole;    // roll back before the hole, else before the block
        int markerAfter;
        bool shownHidden;
    } cases[] = {
        {"no marker", -1, true, 2, true},
        {"from the first feature", -2, true, 2, true},
        {"the feature lies beyond the marker's range", 1, true, 1, false},
        {"the range ends before the shown feature", 2, false, 2, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        RollbackPart f(true);
        const TsDbObjectId shown = f.addFeature(new FwTestShownFeature(DbRef__TsFwPart(f.part)), "Shown1");
        ASSERT_EQ(f.update(), Fw::eOk);
        {
            DbRef<TsFwPart> p(f.part, TsDb::kForWrite);
            p->setRestoreVisibilityFrom(k.marker);
        }
        TsMeDGrNodeTsMeDbRefArray computed;
        ASSERT_EQ(f.rollback(k.beforeHole ? f.hole : f.block, computed, 1), Fw::eOk);
        DbRef<TsFwPart> p(f.part, TsDb::kForWrite);
        EXPECT_EQ(p->restoreVisibilityFrom(), k.markerAfter);
        EXPECT_EQ(f.peek(shown)->visibilitySuppressed(), k.shownHidden);
        // Restoring shows the features again and clears the marker.
        EXPECT_EQ(p->restoreSuppressedVisibility(), Fw::eOk);
        EXPECT_FALSE(f.peek(shown)->visibilitySuppressed());
        EXPECT_EQ(p->restoreVisibilityFrom(), -1);
    }
}

TEST(PartRollback, TheUpdateShowsAgainWhatARollBackHid)
{
    RollbackPart f(true);
    const TsDbObjectId shown = f.addFeature(new FwTestShownFeature(DbRef__TsFwPart(f.part)), "Shown1");
    ASSERT_EQ(f.update(), Fw::eOk);
    TsMeDGrNodeTsMeDbRefArray computed;
    ASSERT_EQ(f.rollback(f.hole, computed, 1), Fw::eOk);
    ASSERT_TRUE(f.peek(shown)->visibilitySuppressed());
    f.shrinkHole();
    ASSERT_EQ(f.update(), Fw::eOk);
    EXPECT_FALSE(f.peek(shown)->visibilitySuppressed());
    DbRef<TsFwPart> p(f.part, TsDb::kForRead);
    EXPECT_EQ(p->restoreVisibilityFrom(), -1);
}

namespace {

// The states every stream went to, and the part's volume in each.
std::vector<std::pair<TsFwHistoryState*, double>> visited;
SolidPart* watched = nullptr;
void recordVisit(TsFwHistoryStream* stream, TsFwHistoryState* target, int prune, bool before)
{
    TsFwPart::notifyStreamChange(stream, target, prune, before);
    if (before)
        return;
    // The part is open for change while its stream moves.
    const auto* part = TsFwPart::cast(tsmePeekObject(watched->part));
    ASSERT_TRUE(part != nullptr && part->isReadEnabled());
    visited.emplace_back(stream->currentState(), volumeOf(part->getBody()));
}

} // namespace

TEST(PartRollback, AFailureInAnEditShowsThePartAtTheFeatureAndReturnsToItsLatestState)
{
    RollbackPart f(true);
    ASSERT_EQ(f.update(), Fw::eOk);
    const double full = volumeOf(f.body());
    TsFwHistoryState* latest = f.stream()->currentState();
    TsFwHistoryState* blockState = f.peek(f.block)->historyState();
    f.with(f.hole, [](TsFwFeature* x) { x->queueForUpdate(); });
    ASSERT_EQ(f.peekMgr()->modelState(), FwModelState::Edited);

    visited.clear();
    watched = &f;
    TsFwHistoryStream::mChangeStateListener = &recordVisit;
    TsRnOutput::instance().clear();
    FwUpdateCommands::handleUpdateFailure(TsFwUpdateFailureInfo(DbRef__TsFwDepNode(f.block), Fw::eGenericError));
    TsFwHistoryStream::mChangeStateListener = &TsFwPart::notifyStreamChange;

    const std::string text = TsRnOutput::instance().text();
    // The part with history is shown (4212), not merely named (4213).
    const auto named = [&](unsigned id) {
        std::string m = TsFwAppl::getMessage(id);
        const std::size_t at = m.find("%s");
        return at == std::string::npos ? m : m.replace(at, 2, f.peek(f.block)->userName().c_str());
    };
    EXPECT_NE(text.find(named(4212)), std::string::npos) << text;
    EXPECT_EQ(text.find(named(4213)), std::string::npos) << text;
    // At the block's state while the user looks, then back where it was.
    ASSERT_EQ(visited.size(), 2u);
    EXPECT_EQ(visited[0].first, blockState);
    EXPECT_NEAR(visited[0].second, kWithBlock, 1e-3);
    EXPECT_EQ(visited[1].first, latest);
    EXPECT_NEAR(visited[1].second, full, 1e-6);
    EXPECT_EQ(f.stream()->currentState(), latest);
}
