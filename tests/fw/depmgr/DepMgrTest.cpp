/*
 * Exercises the dependency graph held by the manager: walks along its connections, sorting, edge
 * filters, the changed and failed lists, saving, undo, audit and erasing. Tests build a graph
 * through the fixture, change it through withNode and withMgr, and read results back as letters,
 * where n[0] is A. FixedGraph and checkClosures are shared by the test of a live graph and the
 * test of a reopened one, so both must give identical answers. The undo tests clear the history
 * after building, because undo would otherwise reach into the setup.
 */
#include "GraphTestSupport.h"

#include "depmgr/TsFwDepEdgeCompositeFeature.h"
#include "depmgr/TsFwDepEdgeFeatureOrdering.h"
#include "depmgr/TsFwDepEdgePatternFeature.h"
#include "depmgr/TsFwDepEdgePatternInstance.h"
#include "depmgr/TsFwDepMgrStateEdited.h"
#include "depmgr/TsFwDepMgrStatePartInstInvalid.h"

#include <tsdb/TsDbDictionary.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>

namespace {

// B and C depend on A, D on B and C, E on D through a feature-ordering edge,
// F on C through a pattern-feature edge.
struct FixedGraph : GraphFixture {
    // Initialised after the GraphFixture base and before the constructor body, so the nodes exist
    // when the connections are made. Letters in the tests index this vector: A is n[0] and F is
    // n[5].
    std::vector<TsDbObjectId> n = addNodes(6);
    FixedGraph()
    {
        // The first argument is the dependent node and the second the one it depends on.
        connect(n[1], n[0]);
        connect(n[2], n[0]);
        connect(n[3], n[1]);
        connect(n[3], n[2]);
        connectThrough<TsFwDepEdgeFeatureOrdering>(n[4], n[3]);
        connectThrough<TsFwDepEdgePatternFeature>(n[5], n[2]);
        settle();
    }
};

// One walk and its answer. Seeds and expected nodes are written as letters, and the order of the
// expected letters is checked too. The filter decides which edges the walk may cross.
struct ClosureCase {
    const char* name;
    const char* seeds;
    bool ancestral;
    TsMeDGrEdgeFilter filter;
    const char* expected;
};

// Turns letters into node ids in the order given, so "DC" yields n[3] and then n[2]. There is no
// range check: a letter has to lie between A and the last node of the vector.
std::vector<TsDbObjectId> pick(const std::vector<TsDbObjectId>& n, const char* letters)
{
    std::vector<TsDbObjectId> out;
    for (const char* p = letters; *p; ++p)
        out.push_back(n[static_cast<std::size_t>(*p - 'A')]);
    return out;
}

// Runs a table of walks over a graph shaped like FixedGraph. The nodes are passed in separately
// because a reopened drawing has ids of its own.
void checkClosures(const TsFwDepMgr* mgr, const std::vector<TsDbObjectId>& n)
{
    // Results list a node after the nodes it depends on. From A come B and C; C releases D and F;
    // D then releases E, which gives ABCDFE. With seeds D and C, D still follows C, and B is
    // absent because it is not affected by either. Ancestral walks also put the inputs first.
    // "Plain only" stops at connections that carry an edge object, so from E nothing else is
    // reached. The pattern filter lets plain connections through as well, which is how A is
    // reached from F by way of C.
    const ClosureCase cases[] = {
        {"affected, every edge", "A", false, &TsMeDGraph::bIncludeEdgeNodes, "ABCDFE"},
        {"affected, plain only", "A", false, &TsMeDGraph::bExcludeEdgeNodes, "ABCD"},
        {"affected, no feature ordering", "A", false, &TsFwDepMgr::bExcludeFeatureOrderingEdges, "ABCDF"},
        {"affected, two seeds", "DC", false, &TsMeDGraph::bIncludeEdgeNodes, "CDFE"},
        {"ancestral, every edge", "E", true, &TsMeDGraph::bIncludeEdgeNodes, "ABCDE"},
        {"ancestral, plain only", "E", true, &TsMeDGraph::bExcludeEdgeNodes, "E"},
        {"ancestral, pattern only", "F", true, &TsFwDepMgr::bPatternFeatureEdges, "ACF"},
    };
    for (const ClosureCase& c : cases) {
        SCOPED_TRACE(c.name);
        TsMeDGrNodeTsMeDbRefArray out;
        const TsMeDGrNodeTsMeDbRefArray seeds = refs(pick(n, c.seeds));
        const int st = c.ancestral ? mgr->findAncestralNodes(seeds, &out, &TsMeDGraph::rFIFOSelectNode, c.filter)
                                   : mgr->findAffectedNodes(seeds, &out, &TsMeDGraph::rFIFOSelectNode, c.filter);
        EXPECT_EQ(st, 0);
        EXPECT_EQ(namesOf(out, n), c.expected);
    }
    TsMeDGrNodeTsMeDbRefArray all;
    // The overload without seeds covers the whole graph.
    EXPECT_EQ(mgr->findAffectedNodes(&all, &TsMeDGraph::rFIFOSelectNode, &TsMeDGraph::bIncludeEdgeNodes), 0);
    EXPECT_EQ(namesOf(all, n), "ABCDFE");
}

TEST(DepMgr, ClosuresFollowTheEdgeFilters)
{
    FixedGraph g;
    checkClosures(g.peekMgr(), g.n);
}

// Only direct dependencies between listed nodes count. "DA" stays as it is because D reaches A
// only through B or C, which are not in the list, while "DAB" has to become "ABD". Nodes without a
// tie keep the order they were given, as "EF" and "FE" show.
TEST(DepMgr, LocalTopSortOrdersByDependenciesAmongTheList)
{
    FixedGraph g;
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"DAB", "ABD"}, {"EF", "EF"}, {"FE", "FE"}, {"DA", "DA"}, {"DB", "BD"}};
    for (const auto& c : cases) {
        TsMeDGrNodeTsMeDbRefArray list = refs(pick(g.n, c.in));
        EXPECT_EQ(TsFwDepMgr::localTopSort(list), 0);
        EXPECT_EQ(namesOf(list, g.n), c.out) << c.in;
    }
}

