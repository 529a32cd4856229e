/*
 * Keeps the ordered member set of a graph and answers walks, sorts and audits over it. Walks run
 * on mAdjacency, a copy of the members' connections by member position, which adjacency() patches
 * or rebuilds when the nodes' change counter has moved. A query goes from its seeds through reach,
 * which numbers the members it finds, to sortFound, which puts inputs before dependents.
 * Membership must change through addGraphNode, removeMember or applyListChange, because these also
 * keep the index, the copy and the flagged list in step.
 */
#include "TsMeDGraph.h"

#include "TsMeDGrLinks.h"
#include "TsMeDGraphReplicate.h"
#include "TsMeStatus.h"
#include "TsMeWriteAccess.h"

#include <tsdb/TsDbListChange.h>
#include <tsdb/TsDbDatabaseImpl.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <deque>
#include <unordered_map>
#include <unordered_set>

TSRX_DXF_DEFINE_MEMBERS(TsMeDGraph, TsMeObject, 25, 0, 0, "TSMEDGRAPH", "TsMe");

namespace {

bool follow(TsMeDGrEdgeFilter filter, const TsDbObjectId& edge)
{
    if (edge.isNull() || filter == nullptr)
        return true;
    return filter(DbRef<TsMeDGrEdgeNode>(edge)) != 0;
}

void toArray(const std::vector<TsDbObjectId>& ids, TsMeDGrNodeTsMeDbRefArray* out)
{
    // A null `out` is allowed: the caller then wants only the status, for instance whether there
    // is a cycle.
    if (out == nullptr)
        return;
    out->removeAll();
    out->reserve(static_cast<int>(ids.size()));
    for (const TsDbObjectId& id : ids)
        out->append(id);
}

} // namespace

TsMeDGraph::TsMeDGraph() = default;
TsMeDGraph::~TsMeDGraph() = default;

int TsMeDGraph::addGraphNode(const DbRef<TsMeDGrNode>& node)
{
    if (node.isNull(1) || tsmePeekNode(node.id()) == nullptr)
        return TsMe::eWrongObject;
    if (mNodes.contains(node.id()))
        return TsMe::eFail;
    assertWriteEnabled(false);
    // Records the opposite step: undoing an add is a removal. It is taken before the add, while
    // length() is still the position the new member will get. The members are left out of undo
    // filing (see dwgOutFields), so this record is what undo has to go by.
    recordListChange({TsDbListChange::kRemove, kMemberList, std::size_t(mNodes.length()), node.id(), {}}, true);
    mNodes.add(node.id());
    memberAdded(node.id());
    return TsMe::eOk;
}

int TsMeDGraph::deleteGraphNode(const DbRef<TsMeDGrNode>& node, int flag)
{
    if (!mNodes.contains(node.id()))
        return TsMe::eNotInGraph;
    removeMember(node.id());
    // With flag 0 the node leaves the graph but keeps its connections. Walks of this graph pass
    // over them, because copyArcs takes members only.
    if (flag != 0) {
        TsMeWriteAccess access(node.id());
        if (auto* n = TsMeDGrNode::cast(access.object()))
            n->disconnectNode();
    }
    return TsMe::eOk;
}

int TsMeDGraph::getGraphNodes(TsMeDGrNodeTsMeDbRefArray& out) const
{
    out.removeAll();
    for (int i = 0; i < mNodes.length(); ++i)
        out.append(mNodes[i]);
    return TsMe::eOk;
}

void TsMeDGraph::nodesWithFlags(std::uint32_t mask, TsMeDGrNodeTsMeDbRefArray& out) const
{
    out.removeAll();
    const auto flagged = [&](const TsDbObjectId& id) {
        const TsMeDGrNode* n = tsmePeekNode(id);
        return n != nullptr && n->isFlagBitOn(mask);
    };
    // The stored list holds while the mask is the same and no watched bit went on in any node.
    // Removing a member clears `valid`, and memberAdded puts a joining node in by itself.
    if (!mFlagged.valid || mFlagged.mask != mask || mFlagged.raises != TsMeDGrNode::watchedRaises()) {
        // Watch first, so that a bit raised from now on drops what is found.
        TsMeDGrNode::watchFlags(mask);
        mFlagged = FlaggedNodes{true, mask, TsMeDGrNode::watchedRaises(), {}};
        for (int i = 0; i < mNodes.length(); ++i)
            if (flagged(mNodes[i].id()))
                mFlagged.ids.push_back(mNodes[i].id());
    } else {
        // Bits only went off since: keep the nodes that still carry one.
        std::erase_if(mFlagged.ids, [&](const TsDbObjectId& id) { return !flagged(id); });
    }
    for (const TsDbObjectId& id : mFlagged.ids)
        out.append(id);
}

