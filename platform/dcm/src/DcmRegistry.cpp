#include "DcmRegistry.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace
{

bool complete(const DCM_callbacks& t)
{
    return t.g_identify && t.point_point && t.line_point && t.line_direction && t.circle_center &&
           t.circle_radius && t.ellipse_center && t.ellipse_direction && t.ellipse_major_radius &&
           t.ellipse_minor_radius && t.parametric_limits && t.parametric_period && t.parametric_evaluator &&
           t.transform && t.set_radius && t.set_major_radius && t.set_minor_radius && t.dimension_type &&
           t.dimension_value && t.directed_distance;
}

// The solver asks for the table on every curve evaluation, so reading it takes
// no lock. Registered tables are kept for the life of the process: one that is
// being replaced may still be in use by a running evaluation.
std::atomic<const DCM_callbacks*> gCurrent{nullptr};
std::mutex gMutex;
std::vector<std::unique_ptr<DCM_callbacks>> gTables;

} // namespace

void DCM_register_callbacks(const DCM_callbacks* table)
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (table && complete(*table)) {
        gTables.push_back(std::make_unique<DCM_callbacks>(*table));
        gCurrent.store(gTables.back().get(), std::memory_order_release);
    } else {
        gCurrent.store(nullptr, std::memory_order_release);
    }
}

namespace dcm
{

const DCM_callbacks* registeredCallbacks() { return gCurrent.load(std::memory_order_acquire); }

} // namespace dcm
