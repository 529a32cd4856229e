#pragma once
// The engine's directed graph: a set of nodes (TsMeDGrNode) and the closures
// and orders over their connections. Node connections live in the nodes; the
// graph keeps which nodes belong to it, and every walk stays inside that set.
// Walk rules (see platform/tsme/README.md): plain connections are always
// followed, typed ones when the edge filter says so; orders put every node
// after its inputs; among nodes ready at the same time the selection function
// picks; a cycle leaves its nodes unsorted at the end and answers eCycle.
#include <tsme/DGrIdIndex.h>
#include <tsme/DGrNodeResolveDb.h>
#include <tsme/TsMeDGrEdgeNode.h>
#include <tsme/TsMeDGrNode.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class TsMeDGraph : public TsMeObject {
    TSRX_DECLARE_MEMBERS(TsMeDGraph);

    TsMeDGraph();
    ~TsMeDGraph() override;

    // Membership. addGraphNode answers eFail for a node already in the graph.
    int addGraphNode(const DbRef<TsMeDGrNode>& node);
    // Removes the node from the set; flag nonzero also disconnects it from all
    // its neighbours. eNotInGraph when it is not a node of this graph.
    int deleteGraphNode(const DbRef<TsMeDGrNode>& node, int flag = 0);
    const TsMeDGrNodeTsMeDbRefSet& getGraphNodes() const { return mNodes; }
    int getGraphNodes(TsMeDGrNodeTsMeDbRefArray& out) const;
    int nbrGraphNodes() const { return mNodes.length(); }
    bool isGraphNode(const TsDbObjectId& id) const { return mNodes.contains(id); }
    // The nodes whose flag word has a bit of `mask`, in membership order. The
    // first call scans every node; later ones look only at the nodes found
    // then, until a node somewhere raises such a bit or membership changes.
    void nodesWithFlags(std::uint32_t mask, TsMeDGrNodeTsMeDbRefArray& out) const;
    // Input nodes: nodes of another graph that this graph reads (a sub-model
    // reads nodes of its model). They are marked, not members.
    int addInputNode(const DbRef<TsMeDGrNode>& node);
    bool isInputNode(const DbRef<TsMeDGrNode>& node) const { return mInputs.contains(node.id()); }

    // Every node of the graph in dependency order.
    int findAffectedNodes(TsMeDGrNodeTsMeDbRefArray* out, TsMeDGrSelectFcn select, TsMeDGrEdgeFilter filter) const;
    // The seeds and every node that depends on one of them, in dependency order.
    int findAffectedNodes(const TsMeDGrNodeTsMeDbRefArray& from, TsMeDGrNodeTsMeDbRefArray* out,
                          TsMeDGrSelectFcn select, TsMeDGrEdgeFilter filter) const;
    // The seeds and every node they depend on, in dependency order.
    int findAncestralNodes(const TsMeDGrNodeTsMeDbRefArray& from, TsMeDGrNodeTsMeDbRefArray* out,
                           TsMeDGrSelectFcn select, TsMeDGrEdgeFilter filter) const;
    // The given nodes ordered by their dependencies, also through nodes that
    // are not in the list; `out` may be `in`.
    int topologicallySortNodes(const TsMeDGrNodeTsMeDbRefArray& in, TsMeDGrNodeTsMeDbRefArray* out,
                               TsMeDGrSelectFcn select, TsMeDGrEdgeFilter filter) const;
    // The nodes reached from `start` without passing an `end` node (end nodes
    // reached are included), in dependency order.
    int getSubGraphNodes(TsMeDGrSelectFcn select, TsMeDGrEdgeFilter filter, const TsMeDGrNodeTsMeDbRefArray& start,
                         const TsMeDGrNodeTsMeDbRefArray& end, TsMeDGrNodeTsMeDbRefArray* out) const;
    // True when `to` depends on `from` (a walk along successors reaches it);
    // a node counts as reaching itself.
    bool pathExists(const DbRef<TsMeDGrNode>& from, const DbRef<TsMeDGrNode>& to, TsMeDGrEdgeFilter filter) const;

    // Replicates `nodes` of this graph into `target` (which must be open for
    // write): each node's replicateNode, then the connections among them, a
    // typed one with a replica of its edge; an input outside the set stays the
    // input. The resolver gets the pairs.
    int replicateNodes(const TsMeDGrNodeTsMeDbRefArray& nodes, DGrNodeResolveDb& resolver, TsMeDGraph* target) const;

    // Checks the node set and every node's connections and looks for cycles;
    // with fix, drops what is missing or of the wrong class and breaks cycles.
    int audit(TsMeAuditReport& report, bool fix);
    int doAudit(TsMeAuditReport& report, bool fix) override { return audit(report, fix); }
    // One line per node, "[index] <node data>"; index -1 prints every node, any
    // other only that one. Null `out` sends the text to the host's print.
    void print(std::string* out, int index, int level) const;

    static std::size_t rFIFOSelectNode(std::span<const TsDbObjectId> ready);
    // Follow every typed connection / none (plain ones are always followed).
    static int bIncludeEdgeNodes(const DbRef<TsMeDGrEdgeNode>& edge);
    static int bExcludeEdgeNodes(const DbRef<TsMeDGrEdgeNode>& edge);

    // The member set is left out of the state the graph files for undo: undo keeps each
    // change of it instead, so that a step costs the same however many nodes there are.
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    void applyListChange(const TsDbListChange& change) override;

