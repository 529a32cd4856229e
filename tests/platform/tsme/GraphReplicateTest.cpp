// Replication of part of a graph into another graph: placeholders for the
// inputs from outside, the hand-over of those inputs, input pairs, the copy
// of a graph's input marks, and edge filters.
#include <tsme/DGrNodeResolveDb.h>
#include <tsme/DbRef.h>
#include <tsme/TsMeDGrEdgeNode.h>
#include <tsme/TsMeDGraph.h>
#include <tsme/TsMeDGraphReplicate.h>
#include <tsme/TsMeStatus.h>

#include <tsdb/TsDbDatabase.h>

#include <gtest/gtest.h>

namespace {

template <class T> TsDbObjectId add(TsDbDatabase& db)
{
    auto* obj = new T;
    TsDbObjectId id;
    EXPECT_EQ(db.addTsDbObject(id, obj), Tsrn::eOk);
    obj->close();
    return id;
}

// x (outside) feeds a through a typed edge and b plainly; b depends on a.
struct Fixture {
    TsDbDatabase db;
    TsDbObjectId graph, target, x, a, b, y;
    Fixture()
    {
        graph = add<TsMeDGraph>(db);
        target = add<TsMeDGraph>(db);
        x = add<TsMeDGrNode>(db);
        a = add<TsMeDGrNode>(db);
        b = add<TsMeDGrNode>(db);
        y = add<TsMeDGrNode>(db); // read by the graph, not a member
        DbRef<TsMeDGraph> g(graph, TsDb::kForWrite);
        for (const TsDbObjectId& n : {x, a, b})
            g->addGraphNode(DbRef<TsMeDGrNode>(n));
        g->addInputNode(DbRef<TsMeDGrNode>(y));
        const TsDbObjectId edge = add<TsMeDGrEdgeNode>(db);
        DbRef<TsMeDGrNode>(a, TsDb::kForWrite)->connectNode(DbRef<TsMeDGrEdgeNode>(edge), DbRef<TsMeDGrNode>(x));
        DbRef<TsMeDGrNode> nb(b, TsDb::kForWrite);
        nb->connectNode(DbRef<TsMeDGrNode>(x));
        nb->connectNode(DbRef<TsMeDGrNode>(a));
    }
    TsMeDGrNodeTsMeDbRefArray group() const
    {
        TsMeDGrNodeTsMeDbRefArray nodes;
        nodes.append(DbRef<TsMeDGrNode>(b)); // out of order on purpose
        nodes.append(DbRef<TsMeDGrNode>(a));
        return nodes;
    }
    int replicate(DGrNodeInputResolveDb& r, TsMeDGrEdgeFilter filter = TsMeDGraph::bIncludeEdgeNodes)
    {
        DbRef<TsMeDGraph> g(graph, TsDb::kForRead);
        return tsmeReplicateGraph(*g.operator->(), TsMeDGraph::rFIFOSelectNode, filter, group(), r, DbRef<TsMeDGraph>(target));
    }
};

std::vector<TsMeDGrConnection> inputsOf(const DbRef<TsMeDGrNode>& n)
{
    return DbRef<TsMeDGrNode>(n.id(), TsDb::kForRead)->predecessorConnections();
}

TEST(GraphReplicate, PlaceholdersStandForOutsideInputsUntilTheInputsAreHandedOver)
{
    Fixture f;
    DGrNodeInputResolveDb r{DbRef<TsMeDGraph>(f.graph)};
    r.setInputPlaceholders(true);
    ASSERT_EQ(r.addInputNodes(DbRef<TsMeDGrNode>(f.y), DbRef<TsMeDGrNode>(f.y)), TsMe::eOk);
    ASSERT_EQ(f.replicate(r), TsMe::eOk);
    const DbRef<TsMeDGrNode> a2 = r.refNewNode(DbRef<TsMeDGrNode>(f.a), 1);
    const DbRef<TsMeDGrNode> b2 = r.refNewNode(DbRef<TsMeDGrNode>(f.b), 1);
    ASSERT_FALSE(a2.isNull());
    ASSERT_FALSE(b2.isNull());

    TsMeDGrNodeTsMeDbRefSet inputs;
    TsMeDGrNodeTsMeDbRefArray holders;
    r.getInputNodes(inputs, holders);
    ASSERT_EQ(inputs.length(), 1);
    ASSERT_EQ(holders.length(), 1);
    EXPECT_EQ(inputs[0].id(), f.x);
    const TsDbObjectId p = holders[0].id();

    // Both replicas read the one placeholder, the typed connection with a new
    // edge of its own; nothing in the target reaches x.
    ASSERT_EQ(inputsOf(a2).size(), 1u);
    EXPECT_EQ(inputsOf(a2)[0].node, p);
    EXPECT_FALSE(inputsOf(a2)[0].edge.isNull());
    EXPECT_NE(inputsOf(a2)[0].edge, inputsOf(DbRef<TsMeDGrNode>(f.a))[0].edge);
    ASSERT_EQ(inputsOf(b2).size(), 2u);
    EXPECT_EQ(inputsOf(b2)[0].node, p);
    EXPECT_TRUE(inputsOf(b2)[0].edge.isNull());
    EXPECT_EQ(inputsOf(b2)[1].node, a2.id());
    for (const TsMeDGrConnection& c : DbRef<TsMeDGrNode>(f.x, TsDb::kForRead)->successorConnections())
        EXPECT_TRUE(c.node == f.a || c.node == f.b);
    {
        DbRef<TsMeDGraph> t(f.target, TsDb::kForRead);
        EXPECT_EQ(t->nbrGraphNodes(), 3);
        EXPECT_TRUE(t->isGraphNode(p));
        // The source's input mark comes along, paired with the same node.
        EXPECT_TRUE(t->isInputNode(DbRef<TsMeDGrNode>(f.y)));
        EXPECT_FALSE(t->isInputNode(DbRef<TsMeDGrNode>(f.x))); // not handed over yet
    }

    TsMeDGrNodeTsMeDbRefArray real;
    real.append(DbRef<TsMeDGrNode>(f.x));
    TsMeDGrNodeTsMeDbRefArray shortList;
    DbRef<TsMeDGraph> t(f.target, TsDb::kForWrite);
    EXPECT_EQ(tsmeTransferInputNodes(*t.operator->(), r, holders, shortList), TsMe::eFail);
    EXPECT_EQ(tsmeTransferInputNodes(*t.operator->(), r, real, real), TsMe::eNotInGraph); // x is no member of the target
    EXPECT_TRUE(t->isGraphNode(p));
    ASSERT_EQ(tsmeTransferInputNodes(*t.operator->(), r, holders, real), TsMe::eOk);
    EXPECT_FALSE(t->isGraphNode(p));
    EXPECT_TRUE(t->isInputNode(DbRef<TsMeDGrNode>(f.x)));
    EXPECT_EQ(r.findNewInput(DbRef<TsMeDGrNode>(f.x)).id(), f.x);
}

TEST(GraphReplicate, InputPairsAndFiltersDecideWhatTheReplicasRead)
{
    Fixture f;
    const TsDbObjectId x2 = add<TsMeDGrNode>(f.db);
    const TsDbObjectId y2 = add<TsMeDGrNode>(f.db);
    DGrNodeInputResolveDb r{DbRef<TsMeDGraph>(f.graph)};
    ASSERT_EQ(r.addInputNodes(DbRef<TsMeDGrNode>(f.x), DbRef<TsMeDGrNode>(x2)), TsMe::eOk);
    ASSERT_EQ(r.addInputNodes(DbRef<TsMeDGrNode>(f.y), DbRef<TsMeDGrNode>(y2)), TsMe::eOk);
    EXPECT_EQ(r.addInputNodes(DbRef<TsMeDGrNode>(f.x), DbRef<TsMeDGrNode>(y2)), TsMe::eFail);
    EXPECT_EQ(r.addInputNodes(DbRef<TsMeDGrNode>(), DbRef<TsMeDGrNode>(y2)), TsMe::eFail);
    EXPECT_TRUE(r.findNewInput(DbRef<TsMeDGrNode>(f.a)).isNull());
    EXPECT_EQ(r.refNewInput(DbRef<TsMeDGrNode>(f.a)).id(), f.a); // neither replicated nor paired

    // The typed connection is filtered out; the plain ones always come.
    ASSERT_EQ(f.replicate(r, TsMeDGraph::bExcludeEdgeNodes), TsMe::eOk);
    const DbRef<TsMeDGrNode> a2 = r.refNewNode(DbRef<TsMeDGrNode>(f.a), 1);
    const DbRef<TsMeDGrNode> b2 = r.refNewNode(DbRef<TsMeDGrNode>(f.b), 1);
    EXPECT_TRUE(inputsOf(a2).empty());
    ASSERT_EQ(inputsOf(b2).size(), 2u);
    EXPECT_EQ(inputsOf(b2)[0].node, x2);
    EXPECT_EQ(inputsOf(b2)[1].node, a2.id());
    DbRef<TsMeDGraph> t(f.target, TsDb::kForRead);
    EXPECT_EQ(t->nbrGraphNodes(), 2);
    EXPECT_TRUE(t->isInputNode(DbRef<TsMeDGrNode>(y2)));
    EXPECT_FALSE(t->isInputNode(DbRef<TsMeDGrNode>(f.y)));
    TsMeDGrNodeTsMeDbRefSet inputs;
    TsMeDGrNodeTsMeDbRefArray holders;
    r.getInputNodes(inputs, holders);
    EXPECT_EQ(inputs.length(), 0); // placeholders were off
}

} // namespace

