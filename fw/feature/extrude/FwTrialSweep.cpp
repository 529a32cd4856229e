/*
 * Looks for a depth that a face can be swept by, trying the asked depth first and then bisecting
 * down from it. The trials run on copies of the face's body and delete what they made, so the face
 * itself is left alone.
 */
#include "feature/extrude/FwTrialSweep.h"

#include <gkr/api.h>
#include <gkr/sweep.h>

namespace {
// Whether a copy of the face's body sweeps the depth along the direction.
bool sweeps(FACE* face, const unit_vector& dir, const sweep_options& options, double depth)
{
    ENTITY* copy = nullptr;
    if (!api_copy_entity(face->body(), copy).ok() || copy == nullptr)
        return false;
    ENTITY_LIST faces;
    api_get_faces(copy, faces);
    BODY* swept = nullptr;
    const bool ok = faces.count() > 0 && api_sweep_with_options(faces.first(), dir * depth, &options, swept).ok();
    api_del_entity(swept != nullptr ? static_cast<ENTITY*>(swept) : copy);
    return ok;
}
} // namespace

namespace FwTrialSweep {

Fw::Status sweepableDepth(FACE* face, const unit_vector& dir, const sweep_options& options, double& depth)
{
    if (sweeps(face, dir, options, depth))
        return Fw::eOk;
    double low = 0, high = depth;
    bool found = false;
    for (int i = 0; i < 10; ++i) {
        const double mid = (low + high) * 0.5;
        if (sweeps(face, dir, options, mid)) {
            // With 80 failing, 40 sweeping and 60 failing, 50 comes next; ten steps narrow the
            // bracket to 1/1024 of the start.
            low = depth = mid;
            found = true;
        } else {
            high = mid;
        }
    }
    return found ? Fw::eOk : Fw::Status(5001);
}

} // namespace FwTrialSweep
