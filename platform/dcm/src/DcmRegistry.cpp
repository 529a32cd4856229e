#include "DcmRegistry.h"

#include <mutex>

namespace
{

std::mutex gMutex;
DCM_callbacks gTable{};
bool gRegistered = false;

bool complete(const DCM_callbacks& t)
{
    return t.g_identify && t.point_point && t.line_point && t.line_direction && t.circle_center &&
           t.circle_radius && t.ellipse_center && t.ellipse_direction && t.ellipse_major_radius &&
           t.ellipse_minor_radius && t.parametric_limits && t.parametric_period && t.parametric_evaluator &&
           t.transform && t.set_radius && t.set_major_radius && t.set_minor_radius && t.dimension_type &&
           t.dimension_value && t.directed_distance;
}

} // namespace

void DCM_register_callbacks(const DCM_callbacks* table)
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (table) {
        gTable = *table;
        gRegistered = true;
    } else {
        gTable = DCM_callbacks{};
        gRegistered = false;
    }
}

namespace dcm
{

const DCM_callbacks* registeredCallbacks()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return gRegistered && complete(gTable) ? &gTable : nullptr;
}

} // namespace dcm
