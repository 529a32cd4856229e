// Linked into every kernel test program.
#include <gtest/gtest.h>

#include <gkr/bulletin.h>

namespace {
// Deleted entities stay allocated while the kernel's current delta state keeps the boards
// that deleted them: the suite drops them at its end so that a leak check sees only leaks.
class KernelHistoryCleanup : public ::testing::Environment {
public:
    void TearDown() override { clear_current_delta_state(); }
};
const auto* g_cleanup = ::testing::AddGlobalTestEnvironment(new KernelHistoryCleanup);
}  // namespace