int TsMeDGraph::addInputNode(const DbRef<TsMeDGrNode>& node)
{
    if (node.isNull())
        return TsMe::eWrongObject;
    assertWriteEnabled();
    mInputs.add(node.id());
    return TsMe::eOk;
}

// The ready nodes are passed in the order they became ready, so index 0 takes the one that has
// waited longest.
std::size_t TsMeDGraph::rFIFOSelectNode(std::span<const TsDbObjectId>) { return 0; }
int TsMeDGraph::bIncludeEdgeNodes(const DbRef<TsMeDGrEdgeNode>&) { return 1; }
int TsMeDGraph::bExcludeEdgeNodes(const DbRef<TsMeDGrEdgeNode>&) { return 0; }

// Lends a walk one int for each member, all -1 at the start. The first walk uses the graph's own
// array; a walk begun while that one is still running, say from inside a filter, gets a local
// array so that it does not overwrite the outer marks.
class TsMeDGraph::WalkMarks {
public:
    explicit WalkMarks(const TsMeDGraph& graph) : mGraph(graph), mOwn(!graph.mMarksInUse)
    {
        // adjacency() comes first because it may take in new members, and the marks must cover all
        // positions it can name.
        const std::size_t n = graph.adjacency().ids.size();
        if (mOwn) {
            graph.mMarksInUse = true;
            // resize fills only the entries it adds. The older ones are already -1, because each
            // walk clears its marks through release.
            graph.mMarks.resize(n, -1);
        } else {
            mLocal.assign(n, -1);
        }
    }
    ~WalkMarks()
    {
        if (mOwn)
            mGraph.mMarksInUse = false;
    }
    WalkMarks(const WalkMarks&) = delete;
    WalkMarks& operator=(const WalkMarks&) = delete;

    std::vector<int>& marks() { return mOwn ? mGraph.mMarks : mLocal; }
    // Clears the marks of the walked members, so the next walk finds them clear.
    void release(const std::vector<int>& found)
    {
        // Clears only what was found, so a walk that meets 5 of 100000 members resets 5 entries.
        std::vector<int>& m = marks();
        for (int k : found)
            m[static_cast<std::size_t>(k)] = -1;
    }

private:
    const TsMeDGraph& mGraph;
    bool mOwn;
    std::vector<int> mLocal;
};

void TsMeDGraph::copyArcs(std::size_t k, bool forward, std::vector<Adjacency::Arc>& out) const
{
    const TsMeDGrNode* node = tsmePeekNode(mAdjacency.ids[k]);
    if (node == nullptr)
        return;
    for (const TsMeDGrConnection& c : forward ? node->successorConnections() : node->predecessorConnections()) {
        // A node that is no member has no position and its connection is left out, as is a
        // connection of a node to itself. The arcs therefore stay inside the graph.
        const int to = memberPosition(c.node);
        if (to >= 0 && static_cast<std::size_t>(to) != k)
            out.push_back({to, c.edge});
    }
}

