/*
 * Builds small dependency graphs, runs the model update on them and checks which nodes computed,
 * in what order, and what state, body and messages are left. The block nodes work on one static
 * body and note their names in one static order list, so a test reads the outcome from volume,
 * faces and joined names. A typical test links nodes, settles the model, then dirties a node or
 * changes the manager's state before it calls update. Because the order list is shared, it is
 * cleared before a second update whose order is checked. RecordingFeature serves the tests on
 * failure messages and parent chains.
 */
#include "UpdateTestSupport.h"

#include "depmgr/TsFwDepEdgeCompositeFeature.h"
#include "depmgr/TsFwDepMgrStateUpdateAll.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "depmgr/TsFwUpdateFailureInfo.h"
#include "feature/TsFwFeature.h"
#include "feature/TsFwParentFeatureIdList.h"

#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <memory>

// A user-created feature that fails when told to and notes the parent chain
// it computes under.
class RecordingFeature : public TsFwFeature {
    TSRX_DECLARE_MEMBERS(RecordingFeature);

public:
    RecordingFeature() : TsFwFeature(DbRef__TsFwPart(), 1, false) {}
    Fw::Status result = Fw::eOk;
    // Stays -1 until compute runs, so a feature that was skipped can be told from one that
    // computed with 0 parents.
    int parentsSeen = -1;
    TsDbObjectId innermostParentSeen;
    TsMeDBString userName() const override { return TsMeDBString("Recorder"); }
    Fw::Status compute(const TsFwComputeContext&) override
    {
        const TsFwParentFeatureIdList& parents = TsFwDepMgr::currentParentFeatureIdList();
        parentsSeen = parents.nbrParents();
        // The last entry of the list is the innermost parent. With no entry the id is reset to
        // null, so a value from an earlier compute cannot linger.
        innermostParentSeen = parents.end() != nullptr ? parents.end()->feature().id() : TsDbObjectId();
        return result;
    }
};

TSRX_DXF_DEFINE_MEMBERS(RecordingFeature, TsFwFeature, 25, 0, 0, "FWTESTRECORDINGFEATURE", "FwUpdateTests");

namespace {

TsDbObjectId addRecordingFeature(UpdateFixture& f, const char* name)
{
    // The class must be registered and the class hierarchy rebuilt before the first instance is
    // made. The static flag does this once per process, whichever test comes here first.
    static bool registered = false;
    if (!registered) {
        registered = true;
        RecordingFeature::desc();
        tsrxBuildClassHierarchy();
    }
    auto* feature = new RecordingFeature;
    TsFwDepNodeDbContext ctx(f.db, nullptr, 1, DbRef__TsFwDepMgr(f.mgr), 1);
    EXPECT_NE(feature->addToDatabase(&ctx), nullptr);
    EXPECT_EQ(feature->setName(name), 0);
    // The id is read while the feature is still open. After close, callers go through the id and
    // not the pointer.
    const TsDbObjectId id = feature->objectId();
    feature->close();
    return id;
}

// The cast is unchecked: pass only ids that came from addRecordingFeature.
const RecordingFeature* peekRecording(const TsDbObjectId& id)
{
    return static_cast<const RecordingFeature*>(tsmePeekObject(id));
}

// a <- b <- c, dirtied at a: the update computes the chain from a.
struct ChainFixture : UpdateFixture {
    TsDbObjectId a, b, c;
    explicit ChainFixture(Behaviour middle)
    {
        a = addBlock("a");
        b = addBlock("b", middle);
        c = addBlock("c");
        // connect(x, y) makes x depend on y, so y computes first.
        EXPECT_EQ(connect(b, a), Fw::eOk);
        EXPECT_EQ(connect(c, b), Fw::eOk);
        settle();
        // Settling comes before the dirtying, so that a is the one edit the update starts from.
        // Clearing the order list here lets a later check such as "abc" describe that update
        // alone.
        order.clear();
        withMgr([&](TsFwDepMgr* m) { EXPECT_EQ(m->dirtyDepNode(DbRef__TsFwDepNode(a)), Fw::eOk); });
        EXPECT_EQ(state(), FwModelState::Edited);
    }
};

} // namespace

