/*
 * Restates a dimension's angle relative to the UCS x axis, measured clockwise in the dimension's
 * own plane.
 */
#include "sketch/commands/FwSketchDimEntities.h"

#include "sketch/TsFwVirtualContainer.h"

#include <tsdb/ResBufList.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double kTwoPi = 2 * std::numbers::pi;

double intoFullTurn(double a)
{
    // Corrects by one turn at most; exactly 2 pi stays.
    if (a < 0)
        a += kTwoPi;
    else if (a > kTwoPi)
        a -= kTwoPi;
    return a;
}
} // namespace

double clockwiseAngle(const TsGeVector3d& u, const TsGeVector3d& v)
{
    const double c = std::clamp(v.dotProduct(u), -1.0, 1.0);
    const double t = std::acos(c);
    // For u = (1,0,0) and v = (0,1,0) the cross product's z is -1, so pi/2 becomes 3 pi/2.
    return v.crossProduct(u).z < 0 ? kTwoPi - t : t;
}

void alignDimToUCS(const TsGeMatrix3d& ucs, ResBufList& dimension)
{
    const TsResBufItem* angleItem = dimension.find(50);
    const double a0 = angleItem != nullptr ? angleItem->asReal() : 0.0;
    const TsResBufItem* normalItem = dimension.find(210);
    const TsGePoint3d n = normalItem != nullptr ? normalItem->asPoint() : TsGePoint3d(0, 0, 1);
    TsGeVector3d x(ucs(0, 0), ucs(1, 0), ucs(2, 0));
    // The inverse takes the world direction into the dimension's plane coordinates.
    x.transformBy(fwNormalToMatrix3d(TsGeVector3d(n.x, n.y, n.z), 0).inverse());
    const double e = clockwiseAngle(TsGeVector3d(1, 0, 0), x);
    dimension.setItem(51, e);
    // With a0 at 30 and e at 270 degrees, -240 wraps to 120.
    dimension.setItem(50, intoFullTurn(a0 - e));
    dimension.updateItem();
}
