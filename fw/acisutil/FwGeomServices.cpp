#include "acisutil/FwGeomServices.h"

#include <gkr/tolerances.h>
#include <tsdb/entities/TsDbSpline.h>
#include <tsge/TsGeKnotVector.h>
#include <tsge/TsGeNurbCurve3d.h>

namespace FwAcisUtil {

bool makeSplineFromNurbs(const TsGeNurbCurve3d& nurbs, TsDbSpline*& spline)
{
    int degree = 0;
    bool rational = false, periodic = false;
    TsGeKnotVector knots(1e-9);
    std::vector<TsGePoint3d> points;
    std::vector<double> weights;
    nurbs.getDefinitionData(degree, rational, periodic, knots, points, weights);
    if (spline)
        spline->setNurbsData(degree, rational, false, periodic, points, knots.asArray(), weights, 0.0, 0.0);
    else
        spline = new TsDbSpline(degree, rational, false, periodic, points, knots.asArray(), weights, 0.0, 0.0);
    return true;
}

bool is_collinear(std::vector<TsGePoint3d> points)
{
    // The spline path's rule: at most two points, or every further point on the
    // line through the first two. Two distinct points are collinear as well.
    if (points.size() <= 2)
        return true;
    const TsGeVector3d d = points[1] - points[0];
    if (d.length() <= resabs)
        return false;
    const TsGeVector3d unit = d.normal();
    for (std::size_t i = 2; i < points.size(); ++i)
        if (unit.crossProduct(points[i] - points[0]).length() > resabs)
            return false;
    return true;
}

} // namespace FwAcisUtil