TEST(ModelUpdate, ComputesTheAffectedNodesAfterTheirInputsAndEndsStable)
{
    UpdateFixture f;
    // d depends on b and c, which both depend on a; e stands apart.
    const TsDbObjectId a = f.addBlock("a"), b = f.addBlock("b"), c = f.addBlock("c"), d = f.addBlock("d");
    f.addBlock("e");
    ASSERT_EQ(f.connect(b, a), Fw::eOk);
    ASSERT_EQ(f.connect(c, a), Fw::eOk);
    ASSERT_EQ(f.connect(d, b), Fw::eOk);
    ASSERT_EQ(f.connect(d, c), Fw::eOk);
    f.settle();
    // Dirtying c affects c and its dependent d; a and b lie upstream or beside it and are not
    // recomputed. The ASSERT inside the lambda leaves only the lambda, not the test.
    f.withMgr([&](TsFwDepMgr* m) { ASSERT_EQ(m->dirtyDepNode(DbRef__TsFwDepNode(c)), Fw::eOk); });
    EXPECT_EQ(f.update(), Fw::eOk);
    EXPECT_EQ(joined(UpdateFixture::order), "cd");
    EXPECT_EQ(f.state(), FwModelState::Stable);
    EXPECT_EQ(f.peekMgr()->nbrChangedNodes(), 0);
    // The body starts with volume 1 and each successful block adds 1, so c and d give 1 + 2 = 3.
    EXPECT_NEAR(volumeOf(UpdateFixture::body), 3.0, 1e-6);

    // The update-all state computes every node, inputs first.
    UpdateFixture::order.clear();
    f.withMgr([&](TsFwDepMgr* m) {
        // The manager takes over the new state object when the change succeeds, so the test does
        // not delete it.
        ASSERT_EQ(m->changeState(new TsFwDepMgrStateUpdateAll(DbRef__TsFwDepMgr(f.mgr))), Fw::eOk);
    });
    EXPECT_EQ(f.update(), Fw::eOk);
    const std::string all = joined(UpdateFixture::order);
    ASSERT_EQ(all.size(), 5u);
    // The order of b and c between themselves is free, as is the place of e after a, so only the
    // order that the links demand is checked from here on.
    EXPECT_EQ(all[0], 'a');
    EXPECT_LT(all.find('b'), all.find('d'));
    EXPECT_LT(all.find('c'), all.find('d'));
    EXPECT_EQ(f.state(), FwModelState::Stable);

    // A stable model computes nothing.
    UpdateFixture::order.clear();
    EXPECT_EQ(f.update(), Fw::eOk);
    EXPECT_TRUE(UpdateFixture::order.empty());
}

