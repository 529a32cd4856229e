/*
 * Presents a model spline to the sketch solver by reading the record again for each query.
 * DCM_type decides which answers matter: as a parametric curve the spline is evaluated through the
 * FwSketch helpers by record id, and as a line it is described by the base point and direction
 * that readGeometry fills.
 */
#include "sketch/TsFwConstrainedSpline.h"

#include "src/SplineSolverCurve.h"

#include <cmath>

FW_DEFINE_DATABASE(TsFwConstrainedSpline, TsFwConstrainedGeometry, "TSRNCONSSPLINE")

TsFwConstrainedSpline::TsFwConstrainedSpline(const DbRef<TsFwVirtualSpline>& spline)
    : TsFwConstrainedGeometry(DbRef<TsFwVirtualGeometry>(spline.id()))
{
    loadWorkingCopy();
}

int TsFwConstrainedSpline::DCM_type() const
{
    DbRef<TsFwVirtualSpline> s(refTsFwVirtualGeometry().id(), TsDb::kForRead);
    // A record that cannot be opened answers as a line too.
    const bool line = !s.isOpen() || s->treatAsPolyline() != 0;
    s.release();
    return line || !FwSketch::splineIsCurve(refTsFwVirtualGeometry().id()) ? DCM_LINE : DCM_PARAMETRIC;
}

int TsFwConstrainedSpline::DCM_parametricLimits(double& start, double& end) const
{
    return FwSketch::splineLimits(refTsFwVirtualGeometry().id(), start, end);
}

void TsFwConstrainedSpline::DCM_evaluate(double t, double pt[2], double d1[2], double d2[2]) const
{
    FwSketch::splineEvaluate(refTsFwVirtualGeometry().id(), t, pt, d1, d2);
}

bool TsFwConstrainedSpline::readGeometry(double work[6]) const
{
    DbRef<TsFwVirtualSpline> s(refTsFwVirtualGeometry().id(), TsDb::kForRead);
    if (!s.isOpen())
        return false;
    const TsGePoint3d a = s->startPoint(), b = s->endPoint();
    // Ends (0, 0) and (3, 4) give a length of 5 and the direction (0.6, 0.8).
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    work[0] = a.x;
    work[1] = a.y;
    // A closed spline (or one without a curve) points along x.
    work[2] = len > 1e-12 ? (b.x - a.x) / len : 1.0;
    work[3] = len > 1e-12 ? (b.y - a.y) / len : 0.0;
    return true;
}

curve* TsFwConstrainedSpline::pMakeAcisCurve() const
{
    DbRef<TsFwVirtualSpline> s(refTsFwVirtualGeometry().id(), TsDb::kForRead);
    return s.isOpen() ? s->pMakeAcisCurve() : nullptr;
}

int TsFwConstrainedSpline::commitUpdate(const TsGeMatrix3d&, const TsGeMatrix3d&)
{
    loadWorkingCopy();
    // The group's write-back takes 1 as written.
    return 1;
}
