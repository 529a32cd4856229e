/*
 * Checks the node side of the dependency graph: how connections refuse cycles, how exclusion flags
 * are set, reported and released, when a node may be purged, and how it is read from a drawing and
 * printed. Each test builds a small graph with GraphFixture, where connect(a, b) makes a depend on
 * b, and mostly works on one open node at a time through withNode. Tests that look at the
 * manager's changed-node list call settle() first, so that what they find there was queued by the
 * call under test.
 */
#include "GraphTestSupport.h"

#include "depmgr/TsFwDepEdgeParametricBooleanOrdering.h"

#include <tsme/TsMeXExclusion.h>

#include <gtest/gtest.h>

namespace {

constexpr std::uint32_t kS = TsFwDepNode::kSuppressed;
constexpr std::uint32_t kV = TsFwDepNode::kVersioned;

TEST(DepNode, ConnectRefusesACycleAndChangesNothing)
{
    GraphFixture f;
    auto n = f.addNodes(3); // A <- B <- C
    ASSERT_EQ(f.connect(n[1], n[0]), Fw::eOk);
    ASSERT_EQ(f.connect(n[2], n[1]), Fw::eOk);
    // C already depends on A through B, so letting A depend on C would close a loop. The call
    // after it shows that a node cannot depend on itself either.
    EXPECT_EQ(f.connect(n[0], n[2]), Fw::eCyclicDependency);
    EXPECT_EQ(f.connect(n[0], n[0]), Fw::eCyclicDependency);
    // The refusal has to leave both ends unlinked: A has gained no input and C no dependent.
    EXPECT_TRUE(tsmePeekNode(n[0])->predecessorConnections().empty());
    EXPECT_EQ(tsmePeekNode(n[2])->successorConnections().size(), 0u);
}

TEST(DepNode, ParametricBooleanOrderingDoesNotCountAsDependency)
{
    GraphFixture f;
    auto n = f.addNodes(2);
    Fw::Status st;
    // This edge makes n[0] depend on n[1], so the plain connection back would close a cycle if the
    // edge counted. The eOk below shows that the cycle check passes over it.
    f.connectThrough<TsFwDepEdgeParametricBooleanOrdering>(n[0], n[1], &st);
    ASSERT_EQ(st, Fw::eOk);
    EXPECT_EQ(f.connect(n[1], n[0]), Fw::eOk);
}

TEST(DepNode, ExclusionFlagsReplaceFailureAndIgnoreNonKinds)
{
    GraphFixture f;
    TsDbObjectId a = f.addNode();
    f.withNode(a, [](TsFwDepNode* n) {
        n->setComputeFailed();
        n->addComputeFailedInfo(static_cast<Fw::Status>(5011));
        // 0x0200 names no exclusion kind, so the recorded failure stays. The next call names one
        // and drops the failure info.
        n->setExclusionFlags(0x0200, 1, 0);
        EXPECT_TRUE(n->computeFailed());
        n->setExclusionFlags(kS, 1, 0);
        // The second argument, 1, adds kComputeExcluded beside the kind, and with that flag the
        // node no longer counts as excluded by the user.
        EXPECT_EQ(n->flagWord() & 0x3FFFF, kS | TsFwDepNode::kComputeExcluded);
        EXPECT_EQ(n->computeFailedInfo(), nullptr);
        EXPECT_FALSE(n->userExcluded());
        // Suppressed and versioned replace each other: after kV is turned on, exclusionFlags(0)
        // gives kV alone and not both.
        n->setFlagBitOn(kV);
        EXPECT_EQ(n->exclusionFlags(0), kV);
        EXPECT_EQ(TsFwDepNode::oppositeExclusionFlag(n->exclusionFlags(0)), kS);
        EXPECT_EQ(n->computedSuccessfully(), 0);
    });
    TsDbObjectId b = f.addNode();
    // A fresh node without any exclusion answers true here, so userExcluded alone does not tell
    // that the user excluded it.
    f.withNode(b, [](TsFwDepNode* n) { EXPECT_TRUE(n->userExcluded()); });
}

TEST(DepNode, OtherModulesAskTheExclusionOfANodeById)
{
    GraphFixture f;
    // The interface comes from the class descriptor and not from a node, so one object answers for
    // whatever id it is given.
    const auto* x = TsMeXExclusion::cast(TsFwDepNode::desc()->queryX(TsMeXExclusion::desc()));
    ASSERT_NE(x, nullptr);
    const struct {
        const char* name;
        std::uint32_t flags;
        const char* answers; // suppressed, versioned, excluded, user, dependent, codependent
    } cases[] = {
        {"plain", 0, "000100"},
        {"suppressed by the user", kS, "101100"},
        {"versioned as a dependent", kV | TsFwDepNode::kComputeExcluded, "011010"},
        {"suppressed as a codependent", kS | TsFwDepNode::kCombineExcluded, "101001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TsDbObjectId id = f.addNode(c.flags);
        std::string got;
        // The calls stand in the order of the answer digits. The versioned dependent gives 0, 1,
        // 1, 0, 1, 0, which reads "011010".
        for (bool b : {x->isSuppressed(id), x->isVersioned(id), x->isExcluded(id), x->isUserExcluded(id),
                       x->isComputeExcluded(id), x->isCombineExcluded(id)})
            got += b ? '1' : '0';
        EXPECT_EQ(got, c.answers);
    }
    // What is no dependency node answers false throughout.
    for (const TsDbObjectId& other : {f.db->modelSpaceId(), TsDbObjectId()})
        EXPECT_FALSE(x->isUserExcluded(other) || x->isSuppressed(other));
}

// A <- B <- C, C suppressed through B, B through A.
TEST(DepNode, UnsuppressReleasesExcludedAncestorsInOrder)
{
    GraphFixture f;
    auto n = f.addNodes(3);
    f.connect(n[1], n[0]);
    f.connect(n[2], n[1]);
    // The first argument tells the cause of the exclusion: 0 for the user, 1 for a dependent and 2
    // for a codependent.
    f.withNode(n[0], [](TsFwDepNode* x) { x->setSuppressed(0, 0); });
    f.withNode(n[1], [](TsFwDepNode* x) { x->setSuppressed(1, 0); });
    f.withNode(n[2], [](TsFwDepNode* x) { x->setSuppressed(1, 0); });
    // Adding the nodes queued them, so the list is emptied here; otherwise the entries read at the
    // end would not show the release order.
    f.settle();

    // C cannot be cleared alone while B is excluded.
    f.withNode(n[2], [](TsFwDepNode* x) { x->clearExclusionFlags(kS, 0); });
    EXPECT_TRUE(f.flags(n[2]) & kS);

    Fw::Status st = Fw::eGenericError;
    // C needs B released and B needs A, so the release works up through the inputs and clears A
    // first, then B, then C.
    f.withNode(n[2], [&](TsFwDepNode* x) { st = x->unsuppress(1, 0); });
    EXPECT_EQ(st, Fw::eOk);
    for (const TsDbObjectId& id : n)
        EXPECT_EQ(f.flags(id) & TsFwDepNode::kAllExclusion, 0u);
    // Queued: they wait in the changed-node list in release order.
    EXPECT_EQ(namesOf(refs({f.peekMgr()->changedNodes()[0].id(), f.peekMgr()->changedNodes()[1].id(),
                            f.peekMgr()->changedNodes()[2].id()}),
                      n),
              "ABC");
}

TEST(DepNode, UnsuppressIsBlockedByVersionedOrCodependentInputs)
{
    struct Case {
        const char* name;
        std::uint32_t inputFlags;
        Fw::Status expected;
    } cases[] = {
        {"versioned input", kV, Fw::eVersionedPredecessor},
        {"codependent input", kS | TsFwDepNode::kCombineExcluded, Fw::eUnsuppressBlocked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GraphFixture f;
        auto n = f.addNodes(2);
        f.connect(n[1], n[0]);
        // Writing the flag word directly puts the input in the exact state of the case.
        f.withNode(n[0], [&](TsFwDepNode* x) { x->setFlagWord(c.inputFlags); });
        f.withNode(n[1], [](TsFwDepNode* x) { x->setSuppressed(1, 0); });
        f.settle();
        // Neither case expects eOk, so a call that did not run cannot pass.
        Fw::Status st = Fw::eOk;
        f.withNode(n[1], [&](TsFwDepNode* x) { st = x->unsuppress(1, 0); });
        EXPECT_EQ(st, c.expected);
        // A blocked release changes nothing: the node stays suppressed, the input keeps its flags
        // and no node is queued.
        EXPECT_TRUE(f.flags(n[1]) & kS);
        EXPECT_EQ(f.flags(n[0]), c.inputFlags);
        EXPECT_EQ(f.peekMgr()->nbrChangedNodes(), 0);
    }
}

TEST(DepNode, UnsuppressFailedModeTakesTheInputsExclusion)
{
    GraphFixture f;
    auto n = f.addNodes(2);
    f.connect(n[1], n[0]);
    f.withNode(n[0], [](TsFwDepNode* x) { x->setVersioned(0, 0); });
    f.withNode(n[1], [](TsFwDepNode* x) {
        x->setSuppressed(0, 0);
        // The input is versioned by the user, so n[1] gives up its own suppression and becomes
        // versioned as a dependent.
        x->setUnsuppressFailedMode(0);
    });
    EXPECT_EQ(f.flags(n[1]) & TsFwDepNode::kAllExclusion, kV | TsFwDepNode::kComputeExcluded);
}

TEST(DepNode, PurgeableOnlyWithoutDependentsOrExternalUse)
{
    GraphFixture f;
    auto n = f.addNodes(2);
    f.connect(n[1], n[0]);
    // n[1] depends on n[0], which is therefore still needed. n[1] has no dependents and can go
    // until it is marked as used from outside.
    f.withNode(n[0], [](TsFwDepNode* x) { EXPECT_EQ(x->isPurgable(), 0); });
    f.withNode(n[1], [](TsFwDepNode* x) {
        EXPECT_EQ(x->isPurgable(), 1);
        x->setExternalDependents();
        EXPECT_EQ(x->isPurgable(), 0);
    });
}

TEST(DepNode, OlderDrawingsShiftTheNodeFlagsDown)
{
    GraphFixture f;
    TsDbObjectId a = f.addNode();
    // The record of a node as an older drawing files it: engine fields with
    // the old flag word, then the manager reference, no failure record.
    TsDbDwgFiler out(TsDb::kFileFiler, f.db);
    TestDepNode source;
    source.setFlagWord(0x4400);
    // The qualified call goes past the override, so just the engine's fields are written and the
    // manager reference can follow by hand.
    source.TsMeDGrNode::dwgOutFields(&out);
    out.writeSoftPointerId(f.mgr);
    for (auto [version, expected] : {std::pair{TsFwVersion(2, 0, 0, 10), 0x2200u}, {TsFwVersion(2, 0, 0, 11), 0x4400u}}) {
        TsDbDwgFiler in(TsDb::kFileFiler, f.db);
        in.setBuffer(out.buffer());
        TestDepNode read;
        ASSERT_EQ(read.dwgInFields(&in, version), Tsrn::eOk);
        EXPECT_EQ(read.flagWord(), expected);
    }
    (void)a;
}

TEST(DepNode, PrintTellsExclusionAndFailure)
{
    GraphFixture f;
    TsDbObjectId a = f.addNode();
    std::string text;
    f.withNode(a, [&](TsFwDepNode* x) {
        x->setVersioned(2, 0);
        x->setMarkedNode();
        x->printNodeSpecificData(text);
    });
    EXPECT_NE(text.find("\nVersioned as codependent"), std::string::npos) << text;
    EXPECT_NE(text.find("\nMarked node"), std::string::npos) << text;
    EXPECT_EQ(text.find("Compute failed"), std::string::npos) << text;
}

} // namespace