protected:
    // A derived graph numbers the lists it records changes of from here.
    static constexpr int kFirstDerivedList = 1;

private:
    static constexpr int kMemberList = 0;
    // Takes a member out of the set, recording the change for undo.
    void removeMember(const TsDbObjectId& id);
    // Keeps what is derived from the member set up to date after `id` joined it.
    void memberAdded(const TsDbObjectId& id);
    // The connections among the members by member position (membership order),
    // copied from the nodes so that a walk reads a few flat arrays instead of
    // every node object. After nodes join or connections change, the next walk
    // copies again only the members concerned (the changed nodes and their
    // neighbours) into a few separate lists; the whole copy is made again once
    // those grow large, after a member leaves, or when the changes are too many
    // to follow. Connections to non-members and to the node itself are left
    // out: no walk follows them.
    struct Adjacency {
        struct Arc {
            int to;
            TsDbObjectId edge;
        };
        struct Patch {
            std::vector<Arc> succs, preds;
        };
        bool valid = false;
        std::uint64_t changes = 0;
        std::vector<TsDbObjectId> ids;
        std::vector<std::uint32_t> succAt, predAt; // member k's arcs: [at[k], at[k + 1])
        std::vector<Arc> succs, preds;
        std::vector<int> patched; // per member: its copy in `patches`, or -1 for the flat arrays
        std::vector<Patch> patches;
        std::span<const Arc> arcs(std::size_t k, bool forward) const
        {
            if (const int p = patched[k]; p >= 0)
                return forward ? patches[std::size_t(p)].succs : patches[std::size_t(p)].preds;
            const std::vector<std::uint32_t>& at = forward ? succAt : predAt;
            const std::vector<Arc>& all = forward ? succs : preds;
            return {all.data() + at[k], all.data() + at[k + 1]};
        }
    };
    // Copies the member's connections from its node.
    void copyArcs(std::size_t k, bool forward, std::vector<Adjacency::Arc>& out) const;
    // Brings a valid copy up to date with the members that joined and the
    // connection changes since it was made; false when it had better be made again.
    bool patchAdjacency() const;
    // Per member position, the node's place in the walk under way (-1: not
    // in it). Walks hand it back cleared; a walk nested inside another (from a
    // filter or selection function) takes its own.
    class WalkMarks;

    const Adjacency& adjacency() const;
    int memberPosition(const TsDbObjectId& id) const;
    void membershipChanged();
    // Member positions reached from the seeds, seeds first (forward: along
    // successors; else along predecessors); `stop` nodes are not passed. Each
    // found node's mark is its place in the answer.
    std::vector<int> reach(const TsMeDGrNodeTsMeDbRefArray& seeds, bool forward, TsMeDGrEdgeFilter filter,
                           std::vector<int>& mark, const DGrIdIndex* stop = nullptr) const;
    // Orders the marked members `found` so that each comes after its inputs
    // among them; nodes on or behind a cycle go last, in their given order,
    // and answer eCycle.
    int sortFound(const std::vector<int>& found, const std::vector<int>& mark, TsMeDGrSelectFcn select,
                  TsMeDGrEdgeFilter filter, std::vector<TsDbObjectId>& out, std::size_t* placedCount = nullptr) const;
    // Every member in dependency order.
    int sortAll(TsMeDGrSelectFcn select, TsMeDGrEdgeFilter filter, std::vector<TsDbObjectId>& out,
                std::size_t* placedCount = nullptr) const;
    // The nodes reached from `from`, in dependency order.
    int sortedReach(const TsMeDGrNodeTsMeDbRefArray& from, bool forward, TsMeDGrSelectFcn select,
                    TsMeDGrEdgeFilter filter, std::vector<TsDbObjectId>& sorted,
                    const DGrIdIndex* stop = nullptr) const;
    int sortedClosure(const TsMeDGrNodeTsMeDbRefArray& from, bool forward, TsMeDGrNodeTsMeDbRefArray* out,
                      TsMeDGrSelectFcn select, TsMeDGrEdgeFilter filter) const;
    std::vector<TsDbObjectId> cycleCore(const std::vector<TsDbObjectId>& unsorted) const;

    TsMeDGrNodeTsMeDbRefSet mNodes;
    TsMeDGrNodeTsMeDbRefSet mInputs;
    // What nodesWithFlags last found (never filed, not undone: a change of
    // membership drops it).
    struct FlaggedNodes {
        bool valid = false;
        std::uint32_t mask = 0;
        std::uint64_t raises = 0;
        std::vector<TsDbObjectId> ids;
    };
    mutable FlaggedNodes mFlagged;
    mutable DGrIdIndex mMemberIndex;
    mutable bool mMemberIndexValid = false;
    mutable Adjacency mAdjacency;
    mutable std::vector<int> mMarks;
    mutable bool mMarksInUse = false;
};