bool TsMeDGraph::patchAdjacency() const
{
    Adjacency& adj = mAdjacency;
    std::vector<TsDbObjectId> changed;
    // Refused when the log of recent changes no longer reaches back to the state of this copy;
    // adjacency() then builds a new one.
    if (!TsMeDGrNode::connectionChangesSince(adj.changes, changed))
        return false;
    // Members whose connections are copied again: those that joined, the changed
    // ones, and the members next to either, before and after the change (a
    // connection changes the lists of both its ends).
    std::vector<std::size_t> concerned;
    // Two marks are needed. `seen` says the member is listed for copying, `expanded` that its
    // neighbours were taken too. A member first met as a neighbour may turn out to be changed
    // itself and must then still be expanded.
    std::vector<bool> seen(static_cast<std::size_t>(mNodes.length()), false);
    std::vector<bool> expanded(static_cast<std::size_t>(mNodes.length()), false);
    const auto concern = [&](int k) {
        if (k >= 0 && !seen[static_cast<std::size_t>(k)]) {
            seen[static_cast<std::size_t>(k)] = true;
            concerned.push_back(static_cast<std::size_t>(k));
        }
    };
    const auto withNeighbours = [&](int k) {
        if (k < 0 || expanded[static_cast<std::size_t>(k)])
            return;
        expanded[static_cast<std::size_t>(k)] = true;
        concern(k);
        // The old arcs name neighbours that a removed connection no longer shows. Members that
        // joined since have no old arcs, only the live connections read below.
        if (static_cast<std::size_t>(k) < adj.ids.size())
            for (bool forward : {true, false})
                for (const Adjacency::Arc& arc : adj.arcs(static_cast<std::size_t>(k), forward))
                    concern(arc.to);
        if (const TsMeDGrNode* node = tsmePeekNode(mNodes[k].id()))
            for (const auto* list : {&node->successorConnections(), &node->predecessorConnections()})
                for (const TsMeDGrConnection& c : *list)
                    concern(memberPosition(c.node));
    };
    // Members past the end of the copy are those that joined since. A removal clears `valid`, so
    // the positions before that are unchanged.
    for (int k = static_cast<int>(adj.ids.size()); k < mNodes.length(); ++k)
        withNeighbours(k);
    for (const TsDbObjectId& id : changed)
        withNeighbours(memberPosition(id));
    // With 1000 members the limit below is 1000 / 4 + 64 = 314. A member that already has a patch
    // and is concerned again counts in both terms, so the sum is an upper bound.
    const std::size_t n = static_cast<std::size_t>(mNodes.length());
    // Beyond this the separate lists cost more than a new copy.
    if (adj.patches.size() + concerned.size() > n / 4 + 64)
        return false;
    // -1 means that a member's arcs still lie in the common arrays. A joined member has no row
    // there, but it was expanded above and so gets a patch in the next loop.
    while (adj.ids.size() < n) {
        adj.ids.push_back(mNodes[static_cast<int>(adj.ids.size())].id());
        adj.patched.push_back(-1);
    }
    for (std::size_t k : concerned) {
        if (adj.patched[k] < 0) {
            adj.patched[k] = static_cast<int>(adj.patches.size());
            adj.patches.emplace_back();
        }
        // Taken after emplace_back, which may move the patches. A member patched before reuses its
        // slot.
        Adjacency::Patch& patch = adj.patches[static_cast<std::size_t>(adj.patched[k])];
        patch.succs.clear();
        patch.preds.clear();
        copyArcs(k, true, patch.succs);
        copyArcs(k, false, patch.preds);
    }
    return true;
}

const TsMeDGraph::Adjacency& TsMeDGraph::adjacency() const
{
    Adjacency& adj = mAdjacency;
    const std::size_t n = static_cast<std::size_t>(mNodes.length());
    // The size is compared too, because joining the graph changes no connection and so does not
    // move the counter.
    if (adj.valid && adj.changes == TsMeDGrNode::connectionChanges() && adj.ids.size() == n)
        return adj;
    // Without `valid` the positions may have shifted, so patching is not tried and the whole copy
    // is built again.
    if (!adj.valid || !patchAdjacency()) {
        adj.ids.clear();
        adj.ids.reserve(n);
        for (int i = 0; i < mNodes.length(); ++i)
            adj.ids.push_back(mNodes[i].id());
        adj.patched.assign(n, -1);
        adj.patches.clear();
        // One flat list of arcs with the start of each member's run: members with 2, 0 and 3 arcs
        // give at = 0, 2, 2, 5, and those of k lie from at[k] up to at[k + 1].
        const auto fill = [&](bool forward, std::vector<std::uint32_t>& at, std::vector<Adjacency::Arc>& arcs) {
            at.assign(n + 1, 0);
            arcs.clear();
            for (std::size_t k = 0; k < n; ++k) {
                at[k] = static_cast<std::uint32_t>(arcs.size());
                copyArcs(k, forward, arcs);
            }
            at[n] = static_cast<std::uint32_t>(arcs.size());
        };
        fill(true, adj.succAt, adj.succs);
        fill(false, adj.predAt, adj.preds);
    }
    // Taken after the copy: reading a node that was still on file counts as a change.
    adj.changes = TsMeDGrNode::connectionChanges();
    adj.valid = true;
    // Left alone while a walk holds the marks. At other times all entries are -1, so cutting or
    // extending the array loses nothing.
    if (mMarks.size() != n && !mMarksInUse)
        mMarks.resize(n, -1);
    // The reference leads into the shared copy, which a later call may rewrite in place.
    return adj;
}

