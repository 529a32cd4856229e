#include "UpdateTestSupport.h"

#include "depmgr/TsFwDepMgrStateUpdateAll.h"
#include "depmgr/TsFwUpdateFailureInfo.h"

#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// a <- b <- c, dirtied at a: the update computes the chain from a.
struct ChainFixture : UpdateFixture {
    TsDbObjectId a, b, c;
    explicit ChainFixture(Behaviour middle)
    {
        a = addBlock("a");
        b = addBlock("b", middle);
        c = addBlock("c");
        EXPECT_EQ(connect(b, a), Fw::eOk);
        EXPECT_EQ(connect(c, b), Fw::eOk);
        settle();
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
    f.withMgr([&](TsFwDepMgr* m) { ASSERT_EQ(m->dirtyDepNode(DbRef__TsFwDepNode(c)), Fw::eOk); });
    EXPECT_EQ(f.update(), Fw::eOk);
    EXPECT_EQ(joined(UpdateFixture::order), "cd");
    EXPECT_EQ(f.state(), FwModelState::Stable);
    EXPECT_EQ(f.peekMgr()->nbrChangedNodes(), 0);
    EXPECT_NEAR(volumeOf(UpdateFixture::body), 3.0, 1e-6);

    // The update-all state computes every node, inputs first.
    UpdateFixture::order.clear();
    f.withMgr([&](TsFwDepMgr* m) { ASSERT_EQ(m->changeState(new TsFwDepMgrStateUpdateAll(DbRef__TsFwDepMgr(f.mgr))), Fw::eOk); });
    EXPECT_EQ(f.update(), Fw::eOk);
    const std::string all = joined(UpdateFixture::order);
    ASSERT_EQ(all.size(), 5u);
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
        EXPECT_EQ(f.update(&raw), Fw::eOk);
        std::unique_ptr<TsFwUpdateFailureInfo> info(raw);
        EXPECT_EQ(joined(UpdateFixture::order), "abc");

        // c found the body exactly as b found it: same volume, same faces.
        const BlockNode* b = f.peek(f.b);
        const BlockNode* c = f.peek(f.c);
        EXPECT_EQ(c->facesAtEntry, b->facesAtEntry);
        EXPECT_NEAR(c->volumeAtEntry, b->volumeAtEntry, 1e-9);
        EXPECT_NEAR(volumeOf(UpdateFixture::body), 3.0, 1e-6);
        EXPECT_EQ(facesOf(UpdateFixture::body).size(), 18u);

        EXPECT_EQ(f.state(), FwModelState::UpdateFailure);
        EXPECT_TRUE(b->computeFailed());
        EXPECT_FALSE(f.peek(f.a)->computeFailed());
        EXPECT_FALSE(c->computeFailed());
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->node().id(), f.b);
        EXPECT_EQ(info->status(), Fw::eGenericError);
        const std::string text = TsRnOutput::instance().text();
        EXPECT_NE(text.find("Failed to compute b."), std::string::npos) << text;
        EXPECT_NE(text.find("WARNING, One or more features failed to update."), std::string::npos) << text;

        // Once the node computes again, the next update retries it with its
        // dependents and the model is stable.
        f.withNode(f.b, [](TsFwDepNode* n) { static_cast<BlockNode*>(n)->behaviour = Behaviour::Add; });
        UpdateFixture::order.clear();
        EXPECT_EQ(f.update(), Fw::eOk);
        EXPECT_EQ(joined(UpdateFixture::order), "bc");
        EXPECT_EQ(f.state(), FwModelState::Stable);
        EXPECT_FALSE(f.peek(f.b)->computeFailed());
        EXPECT_EQ(f.peek(f.b)->computeFailedInfo(), nullptr);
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
    EXPECT_EQ(f.update(&raw, 0), Fw::eOk);
    std::unique_ptr<TsFwUpdateFailureInfo> info(raw);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->node().id(), a);
    EXPECT_TRUE(f.peek(a)->computeFailed() && f.peek(b)->computeFailed());
    EXPECT_EQ(TsRnOutput::instance().text(), "");
    EXPECT_NEAR(volumeOf(UpdateFixture::body), 1.0, 1e-6);
}

TEST(ModelUpdate, ABreakStopsTheUpdateAndRollsTheNodeBack)
{
    ChainFixture f(Behaviour::BreakAfterAdd);
    TsFwUpdateFailureInfo* raw = nullptr;
    EXPECT_EQ(f.update(&raw), Fw::eCancelled);
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(joined(UpdateFixture::order), "ab");
    EXPECT_NEAR(volumeOf(UpdateFixture::body), 2.0, 1e-6);
    EXPECT_EQ(facesOf(UpdateFixture::body), f.peek(f.b)->facesAtEntry);
    EXPECT_FALSE(f.peek(f.b)->computeFailed());
    // The rest of the work stays queued.
    EXPECT_EQ(f.state(), FwModelState::Edited);
    EXPECT_TRUE(f.peekMgr()->changedNodes().contains(f.c));
}

TEST(ModelUpdate, SoftFailuresCountAsSuccessAndBehindStopsAtAFailureWithoutMarking)
{
    {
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
        ASSERT_EQ(f.state(), FwModelState::Behind);
        EXPECT_EQ(f.update(), Fw::eGenericError);
        EXPECT_EQ(joined(UpdateFixture::order), "a");
        EXPECT_FALSE(f.peek(a)->computeFailed());
        EXPECT_EQ(f.state(), FwModelState::Behind);
        EXPECT_NEAR(volumeOf(UpdateFixture::body), 1.0, 1e-6);
    }
}
