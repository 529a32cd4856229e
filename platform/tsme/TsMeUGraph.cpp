/*
 * Holds a set of members and searches them for cycles and paths. Both searches first turn the
 * members into an index-based adjacency through the caller's neighbour function, then walk it
 * depth first with an explicit stack, so a long chain does not deepen the call stack. Results are
 * newly allocated lists appended to the caller's array, which the caller must delete. If the
 * neighbour function fails, its status is returned before any list is appended.
 */
#include "TsMeUGraph.h"

#include "TsMeStatus.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

TSRX_DXF_DEFINE_MEMBERS(TsMeUGraph, TsMeObject, 25, 0, 0, "TSMEUGRAPH", "TsMe");

TsMeUGraph::TsMeUGraph() = default;
TsMeUGraph::~TsMeUGraph() = default;

int TsMeUGraph::addGraphNode(const TsDbObjectId& node)
{
    if (node.isNull())
        return TsMe::eWrongObject;
    // A duplicate is refused with eFail, before the graph is marked for writing.
    if (mNodes.contains(node))
        return TsMe::eFail;
    assertWriteEnabled();
    mNodes.add(node);
    return TsMe::eOk;
}

int TsMeUGraph::deleteGraphNode(const TsDbObjectId& node)
{
    if (!mNodes.contains(node))
        return TsMe::eNotInGraph;
    assertWriteEnabled();
    mNodes.remove(node);
    return TsMe::eOk;
}

namespace {

// The members by index, with the mutual edges between them.
struct Adjacency {
    // A node's index is its position in the member set; next[i] holds the indices of the
    // neighbours of ids[i].
    std::vector<TsDbObjectId> ids;
    std::vector<std::vector<int>> next;
};

// Works in two passes. The first collects what each member lists, leaving out non-members, the
// member itself and repeats. The second keeps an edge only if both ends listed it: if A lists B
// and C, but only B lists A, the single edge is A to B.
int buildAdjacency(const DbRefTsMeValSet<TsDbObject>& members, TsMeUGrAdjacentFcn adjacent, Adjacency& out)
{
    if (adjacent == nullptr)
        return TsMe::eWrongObject;
    std::unordered_map<TsDbObjectId, int> index;
    for (int i = 0; i < members.length(); ++i) {
        index.emplace(members[i].id(), i);
        out.ids.push_back(members[i].id());
    }
    std::vector<std::vector<int>> listed(out.ids.size());
    for (std::size_t i = 0; i < out.ids.size(); ++i) {
        TsMeUGrNodeTsMeDbRefArray nodes;
        const int status = adjacent(DbRef<TsMeUGrNode>(out.ids[i]), nodes);
        if (status != TsMe::eOk)
            return status;
        for (int k = 0; k < nodes.length(); ++k) {
            auto it = index.find(nodes[k].id());
            if (it != index.end() && it->second != static_cast<int>(i) &&
                std::find(listed[i].begin(), listed[i].end(), it->second) == listed[i].end())
                listed[i].push_back(it->second);
        }
    }
    out.next.assign(out.ids.size(), {});
    for (std::size_t i = 0; i < listed.size(); ++i)
        for (int j : listed[i])
            if (std::find(listed[j].begin(), listed[j].end(), static_cast<int>(i)) != listed[j].end())
                out.next[i].push_back(j);
    return TsMe::eOk;
}

TsMeUGrNodeTsMeDbRefArray* nodeList(const Adjacency& graph, const std::vector<int>& indices)
{
    auto* list = new TsMeUGrNodeTsMeDbRefArray;
    list->reserve(static_cast<int>(indices.size()));
    for (int i : indices)
        list->append(graph.ids[i]);
    return list;
}

} // namespace