// Kahn's sort limited to the found members: a node is placed once its inputs among them are.
// `mark` gives each position its place in `found`, or -1. For A->B, A->C and B->C the pending
// counts are 0, 1, 2; placing A makes them 0 and 1, placing B frees C, and the order is A, B, C.
// Results are appended to `out`.
int TsMeDGraph::sortFound(const std::vector<int>& found, const std::vector<int>& mark, TsMeDGrSelectFcn select,
                          TsMeDGrEdgeFilter filter, std::vector<TsDbObjectId>& out, std::size_t* placedCount) const
{
    if (select == nullptr)
        select = &rFIFOSelectNode;
    const Adjacency& adj = adjacency();
    // Inputs among the found nodes not yet placed, by place in `found`; -1 once placed.
    std::vector<int> pending(found.size(), 0);
    for (std::size_t k = 0; k < found.size(); ++k) {
        const std::size_t at = static_cast<std::size_t>(found[k]);
        int count = 0;
        for (const Adjacency::Arc& arc : adj.arcs(at, false)) {
            // Inputs outside the found set are not waited for; nobody would place them.
            if (mark[static_cast<std::size_t>(arc.to)] >= 0 && follow(filter, arc.edge))
                ++count;
        }
        pending[k] = count;
    }
    // The ready nodes, and beside each its place in `found`.
    std::vector<TsDbObjectId> ready;
    std::vector<std::size_t> readyAt;
    std::size_t head = 0;
    for (std::size_t k = 0; k < found.size(); ++k)
        if (pending[k] == 0) {
            ready.push_back(adj.ids[static_cast<std::size_t>(found[k])]);
            readyAt.push_back(k);
        }
    const std::size_t before = out.size();
    out.reserve(before + found.size());
    while (head < ready.size()) {
        // Only the waiting part of `ready`, from `head` on, is shown to the selection. An answer
        // beyond it counts as 0.
        std::size_t pick = select(std::span<const TsDbObjectId>(ready.data() + head, ready.size() - head));
        if (pick >= ready.size() - head)
            pick = 0;
        const TsDbObjectId id = ready[head + pick];
        const std::size_t at = readyAt[head + pick];
        // Taking the first just moves `head`, so the default order needs no erase. Any other pick
        // is erased, which keeps the rest in the order they became ready.
        if (pick == 0) {
            ++head;
        } else {
            ready.erase(ready.begin() + static_cast<std::ptrdiff_t>(head + pick));
            readyAt.erase(readyAt.begin() + static_cast<std::ptrdiff_t>(head + pick));
        }
        out.push_back(id);
        pending[at] = -1;
        const std::size_t member = static_cast<std::size_t>(found[at]);
        for (const Adjacency::Arc& arc : adj.arcs(member, true)) {
            const int next = mark[static_cast<std::size_t>(arc.to)];
            // The filter is asked a second time and has to answer as it did when the inputs were
            // counted, or a count would not come down to zero. An input reached twice was counted
            // twice and is taken off twice.
            if (next < 0 || pending[static_cast<std::size_t>(next)] <= 0 || !follow(filter, arc.edge))
                continue;
            if (--pending[static_cast<std::size_t>(next)] == 0) {
                ready.push_back(adj.ids[static_cast<std::size_t>(arc.to)]);
                readyAt.push_back(static_cast<std::size_t>(next));
            }
        }
    }
    // Tells the caller where the sorted part ends, so that the nodes held back by a cycle can be
    // told apart in `out`.
    if (placedCount != nullptr)
        *placedCount = out.size() - before;
    if (out.size() - before == found.size())
        return TsMe::eOk;
    // Nodes on or behind a cycle never became ready: they go last, in their
    // given order, so that nothing is lost.
    for (std::size_t k = 0; k < found.size(); ++k)
        if (pending[k] > 0)
            out.push_back(adj.ids[static_cast<std::size_t>(found[k])]);
    return TsMe::eCycle;
}

int TsMeDGraph::sortAll(TsMeDGrSelectFcn select, TsMeDGrEdgeFilter filter, std::vector<TsDbObjectId>& out,
                        std::size_t* placedCount) const
{
    const std::size_t n = adjacency().ids.size();
    std::vector<int> all(n);
    for (std::size_t k = 0; k < n; ++k)
        all[k] = static_cast<int>(k);
    // All members are found and each has its own position as its place, so one list serves as both
    // `found` and `mark`.
    return sortFound(all, all, select, filter, out, placedCount);
}