TEST(ModelUpdate, AFailureInTheMiddleOfAChainRollsBackExactlyAndMarksTheNode)
{
    for (Behaviour how : {Behaviour::FailAfterAdd, Behaviour::ThrowAfterAdd}) {
        SCOPED_TRACE(how == Behaviour::FailAfterAdd ? "returns a failure" : "throws");
        ChainFixture f(how);
        TsRnOutput::instance().clear();
        TsFwUpdateFailureInfo* raw = nullptr;
        // The update answers eOk although b fails: after an edit, a failure is marked on the node
        // and handed out through raw, and the update goes on to c. The caller owns the info, hence
        // the unique_ptr.
        EXPECT_EQ(f.update(&raw), Fw::eOk);
        std::unique_ptr<TsFwUpdateFailureInfo> info(raw);
        EXPECT_EQ(joined(UpdateFixture::order), "abc");

        // c found the body exactly as b found it: same volume, same faces.
        const BlockNode* b = f.peek(f.b);
        const BlockNode* c = f.peek(f.c);
        EXPECT_EQ(c->facesAtEntry, b->facesAtEntry);
        EXPECT_NEAR(c->volumeAtEntry, b->volumeAtEntry, 1e-9);
        // Start volume 1 plus a and c gives 3, since b's block was added and then rolled back.
        // Three separate blocks of 6 faces make the 18 below.
        EXPECT_NEAR(volumeOf(UpdateFixture::body), 3.0, 1e-6);
        EXPECT_EQ(facesOf(UpdateFixture::body).size(), 18u);

        EXPECT_EQ(f.state(), FwModelState::UpdateFailure);
        EXPECT_TRUE(b->computeFailed());
        EXPECT_FALSE(f.peek(f.a)->computeFailed());
        EXPECT_FALSE(c->computeFailed());
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->node().id(), f.b);
        // A throw is reported with the same status as a returned failure, so both rounds of the
        // loop share these checks.
        EXPECT_EQ(info->status(), Fw::eGenericError);
        const std::string text = TsRnOutput::instance().text();
        EXPECT_NE(text.find("Failed to compute b."), std::string::npos) << text;
        EXPECT_NE(text.find("WARNING, One or more features failed to update."), std::string::npos) << text;

        // Once the node computes again, the next update retries it with its
        // dependents and the model is stable.
        f.withNode(f.b, [](TsFwDepNode* n) { static_cast<BlockNode*>(n)->behaviour = Behaviour::Add; });
        UpdateFixture::order.clear();
        EXPECT_EQ(f.update(), Fw::eOk);
        // Nothing was dirtied by hand: b is retried because it had failed, and c follows as its
        // dependent. The result of a still stands, so a is not computed.
        EXPECT_EQ(joined(UpdateFixture::order), "bc");
        EXPECT_EQ(f.state(), FwModelState::Stable);
        EXPECT_FALSE(f.peek(f.b)->computeFailed());
        EXPECT_EQ(f.peek(f.b)->computeFailedInfo(), nullptr);
        // Start volume plus a, b and c makes 4. Although c computed in both updates, its block
        // counts once.
        EXPECT_NEAR(volumeOf(UpdateFixture::body), 4.0, 1e-6);
    }
}

TEST(ModelUpdate, OnlyTheFirstFailureIsRecordedAndSilentUpdatesPrintNothing)
{
    UpdateFixture f;
    const TsDbObjectId a = f.addBlock("a", Behaviour::FailAfterAdd), b = f.addBlock("b", Behaviour::FailAfterAdd);
    ASSERT_EQ(f.connect(b, a), Fw::eOk);
    f.settle();
    f.withMgr([&](TsFwDepMgr* m) { ASSERT_EQ(m->dirtyDepNode(DbRef__TsFwDepNode(a)), Fw::eOk); });
    TsRnOutput::instance().clear();
    TsFwUpdateFailureInfo* raw = nullptr;
    // The 0 turns off the failure messages and the closing warning, but the failure info is still
    // handed out.
    EXPECT_EQ(f.update(&raw, 0), Fw::eOk);
    std::unique_ptr<TsFwUpdateFailureInfo> info(raw);
    ASSERT_NE(info, nullptr);
    // Both nodes fail, but the info names a, which computes first; b's failure shows on its own
    // flag.
    EXPECT_EQ(info->node().id(), a);
    EXPECT_TRUE(f.peek(a)->computeFailed() && f.peek(b)->computeFailed());
    // Only the progress line of a permanent update, which is always shown.
    EXPECT_EQ(TsRnOutput::instance().text(), "\nComputing ...");
    // Both blocks were rolled back, which leaves the start volume of 1.
    EXPECT_NEAR(volumeOf(UpdateFixture::body), 1.0, 1e-6);
}

TEST(ModelUpdate, ABreakStopsTheUpdateAndRollsTheNodeBack)
{
    ChainFixture f(Behaviour::BreakAfterAdd);
    TsFwUpdateFailureInfo* raw = nullptr;
    // Unlike a failure, a break ends the update with its own status, so c does not compute, no
    // failure info is made and b is not marked.
    EXPECT_EQ(f.update(&raw), Fw::eCancelled);
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(joined(UpdateFixture::order), "ab");
    EXPECT_NEAR(volumeOf(UpdateFixture::body), 2.0, 1e-6);
    // The faces are compared themselves, not just counted: the rollback must bring back the very
    // faces b found on entry.
    EXPECT_EQ(facesOf(UpdateFixture::body), f.peek(f.b)->facesAtEntry);
    EXPECT_FALSE(f.peek(f.b)->computeFailed());
    // The rest of the work stays queued.
    EXPECT_EQ(f.state(), FwModelState::Edited);
    EXPECT_TRUE(f.peekMgr()->changedNodes().contains(f.c));
}

