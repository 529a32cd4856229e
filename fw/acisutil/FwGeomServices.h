#pragma once
// Small geometry services shared by the modelling subsystems.
#include <tsge/TsGePoint3d.h>

#include <vector>

class TsDbSpline;
class TsGeNurbCurve3d;

namespace FwAcisUtil {

// A host spline with the curve's definition: the given spline's data is
// replaced when the pointer is set, else a new spline is made (the caller owns
// it). Closed is always false; periodic as the curve has it. Always true.
bool makeSplineFromNurbs(const TsGeNurbCurve3d& nurbs, TsDbSpline*& spline);

// True when every point lies on the line through the first two; fewer than
// three points are collinear (two coincident points included).
bool is_collinear(std::vector<TsGePoint3d> points);

} // namespace FwAcisUtil
