// Rates of the engine graph's two main walks on 100,000 nodes: the closure of
// one root and the full dependency order. Not a test: it prints a table.
#include <tsme/TsMeDGraph.h>

#include <tsdb/TsDbDatabase.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// The node count is also the expected result of both walks, which main checks at the end.
constexpr int kNodes = 100000;
constexpr int kRuns = 5;

// Chains of 100 nodes hanging off a root, each chain node also feeding a fan
// node every tenth step.
void build(TsDbDatabase& db, TsMeDGraph*& graph, std::vector<TsDbObjectId>& ids)
{
    graph = new TsMeDGraph;
    TsDbObjectId graphId;
    db.addTsDbObject(graphId, graph);
    for (int i = 0; i < kNodes; ++i) {
        auto* n = new TsMeDGrNode;
        TsDbObjectId id;
        db.addTsDbObject(id, n);
        if (i > 0) {
            // Nodes 1, 101 and 201 take node 0 as input, node 20 takes node 10 and node 25 takes
            // node 24. The input's index is always the smaller one, so its id is already in ids,
            // no cycle can arise and every node is reachable from node 0.
            const int input = (i % 100 == 1) ? 0 : (i % 10 == 0 ? i - 10 : i - 1);
            n->connectNode(DbRef<TsMeDGrNode>(ids[static_cast<std::size_t>(input)]));
        }
        n->close();
        graph->addGraphNode(DbRef<TsMeDGrNode>(id));
        ids.push_back(id);
    }
}

// Runs fn kRuns times and keeps the shortest time, the one least disturbed by other work on the
// machine. The start value is larger than any real run, so the first run replaces it.
template <class Fn>
double bestSeconds(Fn fn)
{
    double best = 1e30;
    for (int r = 0; r < kRuns; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        fn();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

} // namespace

int main()
{
    TsDbDatabase db;
    // Set before the build, so that making the nodes is not recorded for undo.
    db.setUndoRecording(false);
    TsMeDGraph* graph = nullptr;
    std::vector<TsDbObjectId> ids;
    build(db, graph, ids);
    std::size_t edges = 0;
    for (const TsDbObjectId& id : ids)
        edges += tsmePeekNode(id)->predecessorConnections().size();

    // Both cases and all their runs write to out; the final check counts on a call leaving just
    // its own result there.
    TsMeDGrNodeTsMeDbRefArray root, out;
    root.append(ids.front());
    int affected = 0, sorted = 0;
    const double tAffected = bestSeconds([&] {
        graph->findAffectedNodes(root, &out, &TsMeDGraph::rFIFOSelectNode, &TsMeDGraph::bIncludeEdgeNodes);
        affected = out.length();
    });
    const double tSort = bestSeconds([&] {
        graph->findAffectedNodes(&out, &TsMeDGraph::rFIFOSelectNode, &TsMeDGraph::bIncludeEdgeNodes);
        sorted = out.length();
    });
    std::printf("%8s | %-30s | %12s | %14s\n", "N", "case", "seconds", "nodes/second");
    std::printf("%8d | %-30s | %12.4f | %14.0f\n", affected, "findAffectedNodes from root", tAffected,
                affected / tAffected);
    std::printf("%8d | %-30s | %12.4f | %14.0f\n", sorted, "topological sort of all", tSort, sorted / tSort);
    std::printf("(%zu connections, best of %d runs)\n", edges, kRuns);
    graph->close();
    // A walk that misses nodes gives exit code 1, so a fast but incomplete result does not pass.
    return affected == kNodes && sorted == kNodes ? 0 : 1;
}
