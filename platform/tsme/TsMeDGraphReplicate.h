#pragma once
// Replication of part of a graph into another graph (a sub-model copied from
// its model, a sub-model copied with its owner): the map of the inputs from
// outside the replicated set, placeholders that stand for those inputs in the
// target until they are handed over, and the replication itself.
#include <tsme/DGrNodeResolveDb.h>
#include <tsme/TsMeDGraph.h>

#include <unordered_map>
#include <vector>

// The replication map plus input pairs: a node outside the replicated set and
// the node the replicas read in its place (a sub-model copied with its owner
// reads the copies of the owner's inputs).
class DGrNodeInputResolveDb : public DGrNodeResolveDb {
public:
    using DGrNodeResolveDb::DGrNodeResolveDb;

    // eFail for a null node or an input already paired with another.
    int addInputNodes(const DbRef<TsMeDGrNode>& oldInput, const DbRef<TsMeDGrNode>& newInput);
    // The node paired with `oldInput`; null when none is.
    DbRef<TsMeDGrNode> findNewInput(const DbRef<TsMeDGrNode>& oldInput) const;
    // The node a replica connects to in place of `oldInput`: its replica, the
    // node paired with it, or the input itself.
    DbRef<TsMeDGrNode> refNewInput(const DbRef<TsMeDGrNode>& oldInput) const;
    const std::unordered_map<TsDbObjectId, TsDbObjectId>& inputPairs() const { return mInputPairs; }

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
    std::unordered_map<TsDbObjectId, TsDbObjectId> mInputPairs;
    bool mPlaceholders = false;
    std::vector<TsDbObjectId> mOutside; // inputs met, and their placeholders
    std::vector<TsDbObjectId> mStandIns;
};

// Replicates `nodes` of `source` into `target` (which must be open for
// write): each node's replicateNode, then the connections among them, a typed
// one with a replica of its edge; a typed connection the filter refuses (null:
// none is refused) is not replicated. An input outside the set stays the
// input, or with an input map its pair or its placeholder. The resolver gets
// the pairs. (TsMeDGraph::replicateNodes is this without a filter.)
int tsmeReplicateNodes(const TsMeDGraph& source, const TsMeDGrNodeTsMeDbRefArray& nodes, DGrNodeResolveDb& resolver,
                       TsMeDGraph* target, TsMeDGrEdgeFilter filter);
// Replicates the `start` nodes of `source`, in dependency order, into
// `newGraph`; with an input map, every paired input the source reads is read
// by the copy through its pair.
int tsmeReplicateGraph(const TsMeDGraph& source, TsMeDGrSelectFcn select, TsMeDGrEdgeFilter filter,
                       const TsMeDGrNodeTsMeDbRefArray& start, DGrNodeResolveDb& resolver,
                       const DbRef<TsMeDGraph>& newGraph);
// The graph's replication with stop nodes: the `start` nodes of `source`
// (each once) into `newGraph` in dependency order, `select` picking among nodes
// ready together and `walkFilter` saying which typed connections order the walk.
// A node of `stop` is never replicated, even when listed in `start`: replicas
// keep reading it. A typed connection `edgeFilter` refuses is not replicated
// (null refuses none). eNotInGraph, nothing replicated, for a start node that
// is no member of `source`.
int tsmeReplicateGraph(const TsMeDGraph& source, TsMeDGrSelectFcn select, TsMeDGrEdgeFilter walkFilter,
                       TsMeDGrEdgeFilter edgeFilter, const TsMeDGrNodeTsMeDbRefArray& start,
                       const TsMeDGrNodeTsMeDbRefArray& stop, DGrNodeResolveDb& resolver,
                       const DbRef<TsMeDGraph>& newGraph);
// Hands over the inputs: placeholders[i], a member of `graph`, stands for
// inputs[i]. Each placeholder leaves the member set (its connections stay for
// the caller to move; the caller erases it) and each input becomes an input
// node of the graph, paired with itself in the map. eFail for lists of
// different lengths, eNotInGraph when a placeholder is no member; nothing
// changes then.
int tsmeTransferInputNodes(TsMeDGraph& graph, DGrNodeInputResolveDb& resolver,
                           const TsMeDGrNodeTsMeDbRefArray& placeholders, const TsMeDGrNodeTsMeDbRefArray& inputs);