TEST(DepMgr, ChangedNodesAreUniqueAndSortable)
{
    FixedGraph g;
    g.withMgr([&](TsFwDepMgr* m) {
        // A is added twice but held once, so the list is E, A, D with three entries. Sorting gives
        // A, D, E: unlike localTopSort, it orders D after A although the nodes linking them are
        // not in the list.
        for (char c : std::string("EADA"))
            m->addChangedNode(DbRef__TsFwDepNode(g.n[static_cast<std::size_t>(c - 'A')]));
        EXPECT_EQ(m->nbrChangedNodes(), 3);
        EXPECT_EQ(m->sortChangedNodes(&TsMeDGraph::rFIFOSelectNode, &TsMeDGraph::bIncludeEdgeNodes), 0);
        TsMeDGrNodeTsMeDbRefArray list;
        for (int i = 0; i < m->nbrChangedNodes(); ++i)
            list.append(m->changedNodes()[i].id());
        EXPECT_EQ(namesOf(list, g.n), "ADE");
    });
}

TEST(DepMgr, EdgeFiltersAcceptTheirKinds)
{
    GraphFixture f;
    auto n = f.addNodes(2);
    const TsDbObjectId composite = f.connectThrough<TsFwDepEdgeCompositeFeature>(n[1], n[0]);
    const TsDbObjectId ordering = f.connectThrough<TsFwDepEdgeFeatureOrdering>(n[0], f.addNode());
    // An edge object of the base class, which is none of the depmgr edge kinds. It is only added
    // to the database and joins no nodes.
    auto* foreign = new TsMeDGrEdgeNode;
    TsDbObjectId foreignId;
    f.db->addTsDbObject(foreignId, foreign);
    foreign->close();
    const DbRef<TsMeDGrEdgeNode> c(composite), o(ordering), x(foreignId);
    // The filters answer 1 for an edge that may be followed and 0 for one that may not. The base
    // class edge is refused here even though it is not a parametric-boolean edge.
    EXPECT_EQ(TsFwDepMgr::bExcludeParametricBooleanOrderingEdges(c), 1);
    EXPECT_EQ(TsFwDepMgr::bExcludeParametricBooleanOrderingEdges(x), 0);
    EXPECT_EQ(TsFwDepMgr::bExcludeDeletingFeatureEdges(c), 1);
    EXPECT_EQ(TsFwDepMgr::bExcludeDeletingFeatureEdges(o), 0);
    EXPECT_EQ(TsFwDepMgr::bFeatureUnsuppressEdges(c), 1);
    EXPECT_EQ(TsFwDepMgr::bFeatureOrderingEdges(o), 1);
    EXPECT_EQ(TsFwDepMgr::bFeatureOrderingEdges(c), 0);
}