TEST(ModelUpdate, SoftFailuresCountAsSuccessAndBehindStopsAtAFailureWithoutMarking)
{
    {
        // A soft failure keeps its block and lets the model become stable, with no failure
        // message.
        ChainFixture f(Behaviour::Soft);
        TsRnOutput::instance().clear();
        EXPECT_EQ(f.update(), Fw::eOk);
        EXPECT_EQ(joined(UpdateFixture::order), "abc");
        EXPECT_EQ(f.state(), FwModelState::Stable);
        EXPECT_EQ(TsRnOutput::instance().text().find("Failed"), std::string::npos);
    }
    {
        // Added nodes leave the model behind; a failure there ends the update.
        UpdateFixture f;
        const TsDbObjectId a = f.addBlock("a", Behaviour::FailAfterAdd);
        f.addBlock("b");
        // The fixture is deliberately not settled here, since settling would take the model out of
        // the Behind state.
        ASSERT_EQ(f.state(), FwModelState::Behind);
        EXPECT_EQ(f.update(), Fw::eGenericError);
        // There is no link between b and a, yet b does not compute either: in this state the first
        // failure stops the whole update and its status is returned.
        EXPECT_EQ(joined(UpdateFixture::order), "a");
        EXPECT_FALSE(f.peek(a)->computeFailed());
        EXPECT_EQ(f.state(), FwModelState::Behind);
        EXPECT_NEAR(volumeOf(UpdateFixture::body), 1.0, 1e-6);
    }
}

TEST(ModelUpdate, AThrowFromMakeOrPostComputeIsAFailureAndTheNextUpdateRuns)
{
    {
        // Thrown before the compute: the fragment ends as a refused make does,
        // with nothing of the node left in the body.
        ChainFixture f(Behaviour::ThrowInMake);
        EXPECT_EQ(f.update(), Fw::eGenericError);
        // The throw comes before b's compute, so b is missing from the order list, and the volume
        // is 2: the start block and a.
        EXPECT_EQ(joined(UpdateFixture::order), "a");
        EXPECT_NEAR(volumeOf(UpdateFixture::body), 2.0, 1e-6);
        // A throw must not leave the node or the manager open for write, because the change of
        // behaviour and the second update below need to open them again.
        EXPECT_FALSE(f.peek(f.b)->isWriteEnabled());
        EXPECT_FALSE(f.peekMgr()->isWriteEnabled());
        f.withNode(f.b, [](TsFwDepNode* n) { static_cast<BlockNode*>(n)->behaviour = Behaviour::Add; });
        EXPECT_EQ(f.update(), Fw::eOk);
        EXPECT_EQ(f.state(), FwModelState::Stable);
    }
    {
        // Thrown after a compute that succeeded: the node failed, the update
        // goes on as it does after any failure.
        ChainFixture f(Behaviour::ThrowInPostCompute);
        TsRnOutput::instance().clear();
        TsFwUpdateFailureInfo* raw = nullptr;
        EXPECT_EQ(f.update(&raw), Fw::eOk);
        std::unique_ptr<TsFwUpdateFailureInfo> info(raw);
        // Here b did reach its compute, so its name is in the list, and c still follows it.
        EXPECT_EQ(joined(UpdateFixture::order), "abc");
        EXPECT_TRUE(f.peek(f.b)->computeFailed());
        EXPECT_FALSE(f.peek(f.b)->isWriteEnabled());
        EXPECT_EQ(f.state(), FwModelState::UpdateFailure);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->node().id(), f.b);
        EXPECT_NE(TsRnOutput::instance().text().find("Failed to compute b."), std::string::npos);

        f.withNode(f.b, [](TsFwDepNode* n) { static_cast<BlockNode*>(n)->behaviour = Behaviour::Add; });
        UpdateFixture::order.clear();
        EXPECT_EQ(f.update(), Fw::eOk);
        EXPECT_EQ(joined(UpdateFixture::order), "bc");
        EXPECT_EQ(f.state(), FwModelState::Stable);
    }
}