std::vector<int> TsMeDGraph::reach(const TsMeDGrNodeTsMeDbRefArray& seeds, bool forward, TsMeDGrEdgeFilter filter,
                                   std::vector<int>& mark, const DGrIdIndex* stop) const
{
    const Adjacency& adj = adjacency();
    std::vector<int> found;
    const auto add = [&](int k) {
        int& m = mark[static_cast<std::size_t>(k)];
        if (m < 0) {
            m = static_cast<int>(found.size());
            found.push_back(k);
        }
    };
    for (int i = 0; i < seeds.length(); ++i) {
        // Seeds that are not members are passed over, and a seed given twice is added once.
        const int k = memberPosition(seeds[i].id());
        if (k >= 0)
            add(k);
    }
    // `found` is also the queue of a breadth-first walk. It grows during the loop, so it is gone
    // through by index.
    for (std::size_t f = 0; f < found.size(); ++f) {
        const std::size_t k = static_cast<std::size_t>(found[f]);
        // A stop node is part of the result but nothing is followed beyond it, even when it is
        // itself a seed.
        if (stop != nullptr && stop->contains(adj.ids[k]))
            continue;
        for (const Adjacency::Arc& arc : adj.arcs(k, forward))
            if (mark[static_cast<std::size_t>(arc.to)] < 0 && follow(filter, arc.edge))
                add(arc.to);
    }
    return found;
}

int TsMeDGraph::memberPosition(const TsDbObjectId& id) const
{
    // Built at the first lookup after the membership changed, so a row of removals pays for one
    // rebuild and not for one each.
    if (!mMemberIndexValid) {
        mMemberIndex = DGrIdIndex(static_cast<std::size_t>(mNodes.length()));
        for (int i = 0; i < mNodes.length(); ++i)
            mMemberIndex.insert(mNodes[i].id(), i);
        mMemberIndexValid = true;
    }
    return mMemberIndex.find(id);
}

void TsMeDGraph::removeMember(const TsDbObjectId& id)
{
    const int at = mNodes.lookup(id);
    if (at < 0)
        return;
    assertWriteEnabled(false);
    // The opposite step again, with the old position, so that undo puts the member back where it
    // stood. It must be recorded before the removal.
    recordListChange({TsDbListChange::kInsert, kMemberList, std::size_t(at), id, {}}, true);
    mNodes.remove(id);
    // Members behind `at` move up by one, which makes everything stored by position stale.
    membershipChanged();
}

void TsMeDGraph::memberAdded(const TsDbObjectId& id)
{
    // A member joins at the end: the index and the flagged nodes take it in place,
    // and the next walk copies its connections.
    if (mMemberIndexValid)
        mMemberIndex.insert(id, mNodes.length() - 1);
    // A bit raised before the node joined does not move the raise counter now, so the stored list
    // would miss the node without this test.
    if (mFlagged.valid) {
        const TsMeDGrNode* n = tsmePeekNode(id);
        if (n != nullptr && n->isFlagBitOn(mFlagged.mask))
            mFlagged.ids.push_back(id);
    }
}

void TsMeDGraph::applyListChange(const TsDbListChange& change)
{
    if (change.list != kMemberList)
        return;
    if (change.kind == TsDbListChange::kInsert) {
        // The index is capped at the length: a record for position 7 in a set of 5 inserts at the
        // end. The stored lists are dropped only if the set really took the member.
        if (mNodes.insertAt(static_cast<int>(std::min<std::size_t>(change.index, std::size_t(mNodes.length()))),
                            change.member))
            membershipChanged();
    } else if (mNodes.remove(change.member)) {
        membershipChanged();
    }
}

void TsMeDGraph::membershipChanged()
{
    mMemberIndexValid = false;
    mAdjacency.valid = false;
    mFlagged.valid = false;
}

int TsMeDGraph::findAffectedNodes(TsMeDGrNodeTsMeDbRefArray* out, TsMeDGrSelectFcn select,
                                  TsMeDGrEdgeFilter filter) const
{
    std::vector<TsDbObjectId> sorted;
    int st = sortAll(select, filter, sorted);
    toArray(sorted, out);
    return st;
}

int TsMeDGraph::sortedReach(const TsMeDGrNodeTsMeDbRefArray& from, bool forward, TsMeDGrSelectFcn select,
                            TsMeDGrEdgeFilter filter, std::vector<TsDbObjectId>& sorted, const DGrIdIndex* stop) const
{
    // One set of marks serves both steps: reach writes the places that sortFound reads, so they
    // are released only after the sort.
    WalkMarks marks(*this);
    const std::vector<int> found = reach(from, forward, filter, marks.marks(), stop);
    const int st = sortFound(found, marks.marks(), select, filter, sorted);
    marks.release(found);
    return st;
}