// The answer for one edge depends on all the nodes the pattern uses, not just on the node at the
// end of that edge.
TEST(DepMgr, PatternEdgePassesDeletionOnlyWhenEveryPatternedFeatureIsGone)
{
    GraphFixture f;
    auto n = f.addNodes(3); // pattern n[2] patterns n[0] and n[1]
    const TsDbObjectId e0 = f.connectThrough<TsFwDepEdgePatternFeature>(n[2], n[0]);
    f.connectThrough<TsFwDepEdgePatternFeature>(n[2], n[1]);
    EXPECT_EQ(TsFwDepMgr::bExcludeDeletingFeatureEdges(DbRef<TsMeDGrEdgeNode>(e0)), 0);
    // A suppressed node counts as gone, but n[1] is still there, so the edge does not pass yet.
    f.withNode(n[0], [](TsFwDepNode* x) { x->setSuppressed(0, 0); });
    EXPECT_EQ(TsFwDepMgr::bExcludeDeletingFeatureEdges(DbRef<TsMeDGrEdgeNode>(e0)), 0);
    // Setting the flag bit is enough to count as gone; the node object itself is not erased.
    f.withNode(n[1], [](TsFwDepNode* x) { x->setFlagBitOn(TsMeDGrNode::kErasedFlag); });
    EXPECT_EQ(TsFwDepMgr::bExcludeDeletingFeatureEdges(DbRef<TsMeDGrEdgeNode>(e0)), 1);
}

TEST(DepMgr, PatternInstanceEdgePrintsBothHalves)
{
    // The two halves, 3 and 2, are printed separately, each padded to a width of three.
    TsFwDepEdgePatternInstance edge(TsMeInstanceSchedule::makeInstId(3, 2));
    std::string text;
    edge.printNodeSpecificData(text);
    EXPECT_NE(text.find("......InstId:[  3][  2]"), std::string::npos) << text;
    EXPECT_EQ(TsFwDepEdgePatternInstance().instanceId(), TsMeInstanceSchedule::NullInstId);
}