// Document switching has to be off during a compute and on again afterwards, whichever way the
// update ends. The table has one case for each ending: success, marked failure, break and refusal.
TEST(ModelUpdate, TheHostSwitchesNoDocumentWhileTheModelUpdates)
{
    const struct {
        const char* what;
        Behaviour middle;
        Fw::Status result;
    } cases[] = {{"computed", Behaviour::Add, Fw::eOk},
                 {"failed", Behaviour::FailAfterAdd, Fw::eOk},
                 {"cancelled", Behaviour::BreakAfterAdd, Fw::eCancelled},
                 {"refused", Behaviour::ThrowInMake, Fw::eGenericError}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ChainFixture f(k.middle);
        // Preset to the wrong answer, so the check below passes only if a compute ran and found
        // activation disabled.
        BlockNode::activationEnabledInCompute = true;
        EXPECT_EQ(f.update(), k.result);
        EXPECT_FALSE(BlockNode::activationEnabledInCompute);
        EXPECT_TRUE(TsApDocManager::instance().isDocumentActivationEnabled());
    }
}

TEST(ModelUpdate, UpdateAllNamesTheFeatureThatFailed)
{
    // An update of what changed gives the user name alone; the update of the
    // whole model adds the feature's own name.
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "update all" : "update");
        UpdateFixture f;
        const TsDbObjectId g = addRecordingFeature(f, "Gear3");
        f.withNode(g, [](TsFwDepNode* n) { static_cast<RecordingFeature*>(n)->result = Fw::eGenericError; });
        f.settle();
        f.withMgr([&](TsFwDepMgr* m) {
            if (all)
                ASSERT_EQ(m->changeState(new TsFwDepMgrStateUpdateAll(DbRef__TsFwDepMgr(f.mgr))), Fw::eOk);
            else
                ASSERT_EQ(m->dirtyDepNode(DbRef__TsFwDepNode(g)), Fw::eOk);
        });
        TsRnOutput::instance().clear();
        EXPECT_EQ(f.update(), Fw::eOk);
        const std::string text = TsRnOutput::instance().text();
        EXPECT_NE(text.find("Failed to compute Recorder."), std::string::npos) << text;
        // Checks both directions at once: "(Gear3)" must appear for the whole model and must be
        // absent for a plain update.
        EXPECT_EQ(text.find("(Gear3)") != std::string::npos, all) << text;
    }
}

TEST(ModelUpdate, AFeatureOfACompositeComputesUnderTheCompositesLink)
{
    UpdateFixture f;
    const TsDbObjectId composite = f.addBlock("a");
    const TsDbObjectId inner = addRecordingFeature(f, "Inner1"), alone = addRecordingFeature(f, "Alone1");
    // The type of link is what counts: inner depends on the composite through a composite edge, so
    // the composite is its parent during the compute. The feature alone has no such link and must
    // see 0 parents.
    f.connectThrough<TsFwDepEdgeCompositeFeature>(inner, composite);
    f.settle();
    f.withMgr([&](TsFwDepMgr* m) {
        // Updating everything makes alone compute too, though nothing connects it to the
        // composite.
        ASSERT_EQ(m->changeState(new TsFwDepMgrStateUpdateAll(DbRef__TsFwDepMgr(f.mgr))), Fw::eOk);
    });
    EXPECT_EQ(f.update(), Fw::eOk);
    EXPECT_EQ(peekRecording(inner)->parentsSeen, 1);
    EXPECT_EQ(peekRecording(inner)->innermostParentSeen, composite);
    EXPECT_EQ(peekRecording(alone)->parentsSeen, 0);
    // The parent list is reached through a static call, so it must be empty again after the
    // update, or a later compute would see a parent that is not its own.
    EXPECT_EQ(TsFwDepMgr::currentParentFeatureIdList().nbrParents(), 0);
}