int TsMeDGraph::sortedClosure(const TsMeDGrNodeTsMeDbRefArray& from, bool forward, TsMeDGrNodeTsMeDbRefArray* out,
                              TsMeDGrSelectFcn select, TsMeDGrEdgeFilter filter) const
{
    std::vector<TsDbObjectId> sorted;
    int st = sortedReach(from, forward, select, filter, sorted);
    toArray(sorted, out);
    return st;
}

int TsMeDGraph::findAffectedNodes(const TsMeDGrNodeTsMeDbRefArray& from, TsMeDGrNodeTsMeDbRefArray* out,
                                  TsMeDGrSelectFcn select, TsMeDGrEdgeFilter filter) const
{
    // Follows successors. The members of `from` are part of the result.
    return sortedClosure(from, true, out, select, filter);
}

int TsMeDGraph::findAncestralNodes(const TsMeDGrNodeTsMeDbRefArray& from, TsMeDGrNodeTsMeDbRefArray* out,
                                   TsMeDGrSelectFcn select, TsMeDGrEdgeFilter filter) const
{
    // Follows predecessors, but the result still has inputs before dependents, since sortFound
    // orders by the connections and not by the direction of the walk.
    return sortedClosure(from, false, out, select, filter);
}

int TsMeDGraph::topologicallySortNodes(const TsMeDGrNodeTsMeDbRefArray& in, TsMeDGrNodeTsMeDbRefArray* out,
                                       TsMeDGrSelectFcn select, TsMeDGrEdgeFilter filter) const
{
    DGrIdIndex wanted(static_cast<std::size_t>(in.length()));
    for (int i = 0; i < in.length(); ++i)
        wanted.insert(in[i].id(), i);
    std::vector<TsDbObjectId> sorted;
    // Sorts all that can be reached, not just the listed nodes. With A -> X -> B and only A and B
    // listed, it is X that puts A before B; X is then left out of the result.
    int st = sortedReach(in, true, select, filter, sorted);
    // Each listed node once, where the order puts it; listed nodes that are
    // not in the graph keep their place at the end.
    std::vector<char> placed(static_cast<std::size_t>(in.length()), 0);
    std::vector<TsDbObjectId> result;
    result.reserve(static_cast<std::size_t>(in.length()));
    const auto take = [&](const TsDbObjectId& id) {
        const int at = wanted.find(id);
        if (at >= 0 && placed[static_cast<std::size_t>(at)] == 0) {
            placed[static_cast<std::size_t>(at)] = 1;
            result.push_back(id);
        }
    };
    for (const TsDbObjectId& id : sorted)
        take(id);
    // The second pass adds what the sort did not place, which are the nodes outside the graph, in
    // the order given.
    for (int i = 0; i < in.length(); ++i)
        take(in[i].id());
    toArray(result, out);
    return st;
}

int TsMeDGraph::getSubGraphNodes(TsMeDGrSelectFcn select, TsMeDGrEdgeFilter filter,
                                 const TsMeDGrNodeTsMeDbRefArray& start, const TsMeDGrNodeTsMeDbRefArray& end,
                                 TsMeDGrNodeTsMeDbRefArray* out) const
{
    DGrIdIndex stop(static_cast<std::size_t>(end.length()));
    for (int i = 0; i < end.length(); ++i)
        stop.insert(end[i].id(), i);
    std::vector<TsDbObjectId> sorted;
    // Nodes in `end` appear in the result when reached, but what lies behind them does so only by
    // another way round.
    int st = sortedReach(start, true, select, filter, sorted, &stop);
    toArray(sorted, out);
    return st;
}

bool TsMeDGraph::pathExists(const DbRef<TsMeDGrNode>& from, const DbRef<TsMeDGrNode>& to,
                            TsMeDGrEdgeFilter filter) const
{
    if (from.isNull() || to.isNull())
        return false;
    // A node reaches itself without any connection, so the filter is not asked.
    if (from.id() == to.id())
        return true;
    // Walks the nodes' live connections and not the stored copy, so a path may also lead through
    // nodes that are not members. `seen` keeps a cycle from running forever.
    DGrIdIndex seen;
    seen.insert(from.id(), 0);
    std::vector<TsDbObjectId> stack{from.id()};
    while (!stack.empty()) {
        const TsMeDGrNode* n = tsmePeekNode(stack.back());
        stack.pop_back();
        if (n == nullptr)
            continue;
        for (const TsMeDGrConnection& c : n->successorConnections()) {
            if (!follow(filter, c.edge))
                continue;
            if (c.node == to.id())
                return true;
            if (seen.insert(c.node, 0))
                stack.push_back(c.node);
        }
    }
    return false;
}

