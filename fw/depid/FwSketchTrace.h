#pragma once
// What the reference ids of sketches share: the sketch plane given by the
// model-to-sketch placement, and the line a model plane standing across it
// leaves on it.
#include <gkr/geometry.h>

namespace FwDepId {

// The sketch plane's normal in model space.
vector sketchNormal(const transf& sketch);
// A plane standing perpendicular to the sketch plane (within resnor); false
// for no surface or any other kind.
bool isPlanePerpendicularToSketch(const surface* s, const transf& sketch);
// Where such a plane meets the sketch plane.
straight sketchTraceOfPlane(const transf& sketch, const plane& p);

} // namespace FwDepId
