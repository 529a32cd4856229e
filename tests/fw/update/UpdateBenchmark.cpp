// Not a timed test: run with --gtest_also_run_disabled_tests to print how the
// update of a long chain splits between the nodes' computes and the engine.
#include "UpdateTestSupport.h"

#include "history/FwCurrentHistoryMgr.h"
#include "history/TsFwHistoryMgr.h"

#include <gkr/api.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>
#include <cstdio>

TEST(UpdateBenchmark, DISABLED_ChainOfAThousandNodes)
{
    UpdateFixture f;
    constexpr int kNodes = 1000;
    std::vector<TsDbObjectId> chain;
    std::vector<BODY*> bodies;
    for (int i = 0; i < kNodes; ++i) {
        chain.push_back(f.addBlock("n"));
        BODY* b = nullptr;
        ASSERT_TRUE(api_make_cuboid(1, 1, 1, b).ok());
        bodies.push_back(b);
        f.withNode(chain.back(), [&](TsFwDepNode* n) { static_cast<BlockNode*>(n)->own = b; });
        if (i > 0)
            ASSERT_EQ(f.connect(chain[i], chain[i - 1]), Fw::eOk);
    }
    f.settle();
    // The command that made the chain would have settled its kernel changes.
    FwHistory::currentHistoryMgr().clearCurrentDelta();
    // Each edit is timed several times and the median run is printed: one run on a busy
    // machine says more about the machine than about the update.
    constexpr int kRuns = 5;
    for (const auto& [label, seed] : {std::pair{"root", chain.front()}, std::pair{"leaf", chain.back()}}) {
        std::vector<std::pair<double, double>> runs; // (total, nodes' compute)
        for (int run = 0; run < kRuns; ++run) {
            f.withMgr([&](TsFwDepMgr* m) { ASSERT_EQ(m->dirtyDepNode(DbRef__TsFwDepNode(seed)), Fw::eOk); });
            BlockNode::secondsInCompute = 0;
            const auto start = std::chrono::steady_clock::now();
            ASSERT_EQ(f.update(nullptr, 0), Fw::eOk);
            runs.emplace_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                              BlockNode::secondsInCompute);
            EXPECT_EQ(f.state(), FwModelState::Stable);
        }
        std::sort(runs.begin(), runs.end());
        const auto [total, compute] = runs[kRuns / 2];
        const double overhead = total - compute;
        std::printf("edit at the %s (median of %d): update %.3f ms, nodes' compute %.3f ms, engine overhead %.1f%%\n",
                    label, kRuns, 1000 * total, 1000 * compute, total > 0 ? 100.0 * overhead / total : 0.0);
    }
    for (BODY* b : bodies)
        api_del_entity(b);
}