TEST(DepMgr, SaveAndReopenKeepsGraphFlagsChangedListAndStates)
{
    const std::string file = tempDir() + "/graph.dwg";
    // Object ids belong to one open database, so the nodes are remembered by handle and looked up
    // again after reopening.
    std::vector<std::uint64_t> handles;
    {
        // The inner scope ends the first fixture before the file is opened again, so what is
        // checked later comes from the file.
        FixedGraph g;
        g.withNode(g.n[2], [](TsFwDepNode* x) {
            x->setSuppressed(0, 0);
            x->addComputeFailedInfo(static_cast<Fw::Status>(5026));
        });
        g.withMgr([&](TsFwDepMgr* m) {
            m->addChangedNode(DbRef__TsFwDepNode(g.n[4]));
            // The decorator a new drawing starts with (the fixture took it away).
            ASSERT_EQ(m->changeState(new TsFwDepMgrStatePartInstInvalid(DbRef__TsFwDepMgr(g.mgr))), Fw::eOk);
            // Asked for while the decorator is current, Edited does not replace it but becomes its
            // next state. Both have to survive the save, in that order.
            ASSERT_EQ(m->changeState(new TsFwDepMgrStateEdited(DbRef__TsFwDepMgr(g.mgr))), Fw::eOk);
        });
        for (const TsDbObjectId& id : g.n)
            handles.push_back(id.handle().value());
        ASSERT_EQ(g.db->saveAs(file.c_str()), Tsrn::eOk);
    }
    GraphFixture g(file);
    ASSERT_NE(g.db, nullptr);
    EXPECT_TRUE(g.db->loadProblems().empty());
    std::vector<TsDbObjectId> n;
    for (std::uint64_t h : handles) {
        TsDbObjectId id;
        ASSERT_EQ(g.db->getTsDbObjectId(id, false, TsDbHandle(h)), Tsrn::eOk);
        n.push_back(id);
    }
    const TsFwDepMgr* mgr = g.peekMgr();
    ASSERT_NE(mgr, nullptr);
    EXPECT_EQ(mgr->nbrGraphNodes(), 6);
    // The same table of walks as for the live graph shows that connections, edge kinds and the
    // order of successors were all kept.
    checkClosures(mgr, n);
    // The mask leaves out flags unrelated to exclusion, such as those for the failure recorded on
    // the same node.
    EXPECT_EQ(g.flags(n[2]) & TsFwDepNode::kAllExclusion, TsFwDepNode::kSuppressed);
    const auto* c = TsFwDepNode::cast(tsmePeekNode(n[2]));
    ASSERT_NE(c->computeFailedInfo(), nullptr);
    EXPECT_EQ(c->computeFailedInfo()->status(), 5026);
    ASSERT_EQ(mgr->nbrChangedNodes(), 1);
    EXPECT_EQ(mgr->changedNodes()[0].id(), n[4]);
    EXPECT_EQ(mgr->currentState()->type(), FwModelState::PartInstInvalid);
    ASSERT_NE(mgr->currentState()->nextState(), nullptr);
    EXPECT_EQ(mgr->currentState()->nextState()->type(), FwModelState::Edited);
    // The state object refers back to its manager, and that reference has to lead to the manager
    // of the reopened drawing.
    EXPECT_EQ(mgr->currentState()->depMgrId(), mgr->objectId());
    // Removes the whole temporary directory and not just the drawing in it.
    std::filesystem::remove_all(std::filesystem::path(file).parent_path());
}

TEST(DepMgr, UndoTakesBackAConnectAndAnErase)
{
    GraphFixture f;
    auto n = f.addNodes(3);
    f.connect(n[1], n[0]);
    f.db->clearUndo();

    f.db->beginUndoStep();
    ASSERT_EQ(f.connect(n[2], n[1]), Fw::eOk);
    f.db->endUndoStep();
    ASSERT_EQ(f.db->undo(), Tsrn::eOk);
    // A connection is stored at both of its ends, so undo has to take it out of both nodes.
    EXPECT_TRUE(tsmePeekNode(n[2])->predecessorConnections().empty());
    EXPECT_TRUE(tsmePeekNode(n[1])->successorConnections().empty());

    f.db->beginUndoStep();
    // Erasing a node also takes it out of the graph and out of its neighbours' lists, all within
    // this one step.
    f.withNode(n[1], [](TsFwDepNode* x) { EXPECT_EQ(x->erase(), Tsrn::eOk); });
    f.db->endUndoStep();
    EXPECT_FALSE(f.peekMgr()->isGraphNode(n[1]));
    EXPECT_TRUE(tsmePeekNode(n[0])->successorConnections().empty());

    ASSERT_EQ(f.db->undo(), Tsrn::eOk);
    EXPECT_FALSE(n[1].isErased());
    EXPECT_TRUE(f.peekMgr()->isGraphNode(n[1]));
    EXPECT_TRUE(tsmePeekNode(n[1])->hasPredecessor(n[0]));
    // Exactly one entry: the connection must not come back twice, once from each end.
    ASSERT_EQ(tsmePeekNode(n[0])->successorConnections().size(), 1u);
    EXPECT_FALSE(tsmePeekNode(n[1])->isFlagBitOn(TsMeDGrNode::kErasedFlag));
}

