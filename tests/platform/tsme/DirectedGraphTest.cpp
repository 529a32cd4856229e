// The engine's general directed graph: edges kept acyclic, orders, attributes by
// node and type, filing by class name with node names, and copies through an
// operation that asks each node and attribute for its counterpart.
#include <tsme/TsMeDirectedGraph.h>

#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsRxClass.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// A node with a value filed after the engine's record.
class TestGNode : public TsMeDirectedGraphNode {
    TSRX_DECLARE_MEMBERS(TestGNode);
    int value = 0;
    int writeTo(TsDbDwgFiler* f, TsMeDirectedGraphOperation&) const override
    {
        // Only the node's own value is written here; readFrom must take back exactly this one
        // int32, or whatever follows in the record is read from the wrong place.
        f->writeInt32(value);
        return 0;
    }
    int readFrom(TsDbDwgFiler* f, TsMeDirectedGraphOperation&) override
    {
        std::int32_t v = 0;
        f->readInt32(&v);
        value = v;
        return 0;
    }
    int replicate(TsMeDirectedGraphOperation&, DGrNodeResolveDb*, const TsMeDirectedGraphNode& s) override
    {
        // The factor of ten makes a replicated node differ from a plainly copied one: a source
        // value of 2 must arrive as 20.
        value = static_cast<const TestGNode&>(s).value * 10;
        return 0;
    }
};
class TestGAttrib : public TsMeDirectedGraphNodeAttrib {
    TSRX_DECLARE_MEMBERS(TestGAttrib);
    int tag = 0;
    int writeTo(TsDbDwgFiler* f, TsMeDirectedGraphOperation&) const override
    {
        f->writeInt32(tag);
        return 0;
    }
    int readFrom(TsDbDwgFiler* f, TsMeDirectedGraphOperation&) override
    {
        std::int32_t v = 0;
        f->readInt32(&v);
        tag = v;
        return 0;
    }
    int replicate(TsMeDirectedGraphOperation&, DGrNodeResolveDb*, const TsMeDirectedGraphNodeAttrib& s) override
    {
        tag = static_cast<const TestGAttrib&>(s).tag;
        return 0;
    }
};
// An attribute that never reaches another graph.
class TestLocalAttrib : public TsMeDirectedGraphNodeAttrib {
    TSRX_DECLARE_MEMBERS(TestLocalAttrib);
    int makeNode(TsMeDirectedGraphOperation&, TsMeDirectedGraphNodeAttrib*& out) const override
    {
        // Returning 0 with a null result means success without a counterpart, so replication goes
        // on and leaves this attribute out of the copy.
        out = nullptr;
        return 0;
    }
};
class TestGraph : public TsMeDirectedGraph {
    TSRX_DECLARE_MEMBERS(TestGraph);
};
TSRX_CONS_DEFINE_MEMBERS(TestGNode, TsMeDirectedGraphNode);
TSRX_CONS_DEFINE_MEMBERS(TestGAttrib, TsMeDirectedGraphNodeAttrib);
TSRX_CONS_DEFINE_MEMBERS(TestLocalAttrib, TsMeDirectedGraphNodeAttrib);
TSRX_CONS_DEFINE_MEMBERS(TestGraph, TsMeDirectedGraph);

TestGNode* node(TsMeDirectedGraph& g, int value)
{
    // The node is created on the heap and handed to the graph; the tests use the returned pointer
    // but never delete it.
    auto* n = new TestGNode;
    n->value = value;
    EXPECT_EQ(g.addNode(n), 0);
    return n;
}

std::vector<int> values(const std::vector<TsMeDirectedGraphNode*>& nodes)
{
    std::vector<int> v;
    for (auto* n : nodes)
        v.push_back(static_cast<TestGNode*>(n)->value);
    return v;
}

// a -> b -> c, a -> d
struct Chain {
    // Must stay the first member: members are initialised in declaration order, and the node()
    // calls below already add to g.
    TestGraph g;
    TestGNode *a = node(g, 1), *b = node(g, 2), *c = node(g, 3), *d = node(g, 4);
    Chain()
    {
        // The edge deeper in the chain is added before the one leading to it, so the sorted order
        // cannot simply follow the order in which edges were added.
        EXPECT_EQ(g.addEdge(b, c), 0);
        EXPECT_EQ(g.addEdge(a, b), 0);
        EXPECT_EQ(g.addEdge(a, d), 0);
    }
};

