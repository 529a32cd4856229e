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
    // The node a replica connects to in place of `oldInput`: its replica, the
    // node paired with it (addInputNodes), or the input itself.
    DbRef<TsMeDGrNode> refNewInput(const DbRef<TsMeDGrNode>& oldInput) const;

    void SetSubGraphNodeSets(const TsMeDGrNodeTsMeDbRefSet& oldNodes, const TsMeDGrNodeTsMeDbRefSet& newNodes);
    void GetSubGraphNodeSets(TsMeDGrNodeTsMeDbRefSet& oldNodes, TsMeDGrNodeTsMeDbRefSet& newNodes) const;

    // Input pairs: a node outside the replicated set and the node its replicas
    // read in its place (a sub-model copied with its array reads the copy's
    // inputs). eFail for a null node or an input already paired with another.
    int addInputNodes(const DbRef<TsMeDGrNode>& oldInput, const DbRef<TsMeDGrNode>& newInput);
    // The node paired with `oldInput` by addInputNodes; null when none is.
    DbRef<TsMeDGrNode> findNewInput(const DbRef<TsMeDGrNode>& oldInput) const;

    // With placeholders on, a replication that meets an input outside the set
    // (neither replicated nor paired) connects the replicas to a placeholder
    // node made once per input in the target graph, not to the input itself,
    // so that the target holds no connection to outside nodes.
    void setInputPlaceholders(bool on) { mPlaceholders = on; }
    bool inputPlaceholders() const { return mPlaceholders; }
    // The outside inputs met and their placeholders, side by side in the order met.
    void getInputNodes(TsMeDGrNodeTsMeDbRefSet& inputs, TsMeDGrNodeTsMeDbRefArray& placeholders) const;
    // The placeholder of an outside input; null when none was made.
    DbRef<TsMeDGrNode> placeholderOf(const TsDbObjectId& input) const;
    void addPlaceholder(const TsDbObjectId& input, const TsDbObjectId& placeholder);

private:
    DbRef<TsMeDGraph> mGraph;
    std::unordered_map<TsDbObjectId, TsDbObjectId> mMap;
    std::vector<TsDbObjectId> mOld; // pairs in the order they were made
    std::vector<TsDbObjectId> mNew;
    std::unordered_map<TsDbObjectId, TsDbObjectId> mInputPairs;
    bool mPlaceholders = false;
    std::vector<TsDbObjectId> mOutside; // inputs met, and their placeholders
    std::vector<TsDbObjectId> mStandIns;
};
