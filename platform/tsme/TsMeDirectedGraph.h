#pragma once
// A general directed graph owned by one object: nodes, the edges between them and
// typed attributes attached to nodes, all owned by the graph. Unlike TsMeDGraph (the
// dependency graph of database objects) its nodes are plain objects of the graph; a
// graph is copied to another graph, filed and replicated through a
// TsMeDirectedGraphOperation, and each node and attribute class does its own part.
//
// Statuses: 0 success, 15 a reference whose object cannot be opened, 1000 a refused
// operation, 1004 a cycle among the edges, 1008 a damaged record or unknown name.
#include <tsdb/TsRxObject.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

class DGrNodeResolveDb;
class TsDbDatabase;
class TsDbDwgFiler;
class TsMeDirectedGraph;
class TsMeDirectedGraphNode;
class TsMeDirectedGraphNodeAttrib;

namespace TsMeDGr {
enum Status : int { eOk = 0, eNotOpen = 15, eRefused = 1000, eCycle = 1004, eBadRecord = 1008 };
} // namespace TsMeDGr

// One copy, write, read or replication of a graph, with the name and counterpart
// maps its nodes and attributes use.
class TsMeDirectedGraphOperation {
public:
    // 0 path to input, 1 array instance, 2 input back to path, 3 write, 4 read.
    enum Context { kToInput = 0, kReplicate = 1, kFromInput = 2, kWrite = 3, kRead = 4 };

    TsMeDirectedGraphOperation(const TsMeDirectedGraph* graph, TsMeDirectedGraph* toGraph, int context);
    TsMeDirectedGraphOperation(TsMeDirectedGraph* graph, int context, TsDbDatabase* database);

    const TsMeDirectedGraph* graph() const { return mGraph; }
    TsMeDirectedGraph* toGraph() const { return mToGraph; }
    int operation() const { return mContext; }
    TsDbDatabase* database() const { return mDatabase; }

    // Names of nodes in a record: 0 is the null node, others are given as nodes
    // are written or read. 1008 for a node or name not known.
    int nameForPtr(const TsMeDirectedGraphNode* node, std::int32_t& name) const;
    int getPtrFromName(std::int32_t name, TsMeDirectedGraphNode*& node) const;
    // A name read from a record that is out of the range of names given so far
    // becomes 0 (no node) and answers 1008.
    int invalidateNodeName(std::int32_t& name) const;
    void setNodeName(const TsMeDirectedGraphNode* node, std::int32_t name);
    // The counterpart in the target graph of a node of the source graph; null and
    // 1000 when it has none.
    int getNewNodePtrFor(const TsMeDirectedGraphNode* oldNode, TsMeDirectedGraphNode*& newNode) const;
    void setNewNodePtr(const TsMeDirectedGraphNode* oldNode, TsMeDirectedGraphNode* newNode);

private:
    const TsMeDirectedGraph* mGraph = nullptr;
    TsMeDirectedGraph* mToGraph = nullptr;
    int mContext = -1;
    TsDbDatabase* mDatabase = nullptr;
    std::unordered_map<const TsMeDirectedGraphNode*, std::int32_t> mNames;
    std::vector<TsMeDirectedGraphNode*> mByName; // index name - 1
    std::unordered_map<const TsMeDirectedGraphNode*, TsMeDirectedGraphNode*> mNew;
};

class TsMeDirectedGraphNodeAttrib : public TsRxObject {
    TSRX_DECLARE_MEMBERS(TsMeDirectedGraphNodeAttrib);

    TsMeDirectedGraphNodeAttrib() = default;
    TsMeDirectedGraphNodeAttrib(const TsMeDirectedGraphNodeAttrib&) = delete;
    TsMeDirectedGraphNodeAttrib& operator=(const TsMeDirectedGraphNodeAttrib&) = delete;
    ~TsMeDirectedGraphNodeAttrib() override = default;

    // Own fields after the graph's part of the record (which names the class and node).
    virtual int writeTo(TsDbDwgFiler* filer, TsMeDirectedGraphOperation& op) const;
    virtual int readFrom(TsDbDwgFiler* filer, TsMeDirectedGraphOperation& op);
    // Copies what the counterpart takes from source.
    virtual int replicate(TsMeDirectedGraphOperation& op, DGrNodeResolveDb* resolveDb,
                          const TsMeDirectedGraphNodeAttrib& source);
    // The counterpart in the target graph: a new attribute of the same class here;
    // null with 0 when the attribute has none. An attribute already attached in the
    // target graph is used as it is.
    virtual int makeNode(TsMeDirectedGraphOperation& op, TsMeDirectedGraphNodeAttrib*& out) const;
};

class TsMeDirectedGraphNode : public TsRxObject {
    TSRX_DECLARE_MEMBERS(TsMeDirectedGraphNode);

    TsMeDirectedGraphNode() = default;
    TsMeDirectedGraphNode(const TsMeDirectedGraphNode&) = delete;
    TsMeDirectedGraphNode& operator=(const TsMeDirectedGraphNode&) = delete;
    ~TsMeDirectedGraphNode() override = default;

