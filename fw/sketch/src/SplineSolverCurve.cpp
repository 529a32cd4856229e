/*
 * Opens the spline record for reading within each call and reduces its answers to plain numbers,
 * dropping z. Failures are not reported as errors but show as zeros.
 */
#include "SplineSolverCurve.h"

#include "sketch/TsFwVirtualSpline.h"

#include <cmath>

namespace FwSketch {

int splineLimits(const TsDbObjectId& record, double& start, double& end)
{
    start = end = 0.0;
    DbRef<TsFwVirtualSpline> s(record, TsDb::kForRead);
    if (!s.isOpen())
        return 0;
    const double a = s->startParam(), b = s->endParam();
    // The outputs are set only after both ends prove finite, so a caller never sees half a range.
    if (!std::isfinite(a) || !std::isfinite(b))
        return 0;
    start = a;
    end = b;
    return s->isBounded() ? 0 : 1;
}

bool splineIsCurve(const TsDbObjectId& record)
{
    double a = 0.0, b = 0.0;
    splineLimits(record, a, b);
    // Each failure in splineLimits leaves 0 and 0, which fails this test too.
    return b > a;
}

void splineEvaluate(const TsDbObjectId& record, double t, double pt[2], double d1[2], double d2[2])
{
    // Zeroed first, so the early return below leaves defined values.
    for (double* out : {pt, d1, d2})
        if (out != nullptr)
            out[0] = out[1] = 0.0;
    DbRef<TsFwVirtualSpline> s(record, TsDb::kForRead);
    if (!s.isOpen() || !std::isfinite(t))
        return;
    if (pt != nullptr) {
        const TsGePoint3d p = s->pointAtParam(t);
        pt[0] = p.x, pt[1] = p.y;
    }
    if (d1 != nullptr) {
        const TsGeVector3d v = s->firstDeriv(t);
        d1[0] = v.x, d1[1] = v.y;
    }
    if (d2 != nullptr) {
        const TsGeVector3d v = s->secondDeriv(t);
        d2[0] = v.x, d2[1] = v.y;
    }
}

} // namespace FwSketch
