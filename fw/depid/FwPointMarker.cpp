/*
 * Draws three strokes through a point by converting their ends from world to user coordinates and
 * handing the display one linked vector list. The list goes out only after the point, the view
 * height and every end have passed their checks, so an early failure draws nothing.
 */
#include "FwPointMarker.h"

#include <tsrn/TsEdDisplay.h>
#include <tsrn/TsEdUcs.h>
#include <tsrn/TsRnSysVars.h>

#include <cmath>

namespace FwDepId {

bool drawPointMarker(const TsGePoint3d& point)
{
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
        return false;
    resbuf size{};
    if (tsedGetVar("VIEWSIZE", &size) != TSRT_NORM || size.restype != TSRT_REAL || !std::isfinite(size.resval.rreal))
        return false;
    // A VIEWSIZE of 50 gives an arm of 5, so each stroke is 10 long in total.
    const double arm = size.resval.rreal * 0.1;
    resbuf world{}, user{};
    world.restype = user.restype = TSRT_SHORT;
    world.resval.rint = 0;
    user.resval.rint = 1;
    // Per axis: colour, then the two ends in user coordinates.
    resbuf list[9]{};
    for (int axis = 0; axis < 3; ++axis) {
        resbuf* colour = &list[3 * axis];
        colour->restype = TSRT_SHORT;
        colour->resval.rint = 256;
        for (int end = 0; end < 2; ++end) {
            double p[3] = {point.x, point.y, point.z};
            p[axis] += end == 0 ? -arm : arm;
            resbuf* at = &list[3 * axis + 1 + end];
            at->restype = TSRT_3DPOINT;
            if (tsedTrans(p, &world, &user, 0, at->resval.rpoint) != TSRT_NORM)
                return false;
        }
    }
    // The last buffer keeps its null rbnext from the value initialisation, which ends the list.
    for (int i = 0; i < 8; ++i)
        list[i].rbnext = &list[i + 1];
    return tsedGrVecs(list, nullptr) == TSRT_NORM;
}

} // namespace FwDepId
