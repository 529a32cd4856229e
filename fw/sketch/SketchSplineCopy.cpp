/*
 * Builds a free-standing sketch spline from a host spline, choosing between two ways of describing
 * the curve. Fit data wins when the source has it; otherwise the full NURBS definition is carried
 * over. Either way the properties are set last, once the copy exists.
 */
#include "sketch/SketchSplineCopy.h"

#include "sketch/TsFwSketchEntities.h"

#include <new>

int copySplineDefinition(const TsDbSpline* source, TsDbEntity** out)
{
    // With no place to put the answer nothing is built, so no copy is left without an owner.
    if (out == nullptr)
        return 0;
    *out = nullptr;
    if (source == nullptr)
        return 0;
    TsFwSpline* copy = nullptr;
    if (source->hasFitData()) {
        std::vector<TsGePoint3d> fit;
        int degree = 0;
        double tol = 0.0;
        bool tangents = false;
        TsGeVector3d t0, t1;
        if (source->getFitData(fit, degree, tol, tangents, t0, t1) != Tsrn::eOk)
            return 0;
        copy = new (std::nothrow) TsFwSpline(fit, t0, t1, 4, 0.0);
    } else {
        int degree = 0;
        bool rational = false, closed = false, periodic = false;
        std::vector<TsGePoint3d> cps;
        std::vector<double> knots, weights;
        double cpTol = 0.0, knotTol = 0.0;
        if (source->getNurbsData(degree, rational, closed, periodic, cps, knots, weights, cpTol, knotTol) != Tsrn::eOk)
            return 0;
        copy = new (std::nothrow) TsFwSpline(degree, rational, closed, periodic, cps, knots, weights, cpTol, knotTol);
    }
    if (copy == nullptr)
        return 0;
    copy->setPropertiesFrom(source, true);
    *out = copy;
    return 0;
}