int TsMeDGraph::replicateNodes(const TsMeDGrNodeTsMeDbRefArray& nodes, DGrNodeResolveDb& resolver,
                               TsMeDGraph* target) const
{
    return tsmeReplicateNodes(*this, nodes, resolver, target, nullptr);
}

int tsmeReplicateGraph(const TsMeDGraph& source, TsMeDGrSelectFcn select, TsMeDGrEdgeFilter walkFilter, TsMeDGrEdgeFilter edgeFilter,
                       const TsMeDGrNodeTsMeDbRefArray& start, const TsMeDGrNodeTsMeDbRefArray& stop,
                       DGrNodeResolveDb& resolver, const DbRef<TsMeDGraph>& newGraph)
{
    std::unordered_set<TsDbObjectId> stopped;
    for (int i = 0; i < stop.length(); ++i)
        stopped.insert(stop[i].id());
    TsMeDGrNodeTsMeDbRefArray chosen;
    std::unordered_set<TsDbObjectId> taken;
    for (int i = 0; i < start.length(); ++i) {
        const TsDbObjectId& id = start[i].id();
        // One start node outside the graph refuses the whole call before anything has been copied.
        if (id.isNull() || !source.isGraphNode(id))
            return TsMe::eNotInGraph;
        if (stopped.count(id) == 0 && taken.insert(id).second)
            chosen.append(start[i]);
    }
    TsMeDGrNodeTsMeDbRefArray ordered;
    // Ordered by the walk filter, so inputs come before their dependents. A cycle ends the call
    // here, with no copies made and the target not yet opened.
    int st = source.topologicallySortNodes(chosen, &ordered, select, walkFilter);
    if (st != TsMe::eOk)
        return st;
    TsMeWriteAccess access(newGraph.id());
    auto* target = TsMeDGraph::cast(access.object());
    if (target == nullptr)
        return TsMe::eWrongObject;
    return tsmeReplicateNodes(source, ordered, resolver, target, edgeFilter);
}

int TsMeDGraph::audit(TsMeAuditReport& report, bool fix)
{
    int found = 0;
    // Gathered first and removed afterwards, because a removal during the loop would shift the
    // positions it counts on.
    std::vector<TsDbObjectId> bad;
    for (int i = 0; i < mNodes.length(); ++i) {
        const TsDbObjectId& id = mNodes[i].id();
        const char* what = nullptr;
        if (id.isNull() || tsdbObjectOf(id) == nullptr)
            what = "is missing";
        else if (id.isErased())
            what = "is erased";
        else if (tsmePeekNode(id) == nullptr)
            what = "is not a graph node";
        if (what != nullptr) {
            report.report("graph " + getDbHandle().toString() + ": node " + id.handle().toString() + " " + what);
            bad.push_back(id);
        }
    }
    found += static_cast<int>(bad.size());
    if (fix && !bad.empty()) {
        for (const TsDbObjectId& id : bad)
            removeMember(id);
        report.fixed += static_cast<int>(bad.size());
    }
    for (int i = 0; i < mNodes.length(); ++i) {
        const TsDbObjectId id = mNodes[i].id();
        if (tsmePeekNode(id) == nullptr)
            continue;
        if (!fix) {
            // Without `fix` the connections are only read, so the node is not opened for write and
            // the cast changes nothing.
            found += const_cast<TsMeDGrNode*>(tsmePeekNode(id))->auditConnections(report, false);
            continue;
        }
        TsMeWriteAccess access(id);
        if (auto* n = TsMeDGrNode::cast(access.object()))
            found += n->auditConnections(report, true);
    }
    // Cycles: report each node left unsorted; with fix, cut the inputs of one
    // such node that are themselves unsorted, until the graph sorts.
    for (int round = 0; round <= mNodes.length(); ++round) {
        // Each round sorts afresh after the last cut. One cut may leave other cycles standing, and
        // the number of rounds is bounded by the number of members plus one.
        std::vector<TsDbObjectId> sorted;
        std::size_t placedCount = 0;
        if (sortAll(nullptr, nullptr, sorted, &placedCount) != TsMe::eCycle)
            break;
        // The sort puts the nodes it could not place behind placedCount. cycleCore then drops
        // those that merely depend on a cycle, so they are neither reported nor cut.
        std::vector<TsDbObjectId> left = cycleCore(
            std::vector<TsDbObjectId>(sorted.begin() + static_cast<std::ptrdiff_t>(placedCount), sorted.end()));
        if (left.empty())
            break;
        // Reported and counted in the first round only; later rounds would find the remaining
        // nodes again.
        if (round == 0) {
            for (const TsDbObjectId& id : left)
                report.report("graph " + getDbHandle().toString() + ": node " + id.handle().toString() +
                              " lies on a cycle");
            found += static_cast<int>(left.size());
        }
        if (!fix)
            break;
        // Cut one input connection of the first node that closes the cycle.
        std::unordered_set<TsDbObjectId> core(left.begin(), left.end());
        TsMeWriteAccess access(left.front());
        auto* n = TsMeDGrNode::cast(access.object());
        if (n == nullptr)
            break;
        TsDbObjectId cut;
        // Only an input that is itself in the core is cut, so inputs that have nothing to do with
        // the cycle stay connected.
        for (const TsMeDGrConnection& c : n->predecessorConnections())
            if (core.count(c.node) != 0) {
                cut = c.node;
                break;
            }
        if (cut.isNull() || n->disconnectDirectPredecessor(DbRef<TsMeDGrNode>(cut)) != TsMe::eOk)
            break;
        report.fixed += 1;
    }
    return found;
}

