/*
 * Draws a path feature as a polyline through its sample points. Drawing goes through points(),
 * which asks the path once and reuses the answer until the sampling flag is reset.
 */
#include "feature/path3d/TsFwPath3dDisplay.h"

#include "feature/path3d/TsFwPath3dFeat.h"

#include <tsdb/entities/TsGiWorldDraw.h>
#include <tsdb/entities/TsGiWorldGeometry.h>

FW_DEFINE_DATABASE(TsFwPath3dDisplay, TsFwFeatureDisplay, "FWPATH3DDISPLAY");

const std::vector<TsGePoint3d>& TsFwPath3dDisplay::points() const
{
    if (!mSampled) {
        mPoints.clear();
        DbRef<TsFwPath3dFeat> path(feature().id(), TsDb::kForRead);
        if (path.isOpen() && path->getPtsOnPath(mPoints, kDeviation) != Fw::eOk)
            mPoints.clear();
        // A failed sampling counts as done, so it is not repeated at each draw; a path that could
        // not be opened is tried again.
        mSampled = path.isOpen();
    }
    return mPoints;
}

void TsFwPath3dDisplay::list() const
{
    TsFwFeatureDisplay::list();
    DbRef<TsFwPath3dFeat> path(feature().id(), TsDb::kForRead);
    if (path.isOpen())
        path->list();
}

bool TsFwPath3dDisplay::worldDraw(TsGiWorldDraw* wd) const
{
    if (feature().isNull() || visibility() != TsDb::kVisible)
        return true;
    const std::vector<TsGePoint3d>& pts = points();
    if (pts.size() >= 2)
        wd->geometry().polyline(static_cast<int>(pts.size()), pts.data());
    return true;
}
