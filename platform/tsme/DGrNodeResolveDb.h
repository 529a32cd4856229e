#pragma once
// The old-to-new map of a graph replication: pairs each node of the source
// graph with its replica. Pairs come one by one (addPair, as nodes are
// replicated) or as two parallel node sets (SetSubGraphNodeSets: the i-th old
// node maps to the i-th new one).
#include <tsme/TsMeDGrNode.h>

#include <unordered_map>

class TsMeDGraph;

class DGrNodeResolveDb {
public:
    explicit DGrNodeResolveDb(const DbRef<TsMeDGraph>& graph);
    DGrNodeResolveDb(const DGrNodeResolveDb&) = default;
    DGrNodeResolveDb& operator=(const DGrNodeResolveDb&) = default;
    virtual ~DGrNodeResolveDb();

    // A walk that replicates stops at a terminate node (it is used as an
    // input, not copied). None is one by default.
    virtual int isTerminateNode(const DbRef<TsMeDGrNode>& node) const;

    const DbRef<TsMeDGraph>& graph() const { return mGraph; }
    void addPair(const TsDbObjectId& oldNode, const TsDbObjectId& newNode);
    // The replica of `oldNode`; null when it has none. The second argument
    // says where the node sits: 1 a node of the graph itself, 0 a node of a
    // sub-graph set; both are answered from the one map of this stand-in.
    DbRef<TsMeDGrNode> refNewNode(const DbRef<TsMeDGrNode>& oldNode, int graphLevel) const;
    // The node a replica connects to in place of `oldInput`: its replica, or
    // the input itself when it was not replicated (an input from outside).
    DbRef<TsMeDGrNode> refNewInput(const DbRef<TsMeDGrNode>& oldInput) const;

    void SetSubGraphNodeSets(const TsMeDGrNodeTsMeDbRefSet& oldNodes, const TsMeDGrNodeTsMeDbRefSet& newNodes);
    void GetSubGraphNodeSets(TsMeDGrNodeTsMeDbRefSet& oldNodes, TsMeDGrNodeTsMeDbRefSet& newNodes) const;

private:
    DbRef<TsMeDGraph> mGraph;
    std::unordered_map<TsDbObjectId, TsDbObjectId> mMap;
    std::vector<TsDbObjectId> mOld; // pairs in the order they were made
    std::vector<TsDbObjectId> mNew;
};