TEST(DirectedGraph, EdgesStayAcyclicAndSortPutsEveryNodeAfterItsPredecessors)
{
    Chain ch;
    EXPECT_EQ(ch.g.addEdge(ch.c, ch.a), TsMeDGr::eRefused) << "closes a cycle";
    EXPECT_EQ(ch.g.addEdge(ch.a, ch.a), TsMeDGr::eRefused) << "a loop";
    EXPECT_EQ(ch.g.addEdge(ch.a, ch.b), TsMeDGr::eRefused) << "present already";
    // Lives on the stack and is never added to the graph; an edge to a node the graph does not
    // hold has to be refused.
    TestGNode outside;
    EXPECT_EQ(ch.g.addEdge(ch.a, &outside), TsMeDGr::eRefused);
    EXPECT_EQ(ch.g.addNode(ch.a), TsMeDGr::eRefused);
    std::vector<TsMeDirectedGraphNode*> order;
    ASSERT_EQ(ch.g.getSortedNodes(order), 0);
    // a comes first, then b and d, which wait only for a, then c, which waits for b. The order 1,
    // 2, 3, 4 would also respect the edges, so this pins down which valid order the graph gives.
    EXPECT_EQ(values(order), (std::vector<int>{1, 2, 4, 3}));
    // The same vector is passed again; the result must replace the earlier four nodes, not be
    // appended to them.
    ASSERT_EQ(ch.g.getSortedNodes(order, ch.b), 0);
    EXPECT_EQ(values(order), (std::vector<int>{2, 3})) << "from a root: the root and what it reaches";
    EXPECT_TRUE(ch.g.pathExists(ch.a, ch.c));
    EXPECT_FALSE(ch.g.pathExists(ch.c, ch.a));
    // Moves the start of an edge: b -> c becomes d -> c, while a -> b and a -> d stay. The count
    // remains three.
    ASSERT_EQ(ch.g.replaceEdge(ch.b, ch.c, ch.d), 0);
    EXPECT_TRUE(ch.g.hasEdge(ch.d, ch.c));
    EXPECT_FALSE(ch.g.hasEdge(ch.b, ch.c));
    EXPECT_EQ(ch.g.removeEdge(ch.b, ch.c), TsMeDGr::eRefused);
    ASSERT_EQ(ch.g.removeNode(ch.d, true), 0);
    std::vector<TsMeDirectedGraphNode*> preds;
    ch.g.getPredecessors(ch.c, preds);
    EXPECT_TRUE(preds.empty()) << "the node's edges go with it";
    // Removing d took a -> d and d -> c with it, which leaves only a -> b.
    EXPECT_EQ(ch.g.numEdges(), 1);
}

TEST(DirectedGraph, AttributesByNodeAndType)
{
    Chain ch;
    auto* t = new TestGAttrib;
    auto* l = new TestLocalAttrib;
    ASSERT_EQ(ch.g.addAttributeFor(ch.b, t), 0);
    ASSERT_EQ(ch.g.addAttributeFor(ch.b, l), 0);
    EXPECT_EQ(ch.g.addAttributeFor(ch.c, t), TsMeDGr::eRefused) << "attached to one node only";
    std::vector<TsMeDirectedGraphNodeAttrib*> found;
    ch.g.getAttribsOfTypeFrom(ch.b, TestGAttrib::desc(), found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], t);
    // Asking for the base class matches derived attributes too, so both t and l are found, where
    // the exact class above gave only t.
    ch.g.getAttribsOfTypeFrom(ch.b, TsMeDirectedGraphNodeAttrib::desc(), found);
    EXPECT_EQ(found.size(), 2u);
    std::vector<TsMeDirectedGraphNode*> owners;
    ch.g.getNodesContainingAttrib(t, owners);
    ASSERT_EQ(owners.size(), 1u);
    EXPECT_EQ(owners[0], ch.b);
    // Removal is tied to the owning node: c does not hold t, so the call is refused and t stays on
    // b for the next line to remove.
    EXPECT_EQ(ch.g.removeAttribFrom(ch.c, t), TsMeDGr::eRefused);
    EXPECT_EQ(ch.g.removeAttribFrom(ch.b, t), 0);
    ch.g.getNodesContainingAttrib(t, owners);
    EXPECT_TRUE(owners.empty());
}