// Walks work from a copy of the connections: each way connections change
// between two walks must show in the second.
TEST(DepMgr, WalksFollowEveryConnectionChange)
{
    GraphFixture f;
    auto n = f.addNodes(4);
    f.connect(n[1], n[0]);
    f.settle();
    f.db->clearUndo();
    // Lists the nodes reached from the seed along successors. The seed itself is part of the
    // answer, so a node with no connections yields just its own letter.
    const auto affected = [&](int seed) {
        TsMeDGrNodeTsMeDbRefArray out;
        const TsMeDGrNodeTsMeDbRefArray seeds = refs({n[static_cast<std::size_t>(seed)]});
        EXPECT_EQ(
            f.peekMgr()->findAffectedNodes(seeds, &out, &TsMeDGraph::rFIFOSelectNode, &TsMeDGraph::bIncludeEdgeNodes),
            0);
        return namesOf(out, n);
    };
    const auto ancestors = [&](int seed) {
        TsMeDGrNodeTsMeDbRefArray out;
        const TsMeDGrNodeTsMeDbRefArray seeds = refs({n[static_cast<std::size_t>(seed)]});
        f.peekMgr()->findAncestralNodes(seeds, &out, &TsMeDGraph::rFIFOSelectNode, &TsMeDGraph::bIncludeEdgeNodes);
        return namesOf(out, n);
    };
    EXPECT_EQ(affected(0), "AB");
    EXPECT_EQ(ancestors(2), "C");

    f.db->beginUndoStep();
    ASSERT_EQ(f.connect(n[2], n[1]), Fw::eOk);
    f.db->endUndoStep();
    // The new connection C to B extends both directions: A now affects C, and C has A among its
    // ancestors. Undoing it must change both walks back.
    EXPECT_EQ(affected(0), "ABC");
    EXPECT_EQ(ancestors(2), "ABC");
    ASSERT_EQ(f.db->undo(), Tsrn::eOk);
    EXPECT_EQ(affected(0), "AB");
    EXPECT_EQ(ancestors(2), "C");

    f.withNode(n[1], [](TsFwDepNode* x) {
        EXPECT_EQ(x->disconnectDirectPredecessor(DbRef<TsMeDGrNode>(x->predecessorConnections()[0].node)), TsMe::eOk);
    });
    EXPECT_EQ(affected(0), "A");
    // These setters write one end only, so the successor side of n[0] has to be set by hand on the
    // next line for the two ends to agree.
    f.withNode(n[3], [&](TsFwDepNode* x) { x->setPredecessors({{n[0], TsDbObjectId()}}); });
    f.withNode(n[0], [&](TsFwDepNode* x) { x->setSuccessors({{n[3], TsDbObjectId()}}); });
    EXPECT_EQ(affected(0), "AD");
    // Drops the connections of n[3] and also the entry for it in n[0], since the walk from A no
    // longer finds it.
    f.withNode(n[3], [](TsFwDepNode* x) { EXPECT_EQ(x->disconnectNode(), TsMe::eOk); });
    EXPECT_EQ(affected(0), "A");

    // Membership changes between walks too.
    ASSERT_EQ(f.connect(n[3], n[0]), Fw::eOk);
    // Leaving the graph does not disconnect the node. Its link to A stays in place, so the walk
    // finds D again as soon as it is a member, without a new connect.
    f.withMgr([&](TsFwDepMgr* m) { EXPECT_EQ(m->deleteGraphNode(DbRef<TsMeDGrNode>(n[3])), TsMe::eOk); });
    EXPECT_EQ(affected(0), "A");
    f.withMgr([&](TsFwDepMgr* m) { EXPECT_EQ(m->addGraphNode(DbRef<TsMeDGrNode>(n[3])), TsMe::eOk); });
    EXPECT_EQ(affected(0), "AD");
}