// Starts a walk at each member not yet seen, so separate components are covered. In a triangle 0,
// 1, 2 the walk goes 0, 1, 2 and then meets 0 still on the stack. Following the parents from 2
// gives 2, 1, then 0 is added, and the reversal yields 0, 1, 2. When 0 later looks at 2, that node
// is done, so the loop is not reported twice.
int TsMeUGraph::findCycles(TsMeUGrAdjacentFcn adjacent, TsMeUGrNodeTsMeDbRefArrayTsMePtrArray& cycles) const
{
    Adjacency graph;
    const int status = buildAdjacency(mNodes, adjacent, graph);
    if (status != TsMe::eOk)
        return status;
    const int n = static_cast<int>(graph.ids.size());
    enum : char { kUnseen, kOnStack, kDone };
    std::vector<char> state(n, kUnseen);
    std::vector<int> parent(n, -1);
    // Iterative walk: (node, next neighbour to look at).
    std::vector<std::pair<int, std::size_t>> stack;
    for (int root = 0; root < n; ++root) {
        if (state[root] != kUnseen)
            continue;
        state[root] = kOnStack;
        stack.emplace_back(root, 0);
        while (!stack.empty()) {
            // These are references into the stack, so they must not be used after the emplace_back
            // below, which may move its storage.
            auto& [u, k] = stack.back();
            if (k == graph.next[u].size()) {
                state[u] = kDone;
                stack.pop_back();
                continue;
            }
            const int w = graph.next[u][k++];
            // The edge just walked shows up again from its far end; without this test every edge
            // would count as a two-node cycle.
            if (w == parent[u])
                continue;
            if (state[w] == kUnseen) {
                state[w] = kOnStack;
                parent[w] = u;
                stack.emplace_back(w, 0);
            } else if (state[w] == kOnStack) {
                // A back edge to an ancestor closes the loop along the walk.
                std::vector<int> loop;
                for (int v = u; v != w; v = parent[v])
                    loop.push_back(v);
                loop.push_back(w);
                std::reverse(loop.begin(), loop.end());
                cycles.push_back(nodeList(graph, loop));
            }
            // A finished node's edge back to u was taken from its own side.
        }
    }
    return TsMe::eOk;
}

int TsMeUGraph::findAllPaths(TsMeUGrAdjacentFcn adjacent, const DbRef<TsMeUGrNode>& from,
                             const DbRef<TsMeUGrNode>& to, TsMeUGrNodeTsMeDbRefArrayTsMePtrArray& paths) const
{
    // These indices also fit the adjacency built below, because it copies the members in set
    // order.
    const int start = mNodes.lookup(from.id());
    const int goal = mNodes.lookup(to.id());
    if (start < 0 || goal < 0)
        return TsMe::eNotInGraph;
    Adjacency graph;
    const int status = buildAdjacency(mNodes, adjacent, graph);
    if (status != TsMe::eOk)
        return status;
    // A node's path to itself is one list holding that node alone.
    if (start == goal) {
        paths.push_back(nodeList(graph, {start}));
        return TsMe::eOk;
    }
    // Marks only the nodes of the current path and is cleared on backing out, so a node can appear
    // in several paths. In a square 0, 1, 2, 3, going from 0 to 2 gives 0, 1, 2 and 0, 3, 2. The
    // number of paths can grow exponentially in a dense graph.
    std::vector<char> onPath(graph.ids.size(), 0);
    std::vector<int> path{start};
    std::vector<std::size_t> nextIndex{0};
    onPath[start] = 1;
    while (!path.empty()) {
        const int u = path.back();
        // A reference into nextIndex, so it is advanced before the push_back below can move the
        // storage.
        std::size_t& k = nextIndex.back();
        if (k == graph.next[u].size()) {
            onPath[u] = 0;
            path.pop_back();
            nextIndex.pop_back();
            continue;
        }
        const int w = graph.next[u][k++];
        if (onPath[w])
            continue;
        // The goal is added just long enough to copy the path and is not walked from, so no path
        // passes through it.
        if (w == goal) {
            path.push_back(w);
            paths.push_back(nodeList(graph, path));
            path.pop_back();
            continue;
        }
        onPath[w] = 1;
        path.push_back(w);
        nextIndex.push_back(0);
    }
    return TsMe::eOk;
}

Tsrn::ErrorStatus TsMeUGraph::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsMeObject::dwgOutFields(filer);
    return es != Tsrn::eOk ? es : dwgOutRefSet(filer, mNodes);
}

Tsrn::ErrorStatus TsMeUGraph::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsMeObject::dwgInFields(filer);
    return es != Tsrn::eOk ? es : dwgInRefSet(filer, mNodes);
}
