/*
 * Gives the kinds of work plane a common way to be read, drawn and listed. A kind overrides
 * placedPlane; getPlane adds the array-instance move, and drawing and listing go through getPlane,
 * so they show the moved plane. The plane read from a file is kept apart, so that a sketch plane
 * can measure a move from there.
 */
#include "feature/work/TsFwDatumPlane.h"

#include "depid/FwArrayInstance.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "feature/work/TsFwDatumPlaneDisplay.h"

#include <gkr/geometry.h>
#include <tsdb/entities/TsGiWorldDraw.h>
#include <tsdb/entities/TsGiWorldGeometry.h>
#include <tsrn/TsUtil.h>

FW_DEFINE_RUNTIME(TsFwDatumPlane, TsFwDatumFeat)

namespace {
// Half the side of the square a work plane is drawn with.
constexpr double kSquareHalf = 10.0;
} // namespace

TsFwDatumPlane::TsFwDatumPlane(const DbRef__TsFwPart& part, int userCreated, int withDisplay)
    : TsFwDatumFeat(part, userCreated, true)
{
    // Only noted here: newDisplay needs the plane's object id, so the entity waits for the add to
    // a database.
    setDisplayWanted(withDisplay != 0);
}

bool TsFwDatumPlane::placedPlane(plane&) const { return false; }

void TsFwDatumPlane::keepLoadedPlane()
{
    plane p;
    // Without a placement, a plane kept earlier is dropped.
    mLoaded = placedPlane(p) ? std::make_shared<const plane>(p) : nullptr;
}

void TsFwDatumPlane::keepLoadedPlane(const plane& p) { mLoaded = std::make_shared<const plane>(p); }

bool TsFwDatumPlane::planeAsLoaded(plane& out) const
{
    if (mLoaded == nullptr)
        return false;
    out = *mLoaded;
    return true;
}

Fw::Status TsFwDatumPlane::setPlane(const plane&) { return Fw::eGenericError; }

bool TsFwDatumPlane::getPlane(plane& out) const
{
    if (!placedPlane(out))
        return false;
    if (isFlagBitOn(FwDepId::kMovedByArrayInstance)) {
        TsGeMatrix3d instance;
        FwDepId::copyArrayInstanceTransform(instance);
        const transf t = FwDepId::kernelTransf(instance);
        // The root point takes the whole transform, the normal as a vector no translation; it is
        // normalised again in case the transform scales. Only the caller's copy is moved.
        out = plane(out.root_point * t, normalise(vector(out.normal) * t));
    }
    return true;
}

TsFwFeatureDisplay* TsFwDatumPlane::newDisplay(int visible) const
{
    return new TsFwDatumPlaneDisplay(DbRef__TsFwFeature(objectId()), visible);
}

void TsFwDatumPlane::drawDisplay(TsGiWorldDraw* wd) const
{
    plane p;
    if (!getPlane(p))
        return;
    TsGeMatrix3d m;
    if (TsFwDatumOrientedPlane::transformOnPlane(p, nullptr, m) != Fw::eOk)
        return;
    // The first corner comes again as the fifth to close the square. Corner (1,-1) becomes
    // (10,-10,0) in the plane's frame, giving sides of 20, and m takes it to part coordinates.
    TsGePoint3d corners[5];
    const double c[5][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
    for (int i = 0; i < 5; ++i)
        corners[i] = m * TsGePoint3d(c[i][0] * kSquareHalf, c[i][1] * kSquareHalf, 0);
    wd->geometry().polyline(5, corners);
}

void TsFwDatumPlane::list() const
{
    TsFwDatumFeat::list();
    plane p;
    if (!getPlane(p)) {
        tsutPrintf("\nNot placed yet");
        return;
    }
    tsutPrintf("\nRoot point %.4f,%.4f,%.4f  Normal %.5f,%.5f,%.5f", p.root_point.x(), p.root_point.y(),
               p.root_point.z(), p.normal.x(), p.normal.y(), p.normal.z());
}
