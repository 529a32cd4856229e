/*
 * Turns a point and a normal into three stored features: a work plane, a work axis and an oriented
 * plane that refers to the first two by id. The features are therefore added to the drawing in
 * that order. makeSketchPlnOnObject collects the active part, its placement and the dependency
 * manager, changes the input from world to part coordinates and leaves the building to
 * makeSketchPlaneFeatures. Afterwards it lets a model that is behind catch up and sets the user
 * coordinate system last, from the stored plane.
 */
#include "sketch/SketchPlaneAtPoint.h"

#include "app/TsFwAppl.h"
#include "app/TsFwDocInfo.h"
#include "depmgr/TsFwDepMgr.h"
#include "feature/work/TsFwDatumAxisAbs.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "feature/work/TsFwDatumPlaneAbs.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"

#include <gkr/geometry.h>
#include <gkr/tolerances.h>
#include <tsme/TsMeService.h>
#include <tsrn/TsEdUcs.h>

#include <cmath>

namespace {
// NaN and infinity both fail here. The callers ask this before isZeroLength, so the length test
// sees finite components only.
bool finite(const TsGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Takes f over from the caller: it is deleted when the database refuses it and closed when it is
// accepted, so f must not be used afterwards. A null id means refusal.
TsDbObjectId addFeature(TsFwFeature* f, TsDbDatabase* db)
{
    if (f->addToDatabase(1, db, 0) == nullptr) {
        delete f;
        return TsDbObjectId();
    }
    const TsDbObjectId id = f->objectId();
    f->close();
    return id;
}

// The user coordinate system on the sketch plane, in world coordinates.
void alignUcsToWorkPlane(const DbRef<TsFwDatumOrientedPlane>& sketchPlane, const TsGeMatrix3d& partToWorld)
{
    DbRef<TsFwDatumOrientedPlane> p(sketchPlane.id(), TsDb::kForRead);
    // Read from right to left: plane to part first, then part to world.
    if (p.isOpen())
        tsedSetCurrentUCS(partToWorld * p->getTransform());
}
} // namespace

::Fw::Status makeSketchPlaneFeatures(const DbRef<TsFwPart>& part, const TsGePoint3d& origin, const TsGeVector3d& normal,
                                     const TsGeVector3d& xDir, int method, DbRef<TsFwDatumOrientedPlane>& out)
{
    TsDbDatabase* db = part.id().database();
    // Tested before the first feature is made, so a bad value leaves nothing behind in the
    // drawing.
    if (db == nullptr || !finite(origin.asVector()) || !finite(normal) || !finite(xDir) || normal.isZeroLength() ||
        xDir.isZeroLength())
        return static_cast<::Fw::Status>(5000);
    const position root(origin.x, origin.y, origin.z);
    // The projection below takes out exactly the normal's share of ux only because un has length
    // 1.
    const TsGeVector3d un = normal.normal(), ux = xDir.normal();
    const TsDbObjectId workPlane =
        addFeature(new TsFwDatumPlaneAbs(part, plane(root, unit_vector(un.x, un.y, un.z)), method, 0, 0), db);
    const TsDbObjectId workAxis =
        addFeature(new TsFwDatumAxisAbs(part, straight(root, unit_vector(ux.x, ux.y, ux.z), 1.0), 0, 0), db);
    auto* sketchPlane = new TsFwDatumOrientedPlane(part, workPlane, workAxis, 1, 0, 0);
    // Placed by its work plane and axis: origin at the point, x along the axis
    // (made square to the normal for the placement only).
    const TsGeVector3d px = (ux - un * ux.dotProduct(un)).normal();
    // With normal (0, 0, 1) and xDir (1, 0, 1), ux is (0.707, 0, 0.707), px becomes (1, 0, 0) and
    // y is un x px = (0, 1, 0), a right-handed frame. xDir must not run along the normal, or px
    // has no length.
    TsGeMatrix3d m;
    m.setCoordSystem(origin, px, un.crossProduct(px), un);
    sketchPlane->setTransform(m);
    const TsDbObjectId planeId = addFeature(sketchPlane, db);
    // out is set only once all three features have an id, so a failure leaves the caller's
    // reference as it was.
    if (workPlane.isNull() || workAxis.isNull() || planeId.isNull())
        return static_cast<::Fw::Status>(5000);
    out = DbRef<TsFwDatumOrientedPlane>(planeId);
    return ::Fw::eOk;
}

::Fw::Status Klvx::Fw::makeSketchPlnOnObject(TsGePoint3d point, TsGeVector3d normal,
                                             DbRef<TsFwDatumOrientedPlane>& out)
{
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    if (info == nullptr)
        return static_cast<::Fw::Status>(5000);
    DbRef<TsFwAppl> appl(info->getHostAppl().id(), TsDb::kForRead);
    if (!appl.isOpen() || appl->activePart().isNull())
        return static_cast<::Fw::Status>(5000);
    if (!finite(point.asVector()) || !finite(normal) || normal.isZeroLength())
        return static_cast<::Fw::Status>(5000);
    const DbRef<TsFwPart> part(appl->activePart().id());
    TsGeMatrix3d placement;
    TsFwPartInstance(appl->activePartInst()).transform(placement, 1);
    // Kept as an id because the application record is let go on the next line, before features are
    // added and the model is updated.
    const TsDbObjectId deps = appl->depMgr().id();
    appl = DbRef<TsFwAppl>();

    // T maps world into part coordinates.
    const TsGeMatrix3d t = placement.inverse();
    const TsGePoint3d p = t * point;
    const TsGeVector3d n = t * normal;
    // The world x axis in part coordinates, or y when x runs along the normal.
    TsGeVector3d x(t(0, 0), t(1, 0), t(2, 0));
    // The columns of t are the images of the world axes: for a part turned 90 degrees about z,
    // column 0 is (0, -1, 0). The cross product vanishes when x and n point the same way or
    // opposite ways.
    if (x.crossProduct(n).length() < resabs)
        x = TsGeVector3d(t(0, 1), t(1, 1), t(2, 1));

    if (makeSketchPlaneFeatures(part, p, n, x, 4, out) != ::Fw::eOk)
        return static_cast<::Fw::Status>(5000);

    {
        DbRef<TsFwDepMgr> mgr(deps, TsDb::kForWrite);
        if (mgr.isOpen() && mgr->modelState() == FwModelState::Behind)
            mgr->updateModel(1, 1, nullptr);
    }
    // Comes after the update, so that the transform read is the one the plane has by then.
    alignUcsToWorkPlane(out, placement);
    return ::Fw::eOk;
}