    virtual int writeTo(TsDbDwgFiler* filer, TsMeDirectedGraphOperation& op) const;
    virtual int readFrom(TsDbDwgFiler* filer, TsMeDirectedGraphOperation& op);
    virtual int replicate(TsMeDirectedGraphOperation& op, DGrNodeResolveDb* resolveDb,
                          const TsMeDirectedGraphNode& source);
    // Whether an attribute of this kind may be attached (filing and copies skip
    // the others).
    virtual bool acceptsAttrib(const TsMeDirectedGraphNodeAttrib& attrib) const;
    // The counterpart in the target graph: a new node of the same class here. A node
    // already in the target graph is used as it is.
    virtual int makeNode(TsMeDirectedGraphOperation& op, TsMeDirectedGraphNode*& out) const;
    // After every node has its counterpart: the counterparts of source's
    // predecessors get edges to this node in the target graph.
    virtual int fixupNodeRelations(TsMeDirectedGraphOperation& op, const TsMeDirectedGraphNode& source);
};

class TsMeDirectedGraph : public TsRxObject {
    TSRX_DECLARE_MEMBERS(TsMeDirectedGraph);

    TsMeDirectedGraph() = default;
    TsMeDirectedGraph(const TsMeDirectedGraph&) = delete;
    TsMeDirectedGraph& operator=(const TsMeDirectedGraph&) = delete;
    ~TsMeDirectedGraph() override;

    // Takes the node; 1000 for null or a node of the graph already.
    int addNode(TsMeDirectedGraphNode* node);
    bool contains(const TsMeDirectedGraphNode* node) const { return mData.count(node) != 0; }
    int numNodes() const { return static_cast<int>(mNodes.size()); }

    virtual int deleteNodes();
    // Takes the node out with its edges and attributes; erase deletes it (else the
    // caller owns it). 1000 when it is not a node of the graph.
    virtual int removeNode(TsMeDirectedGraphNode* node, bool erase);
    // The edge from -> to becomes newFrom -> to; 1000 when there is no such edge.
    virtual int replaceEdge(TsMeDirectedGraphNode* from, TsMeDirectedGraphNode* to, TsMeDirectedGraphNode* newFrom);
    // 1000 for a node outside the graph, a loop, an edge present already or one that
    // closes a cycle.
    virtual int addEdge(TsMeDirectedGraphNode* from, TsMeDirectedGraphNode* to);
    virtual int removeEdge(TsMeDirectedGraphNode* from, TsMeDirectedGraphNode* to);
    virtual int clear();
    // Nodes (each named by its class), edges and attributes; names are positions
    // in the written order, which puts every node after its predecessors.
    virtual int writeTo(TsDbDwgFiler* filer, TsMeDirectedGraphOperation& op) const;
    // Adds what the record holds; stops with 1008 at a damaged record.
    virtual int readFrom(TsDbDwgFiler* filer, TsMeDirectedGraphOperation& op);
    // Copies nodes, edges and attributes of op.graph() into op.toGraph().
    virtual int replicate(TsMeDirectedGraphOperation& op, DGrNodeResolveDb* resolveDb);

    // Every node after its predecessors (Kahn's order, ties in insertion order);
    // with root only root and the nodes reachable from it. 1004 when the edges hold
    // a cycle (out then holds the nodes that could be sorted).
    int getSortedNodes(std::vector<TsMeDirectedGraphNode*>& out, const TsMeDirectedGraphNode* root = nullptr) const;
    const std::vector<TsMeDirectedGraphNode*>& getGraphNodes() const { return mNodes; }
    int getSuccessors(const TsMeDirectedGraphNode* node, std::vector<TsMeDirectedGraphNode*>& out) const;
    int getPredecessors(const TsMeDirectedGraphNode* node, std::vector<TsMeDirectedGraphNode*>& out) const;
    bool hasEdge(const TsMeDirectedGraphNode* from, const TsMeDirectedGraphNode* to) const;
    bool pathExists(const TsMeDirectedGraphNode* from, const TsMeDirectedGraphNode* to) const;
    int numEdges() const;

    int getAttribsFrom(const TsMeDirectedGraphNode* node, std::vector<TsMeDirectedGraphNodeAttrib*>& out) const;
    int getAttribsOfTypeFrom(const TsMeDirectedGraphNode* node, const TsRxClass* type,
                             std::vector<TsMeDirectedGraphNodeAttrib*>& out) const;
    // Takes the attribute; 1000 for a node outside the graph or an attribute attached already.
    int addAttributeFor(TsMeDirectedGraphNode* node, TsMeDirectedGraphNodeAttrib* attrib);
    // Detaches and deletes it; 1000 when it is not attached to node.
    int removeAttribFrom(TsMeDirectedGraphNode* node, TsMeDirectedGraphNodeAttrib* attrib);
    // Detaches it without deleting it (the caller owns it).
    int detachAttribFrom(TsMeDirectedGraphNode* node, TsMeDirectedGraphNodeAttrib* attrib);
    int getNodesContainingAttrib(const TsMeDirectedGraphNodeAttrib* attrib,
                                 std::vector<TsMeDirectedGraphNode*>& out) const;

private:
    struct NodeData {
        std::vector<TsMeDirectedGraphNode*> succ, pred;
        std::vector<TsMeDirectedGraphNodeAttrib*> attribs;
    };
    std::vector<TsMeDirectedGraphNode*> mNodes;
    std::unordered_map<const TsMeDirectedGraphNode*, NodeData> mData;
    std::unordered_map<const TsMeDirectedGraphNodeAttrib*, TsMeDirectedGraphNode*> mAttribOwner;
};