namespace {
bool readsNode(const DbRef<TsMeDGrNode>& n, const TsDbObjectId& input)
{
    for (const TsMeDGrConnection& c : inputsOf(n))
        if (c.node == input)
            return true;
    return false;
}
} // namespace

// The graph's own replication: stop nodes stay inputs even when listed to
// start from; the edge filter drops typed connections; the walk filter orders.
TEST(GraphReplicate, ReplicateGraphLeavesStopNodesAndFilteredEdgesOut)
{
    for (const bool keepEdges : {true, false}) {
        SCOPED_TRACE(keepEdges);
        Fixture f;
        DGrNodeResolveDb r{DbRef<TsMeDGraph>(f.graph)};
        TsMeDGrNodeTsMeDbRefArray start = f.group();
        start.append(DbRef<TsMeDGrNode>(f.x));
        start.append(DbRef<TsMeDGrNode>(f.a)); // twice: replicated once
        TsMeDGrNodeTsMeDbRefArray stop;
        stop.append(DbRef<TsMeDGrNode>(f.x));
        DbRef<TsMeDGraph> g(f.graph, TsDb::kForRead);
        ASSERT_EQ(tsmeReplicateGraph(*g.operator->(), TsMeDGraph::rFIFOSelectNode, TsMeDGraph::bExcludeEdgeNodes,
                                    keepEdges ? TsMeDGraph::bIncludeEdgeNodes : TsMeDGraph::bExcludeEdgeNodes, start,
                                    stop, r, DbRef<TsMeDGraph>(f.target)),
                  TsMe::eOk);
        EXPECT_TRUE(r.refNewNode(DbRef<TsMeDGrNode>(f.x), 1).isNull());
        const DbRef<TsMeDGrNode> a2 = r.refNewNode(DbRef<TsMeDGrNode>(f.a), 1);
        const DbRef<TsMeDGrNode> b2 = r.refNewNode(DbRef<TsMeDGrNode>(f.b), 1);
        ASSERT_FALSE(a2.isNull());
        ASSERT_FALSE(b2.isNull());
        EXPECT_EQ(DbRef<TsMeDGraph>(f.target, TsDb::kForRead)->nbrGraphNodes(), 2);
        EXPECT_TRUE(readsNode(b2, f.x)); // plain: always kept
        EXPECT_TRUE(readsNode(b2, a2.id()));
        EXPECT_EQ(readsNode(a2, f.x), keepEdges); // typed: as the filter says
    }
}

TEST(GraphReplicate, ReplicateGraphRefusesANodeOutsideTheGraph)
{
    Fixture f;
    DGrNodeResolveDb r{DbRef<TsMeDGraph>(f.graph)};
    TsMeDGrNodeTsMeDbRefArray start, stop;
    start.append(DbRef<TsMeDGrNode>(f.y));
    DbRef<TsMeDGraph> g(f.graph, TsDb::kForRead);
    EXPECT_EQ(tsmeReplicateGraph(*g.operator->(), TsMeDGraph::rFIFOSelectNode, nullptr, nullptr, start, stop, r,
                                DbRef<TsMeDGraph>(f.target)),
              TsMe::eNotInGraph);
    EXPECT_EQ(DbRef<TsMeDGraph>(f.target, TsDb::kForRead)->nbrGraphNodes(), 0);
}
