/*
 * Compares the placement with the box spanned by the two points, using its smallest x and y
 * distances to them. For points (0,0) and (10,4), a placement at (12,7) has dx 2 and dy 3 and
 * gives horizontal, (14,6) has dx 4 and dy 2 and gives vertical, and (5,2) inside the box gives
 * aligned. Equal distances go to horizontal.
 */
#include "sketch/commands/FwLinearDimOrientation.h"

#include <algorithm>
#include <cmath>

namespace {
bool strictlyBetween(double v, double a, double b) { return v > std::min(a, b) && v < std::max(a, b); }
bool outside(double v, double a, double b) { return v < std::min(a, b) || v > std::max(a, b); }
} // namespace

FwLinearDimOrientation chooseLinearDimensionOrientation(const TsGePoint3d& p1, const TsGePoint3d& p2,
                                                        const TsGePoint3d& d)
{
    const double dy = std::min(std::fabs(d.y - p1.y), std::fabs(d.y - p2.y));
    const double dx = std::min(std::fabs(d.x - p1.x), std::fabs(d.x - p2.x));
    if (outside(d.y, p1.y, p2.y) && (strictlyBetween(d.x, p1.x, p2.x) || dx <= dy))
        return FwLinearDimOrientation::kHorizontal;
    if (outside(d.x, p1.x, p2.x) && (strictlyBetween(d.y, p1.y, p2.y) || dx > dy))
        return FwLinearDimOrientation::kVertical;
    return FwLinearDimOrientation::kAligned;
}
