/*
 * Relates a model plane to a sketch plane using only the sketch's placement.
 */
#include "FwSketchTrace.h"

#include <cmath>

namespace FwDepId {

vector sketchNormal(const transf& sketch) { return vector(0, 0, 1) * sketch; }

bool isPlanePerpendicularToSketch(const surface* s, const transf& sketch)
{
    if (s == nullptr || s->type() != plane_type)
        return false;
    return std::fabs(static_cast<const plane*>(s)->normal % normalise(sketchNormal(sketch))) < resnor;
}

straight sketchTraceOfPlane(const transf& sketch, const plane& p)
{
    // Dropping z in sketch coordinates keeps the point on the plane only because that plane stands
    // perpendicular to the sketch.
    position local = p.root_point * sketch.inverse();
    local = position(local.x(), local.y(), 0);
    return straight(local * sketch, normalise(p.normal * sketchNormal(sketch)), 1.0);
}

} // namespace FwDepId