std::vector<TsDbObjectId> TsMeDGraph::cycleCore(const std::vector<TsDbObjectId>& unsorted) const
{
    // Peel off the unsorted nodes that no unsorted node depends on: what stays
    // lies on a cycle (the rest only depends on one).
    std::unordered_map<TsDbObjectId, int> dependents;
    for (const TsDbObjectId& id : unsorted)
        dependents.emplace(id, 0);
    // Counts, for each unsorted node, the connections by which other unsorted nodes depend on it.
    // With A and B depending on each other and C on B, the counts are A 1, B 2, C 0.
    for (const TsDbObjectId& id : unsorted)
        if (const TsMeDGrNode* n = tsmePeekNode(id))
            for (const TsMeDGrConnection& c : n->predecessorConnections())
                if (c.node != id && dependents.count(c.node) != 0)
                    ++dependents[c.node];
    std::vector<TsDbObjectId> peel;
    for (const TsDbObjectId& id : unsorted)
        if (dependents[id] == 0)
            peel.push_back(id);
    for (std::size_t k = 0; k < peel.size(); ++k) {
        // -1 marks a peeled node. In the example C goes first and B falls to 1; A and B keep each
        // other above zero and form the core.
        dependents[peel[k]] = -1;
        if (const TsMeDGrNode* n = tsmePeekNode(peel[k]))
            for (const TsMeDGrConnection& c : n->predecessorConnections()) {
                auto it = dependents.find(c.node);
                if (it != dependents.end() && it->second > 0 && --it->second == 0)
                    peel.push_back(c.node);
            }
    }
    std::vector<TsDbObjectId> core;
    for (const TsDbObjectId& id : unsorted)
        if (dependents[id] > 0)
            core.push_back(id);
    return core;
}

void TsMeDGraph::print(std::string* out, int index, int) const
{
    std::string text;
    for (int i = 0; i < mNodes.length(); ++i) {
        // A negative index prints all members, any other just the member at that position.
        if (index >= 0 && i != index)
            continue;
        text += "[" + std::to_string(i) + "] ";
        if (const TsMeDGrNode* n = tsmePeekNode(mNodes[i].id()))
            n->printNodeSpecificData(text);
        else
            text += "(missing node)";
        text += "\n";
    }
    if (out != nullptr)
        *out += text;
    else
        tsutPrintf("%s", text.c_str());
}

Tsrn::ErrorStatus TsMeDGraph::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsMeObject::dwgOutFields(filer);
    // Members are not part of undo filing: their changes are recorded one by one through
    // recordListChange. The input set has no such record and is written for every filer.
    if (es == Tsrn::eOk && filer->filerType() != TsDb::kUndoFiler)
        es = dwgOutRefSet(filer, mNodes);
    return es != Tsrn::eOk ? es : dwgOutRefSet(filer, mInputs);
}

Tsrn::ErrorStatus TsMeDGraph::dwgInFields(TsDbDwgFiler* filer)
{
    // Members that did not survive (missing objects) drop out; audit reports
    // the ones that are there but wrong.
    Tsrn::ErrorStatus es = TsMeObject::dwgInFields(filer);
    // The same condition as in dwgOutFields, or an undo read would take the input set for the
    // members.
    if (es == Tsrn::eOk && filer->filerType() != TsDb::kUndoFiler) {
        // Cleared before the read, so that one that fails partway does not leave lists made for
        // the old members in use.
        membershipChanged();
        es = dwgInRefSet(filer, mNodes);
    }
    return es != Tsrn::eOk ? es : dwgInRefSet(filer, mInputs);
}