// Undo keeps each change of membership, not the member set: a step costs the
// same in a large graph, and undo and redo put a member back at its place.
TEST(DepMgr, MembershipUndoCostsTheSameInAnyGraphAndRestoresTheOrder)
{
    std::size_t smallCost = 0;
    // The small graph has to come first, because its cost is what the large one is compared with.
    for (int size : {4, 1000}) {
        SCOPED_TRACE(size);
        GraphFixture f;
        auto n = f.addNodes(size);
        f.settle();
        f.db->clearUndo();
        // Each change of membership gets an undo step of its own, so that undo(1) below takes back
        // one of them.
        const auto inGraph = [&](bool in) {
            f.db->beginUndoStep();
            f.withMgr([&](TsFwDepMgr* m) {
                const DbRef<TsMeDGrNode> node(n[0]);
                EXPECT_EQ(in ? m->addGraphNode(node) : m->deleteGraphNode(node), TsMe::eOk);
            });
            f.db->endUndoStep();
        };
        // Index of the first node among the members, or -1 when it is not a member.
        const auto position = [&] { return f.peekMgr()->getGraphNodes().lookup(n[0]); };
        inGraph(false);
        inGraph(true);
        // A node added again goes to the end: from index 0 to 3 in the graph of four, and to 999
        // in the graph of a thousand.
        EXPECT_EQ(position(), size - 1);
        if (size == 4)
            smallCost = f.db->undoDataSize();
        else
            EXPECT_EQ(f.db->undoDataSize(), smallCost);
        // The first undo takes back the second addition, leaving the node out of the graph. The
        // next one takes back the removal and has to put it at index 0, not at the end.
        ASSERT_EQ(f.db->undo(1), Tsrn::eOk);
        EXPECT_EQ(position(), -1);
        ASSERT_EQ(f.db->undo(1), Tsrn::eOk);
        EXPECT_EQ(position(), 0);
        EXPECT_EQ(f.peekMgr()->nbrGraphNodes(), size);
        ASSERT_EQ(f.db->redo(2), Tsrn::eOk);
        EXPECT_EQ(position(), size - 1);
    }
}

// Over a long run of random changes (connections, membership, undo, redo),
// every walk answers what the nodes' own connections say.
TEST(DepMgr, WalksAgreeWithTheNodesThroughLongRunsOfChanges)
{
    GraphFixture f;
    constexpr int kNodes = 40;
    auto n = f.addNodes(kNodes);
    f.settle();
    f.db->clearUndo();
    // The fixed seed repeats the same run each time, so a failure at a given step can be
    // reproduced.
    std::mt19937 random(11);
    const auto pickNode = [&] { return n[random() % kNodes]; };
    // The members reached from the seed (along successors, or along
    // predecessors), read from the nodes.
    const auto expected = [&](const TsDbObjectId& seed, bool forward) {
        // A reference walk that reads only the nodes and the membership. A seed outside the graph
        // gives an empty set, and nodes outside it are not crossed even if their connections
        // remain.
        std::set<TsDbObjectId> seen;
        std::vector<TsDbObjectId> todo;
        const TsFwDepMgr* mgr = f.peekMgr();
        if (mgr->isGraphNode(seed)) {
            seen.insert(seed);
            todo.push_back(seed);
        }
        while (!todo.empty()) {
            const TsMeDGrNode* node = tsmePeekNode(todo.back());
            todo.pop_back();
            if (node == nullptr)
                continue;
            // Inserting into the set tells whether a node is new, so a node reached by several
            // paths is expanded once and the loop ends even on a cycle.
            for (const TsMeDGrConnection& c : forward ? node->successorConnections() : node->predecessorConnections())
                if (mgr->isGraphNode(c.node) && seen.insert(c.node).second)
                    todo.push_back(c.node);
        }
        return seen;
    };
    for (int step = 0; step < 3000; ++step) {
        const int pick = static_cast<int>(random() % 100);
        const TsDbObjectId a = pickNode(), b = pickNode();
        f.db->beginUndoStep();
        // The number from 0 to 99 sets how often each change comes up: 45 in 100 connect, 17 drop
        // one predecessor, 2 disconnect a node fully and 4 switch its membership. Of the rest, 20
        // undo up to three steps and 12 redo up to two.
        if (pick < 45) {
            // Self connections and repeated ones are skipped. The result of connect is not
            // checked, because the walks are compared with whatever connections the nodes hold
            // afterwards.
            if (a != b && !tsmePeekNode(a)->hasPredecessor(b))
                f.connect(a, b);
        } else if (pick < 62) {
            f.withNode(a, [](TsFwDepNode* x) {
                if (!x->predecessorConnections().empty())
                    x->disconnectDirectPredecessor(DbRef<TsMeDGrNode>(x->predecessorConnections()[0].node));
            });
        } else if (pick < 64) {
            f.withNode(a, [](TsFwDepNode* x) { x->disconnectNode(); });
        } else if (pick < 68) {
            f.withMgr([&](TsFwDepMgr* m) {
                const DbRef<TsMeDGrNode> node(a);
                m->isGraphNode(a) ? m->deleteGraphNode(node) : m->addGraphNode(node);
            });
        }
        f.db->endUndoStep();
        if (pick >= 68 && pick < 88)
            f.db->undo(1 + static_cast<int>(random() % 3));
        else if (pick >= 88)
            f.db->redo(1 + static_cast<int>(random() % 2));
        // Each step compares 40 seeds in two directions, so 80 walks. Checking after each step
        // names the change that first made them differ.
        for (const TsDbObjectId& seed : n)
            for (bool forward : {true, false}) {
                TsMeDGrNodeTsMeDbRefArray out;
                const TsMeDGrNodeTsMeDbRefArray seeds = refs({seed});
                const TsFwDepMgr* mgr = f.peekMgr();
                if (forward)
                    mgr->findAffectedNodes(seeds, &out, &TsMeDGraph::rFIFOSelectNode, &TsMeDGraph::bIncludeEdgeNodes);
                else
                    mgr->findAncestralNodes(seeds, &out, &TsMeDGraph::rFIFOSelectNode, &TsMeDGraph::bIncludeEdgeNodes);
                // Collected into a set because the reference walk has no particular order; this
                // test compares which nodes are reached, not their sequence.
                std::set<TsDbObjectId> got;
                for (int i = 0; i < out.length(); ++i)
                    got.insert(out[i].id());
                ASSERT_EQ(got, expected(seed, forward))
                    << "after step " << step << (forward ? ", affected" : ", ancestral");
            }
    }
}