TEST(DirectedGraph, WritesAndReadsNodesEdgesAndAttributesByName)
{
    Chain ch;
    auto* t = new TestGAttrib;
    t->tag = 77;
    ch.g.addAttributeFor(ch.c, t);
    TsDbDwgFiler out(TsDb::kFileFiler, nullptr);
    // The operation carries the names given to nodes during one pass, so writing and reading each
    // get their own, bound to the graph being filed.
    TsMeDirectedGraphOperation w(&ch.g, TsMeDirectedGraphOperation::kWrite, nullptr);
    ASSERT_EQ(ch.g.writeTo(&out, w), 0);
    TestGraph back;
    TsDbDwgFiler in(TsDb::kFileFiler, nullptr);
    in.setBuffer(out.buffer());
    TsMeDirectedGraphOperation r(&back, TsMeDirectedGraphOperation::kRead, nullptr);
    ASSERT_EQ(back.readFrom(&in, r), 0);
    // Reading must use up exactly what was written, including the values the nodes and the
    // attribute file themselves.
    EXPECT_TRUE(in.atEnd());
    std::vector<TsMeDirectedGraphNode*> order;
    ASSERT_EQ(back.getSortedNodes(order), 0);
    EXPECT_EQ(values(order), (std::vector<int>{1, 2, 4, 3}));
    EXPECT_EQ(back.numEdges(), 3);
    std::vector<TsMeDirectedGraphNodeAttrib*> found;
    // order[3] is the node with value 3, the counterpart of c, which held the attribute when it
    // was written.
    back.getAttribsFrom(order[3], found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(static_cast<TestGAttrib*>(found[0])->tag, 77);
    std::int32_t name = 0;
    EXPECT_EQ(r.nameForPtr(order[0], name), 0);
    // Names count from 1, not 0: a was added first and is called 1 in the record.
    EXPECT_EQ(name, 1);
    TestGNode stranger;
    EXPECT_EQ(r.nameForPtr(&stranger, name), TsMeDGr::eBadRecord);
    // A name that stands for no node is reported and also reset to 0, so the caller is not left
    // holding 99.
    std::int32_t bad = 99;
    EXPECT_EQ(r.invalidateNodeName(bad), TsMeDGr::eBadRecord);
    EXPECT_EQ(bad, 0);
}

// A record whose edges close a cycle, name a node that is not there, or whose
// node class is unknown: reading reports it and never loops.
TEST(DirectedGraph, DamagedRecordsAreRefused)
{
    // Builds by hand the layout that writeTo produces: a node count, a class name and value per
    // node, then an edge count and pairs of node names. The int after each class name is the one
    // TestGNode::readFrom consumes.
    auto record = [](const std::vector<std::pair<int, int>>& edges, const char* cls) {
        TsDbDwgFiler out(TsDb::kFileFiler, nullptr);
        out.writeInt32(2);
        for (int i = 0; i < 2; ++i) {
            out.writeString(cls);
            out.writeInt32(i);
        }
        out.writeInt32(static_cast<std::int32_t>(edges.size()));
        for (auto [a, b] : edges) {
            out.writeInt32(a);
            out.writeInt32(b);
        }
        out.writeInt32(0);
        return out.buffer();
    };
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> edges;
        const char* cls;
        // Number of nodes expected to remain after the failed read. A bad edge is met after both
        // nodes are in, so two stay; an unknown class stops at the first node, so none does.
        int nodes;
    } cases[] = {
        {"cycle", {{1, 2}, {2, 1}}, "TestGNode", 2},
        {"missing node", {{1, 5}}, "TestGNode", 2},
        {"unknown class", {}, "NoSuchNodeClass", 0},
    };
    for (const Case& c : cases) {
        TestGraph g;
        TsDbDwgFiler in(TsDb::kFileFiler, nullptr);
        in.setBuffer(record(c.edges, c.cls));
        TsMeDirectedGraphOperation r(&g, TsMeDirectedGraphOperation::kRead, nullptr);
        EXPECT_EQ(g.readFrom(&in, r), TsMeDGr::eBadRecord) << c.what;
        EXPECT_EQ(g.numNodes(), c.nodes) << c.what;
        std::vector<TsMeDirectedGraphNode*> order;
        EXPECT_EQ(g.getSortedNodes(order), 0) << c.what << ": what was read stays acyclic";
    }
}

TEST(DirectedGraph, ReplicationAsksEachNodeAndAttributeForItsCounterpart)
{
    Chain ch;
    auto* t = new TestGAttrib;
    t->tag = 5;
    ch.g.addAttributeFor(ch.b, t);
    ch.g.addAttributeFor(ch.b, new TestLocalAttrib);
    TestGraph copy;
    // The operation links source and destination and remembers which new node stands for which old
    // one; getNewNodePtrFor answers from it after the copy. replicate is called on the
    // destination.
    TsMeDirectedGraphOperation op(&ch.g, &copy, TsMeDirectedGraphOperation::kReplicate);
    ASSERT_EQ(copy.replicate(op, nullptr), 0);
    EXPECT_EQ(copy.numNodes(), 4);
    EXPECT_EQ(copy.numEdges(), 3);
    TsMeDirectedGraphNode *b = nullptr, *c = nullptr;
    ASSERT_EQ(op.getNewNodePtrFor(ch.b, b), 0);
    ASSERT_EQ(op.getNewNodePtrFor(ch.c, c), 0);
    EXPECT_EQ(static_cast<TestGNode*>(b)->value, 20) << "the node's own replicate ran";
    EXPECT_TRUE(copy.hasEdge(b, c));
    std::vector<TsMeDirectedGraphNodeAttrib*> found;
    copy.getAttribsFrom(b, found);
    // b carried two attributes in the source; the local one returned no counterpart from makeNode,
    // so only the tagged one arrives.
    ASSERT_EQ(found.size(), 1u) << "an attribute without counterpart stays behind";
    EXPECT_EQ(static_cast<TestGAttrib*>(found[0])->tag, 5);
    TsMeDirectedGraphNode* none = nullptr;
    TestGNode stranger;
    EXPECT_EQ(op.getNewNodePtrFor(&stranger, none), TsMeDGr::eRefused);
}

} // namespace