// The failed-node list is asked after every update; it must follow each way
// a node starts or stops failing, and each change of membership.
TEST(DepMgr, FailedNodesFollowFlagsMembershipAndUndo)
{
    GraphFixture f;
    auto n = f.addNodes(4);
    f.settle();
    f.db->clearUndo();
    // Asks the manager afresh and spells the answer as letters in the order returned.
    const auto failed = [&] {
        TsMeDGrNodeTsMeDbRefArray out;
        f.withMgr([&](TsFwDepMgr* m) { m->computeFailedNodes(out); });
        return namesOf(out, n);
    };
    const auto fail = [&](int i, bool on) {
        f.withNode(n[i], [&](TsFwDepNode* x) { on ? x->setComputeFailed() : x->clearComputeFailed(); });
    };
    const auto inGraph = [&](int i, bool in) {
        f.withMgr([&](TsFwDepMgr* m) {
            EXPECT_EQ(in ? m->addGraphNode(DbRef<TsMeDGrNode>(n[i])) : m->deleteGraphNode(DbRef<TsMeDGrNode>(n[i])),
                      TsMe::eOk);
        });
    };
    EXPECT_EQ(failed(), "");
    fail(2, true);
    EXPECT_EQ(failed(), "C");
    // Asked again with nothing changed in between, the list must be the same.
    EXPECT_EQ(failed(), "C");
    fail(0, true);
    // A failed after C but is listed first, so the list does not follow the order in which nodes
    // failed.
    EXPECT_EQ(failed(), "AC");
    fail(2, false);
    EXPECT_EQ(failed(), "A");
    // Sets the failure bit by writing the whole flag word instead of calling setComputeFailed; the
    // list has to notice this way too.
    f.withNode(n[3], [](TsFwDepNode* x) { x->setFlagWord(x->flagWord() | TsFwDepNode::kComputeFailed); });
    EXPECT_EQ(failed(), "AD");
    // The flag stays on the node while it is out of the graph. It is not listed then, and shows
    // again once the node is a member.
    inGraph(3, false);
    EXPECT_EQ(failed(), "A");
    inGraph(3, true);
    EXPECT_EQ(failed(), "AD");
    // Undo puts back a failure that was cleared and clears one that was set.
    f.db->beginUndoStep();
    // Within one step the list goes from A, D to B, D. A single undo has to restore both flags,
    // giving A, D again.
    fail(0, false);
    fail(1, true);
    f.db->endUndoStep();
    EXPECT_EQ(failed(), "BD");
    ASSERT_EQ(f.db->undo(), Tsrn::eOk);
    EXPECT_EQ(failed(), "AD");
}

TEST(DepMgr, DamagedGraphIsReportedAndMendedByAudit)
{
    GraphFixture f;
    auto n = f.addNodes(3);
    f.connect(n[1], n[0]);
    f.connect(n[2], n[1]);
    // Close a cycle behind the engine's back: A now also depends on C.
    f.withNode(n[0], [&](TsFwDepNode* x) { x->setPredecessors({{n[2], TsDbObjectId()}}); });
    // Both ends of the false connection are written, so that it closes the cycle A, B, C without
    // being one-sided as well.
    f.withNode(n[2], [&](TsFwDepNode* x) { x->setSuccessors({{n[0], TsDbObjectId()}}); });
    // And a record whose node set names an object that is not a node.
    f.withMgr([&](TsFwDepMgr* m) {
        TsDbDwgFiler w(TsDb::kCopyFiler, f.db);
        // The qualified call writes only the base object's fields. The member count and ids follow
        // by hand, and the layout has to match what dwgInFields reads, so a change to the
        // manager's record needs a change here.
        m->TsDbObject::dwgOutFields(&w);
        // Four members: the three nodes and the dictionary, which is a valid object of the wrong
        // class.
        w.writeUInt32(4);
        for (const TsDbObjectId& id : {n[0], n[1], n[2], f.db->namedObjectsDictionaryId()})
            w.writeSoftPointerId(id);
        w.writeUInt32(0);
        TsDbDwgFiler r(TsDb::kCopyFiler, f.db);
        r.setBuffer(w.buffer());
        ASSERT_EQ(m->dwgInFields(&r), Tsrn::eOk);
    });

    TsMeDGrNodeTsMeDbRefArray out;
    EXPECT_EQ(f.peekMgr()->findAffectedNodes(&out, &TsMeDGraph::rFIFOSelectNode, &TsMeDGraph::bIncludeEdgeNodes),
              TsMe::eCycle);
    EXPECT_EQ(out.length(), 4); // nothing lost, no loop

    TsMeAuditReport report;
    // With false the audit only reports: problems are listed, nothing is changed and the fixed
    // count stays at zero.
    f.withMgr([&](TsFwDepMgr* m) { EXPECT_GE(m->audit(report, false), 4); });
    ASSERT_GE(report.problems.size(), 4u);
    EXPECT_EQ(report.fixed, 0);

    TsMeAuditReport fixing;
    f.withMgr([&](TsFwDepMgr* m) { m->audit(fixing, true); });
    // At least two repairs: the dictionary leaves the member set, bringing it from four to three,
    // and the cycle is broken so that the walk succeeds.
    EXPECT_GE(fixing.fixed, 2);
    EXPECT_EQ(f.peekMgr()->nbrGraphNodes(), 3);
    EXPECT_EQ(f.peekMgr()->findAffectedNodes(&out, &TsMeDGraph::rFIFOSelectNode, &TsMeDGraph::bIncludeEdgeNodes), 0);
    // The array still held four entries from the earlier walk, so a length of three also shows
    // that a walk replaces its contents.
    EXPECT_EQ(out.length(), 3);
    TsMeAuditReport again;
    // A further audit finds nothing, so the repairs left no new problems behind.
    f.withMgr([&](TsFwDepMgr* m) { EXPECT_EQ(m->audit(again, false), 0); });
}

// Erases the nodes of a model that is Behind and expects it to end up Stable with an empty graph.
TEST(DepMgr, EraseForwardNodesLeavesBehindForStable)
{
    GraphFixture f;
    auto n = f.addNodes(1); // adding a node puts the model Behind
    EXPECT_EQ(f.peekMgr()->modelState(), FwModelState::Behind);
    TsDbObjectId later = f.addNode();
    // Gives the nodes a dependency, so both a node and its dependent have to be erased.
    f.connect(later, n[0]);
    f.withMgr([](TsFwDepMgr* m) { EXPECT_EQ(m->eraseForwardNodes(), Fw::eOk); });
    EXPECT_EQ(f.peekMgr()->modelState(), FwModelState::Stable);
    EXPECT_TRUE(n[0].isErased());
    EXPECT_TRUE(later.isErased());
    EXPECT_EQ(f.peekMgr()->nbrGraphNodes(), 0);
    // With no nodes left and the model already Stable, the call still succeeds.
    f.withMgr([](TsFwDepMgr* m) { EXPECT_EQ(m->eraseForwardNodes(), Fw::eOk); });
}

} // namespace
