/*
 * Derives a view's orientation from a part's profile sketch and keeps it with a link to that
 * sketch. For edge-on views a model direction is first reduced to an axis code, and the code with
 * the sketch's present axes then gives the matrix. Storing the code lets a later update turn the
 * view along with the sketch.
 */
#include "drawing/sections/TsFwBaseViewOr.h"

#include "profile/FwSectionLink.h"

#include <kd/TsKdSection.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/DbRef.h>

#include <cmath>

FW_DEFINE_DATABASE(TsFwBaseViewOr, TsKdBaseViewOr, "KV_TSRNBASEVIEWOR")
FW_DEFINE_DATABASE(TsFwBaseViewOrientOffset, TsFwBaseViewOr, "KV_BASEVIEWOROFFSET")

namespace FwSections {

// Compares in sketch coordinates. For a sketch on the world XY plane, (0, -2, 0) becomes (0, -1,
// 0), passes none of the tests and gets kAxisDir1.
TsKdBaseViewOr::AxisDir axisDirFromSketch(const TsDbObjectId& profile, const TsGeVector3d& direction)
{
    TsGeMatrix3d localToWorld;
    if (!FwProfile::sketchLocalToWorld(profile, localToWorld) || localToWorld.isSingular())
        return TsKdBaseViewOr::kAxisDir1;
    TsGeVector3d d = localToWorld.inverse() * direction;
    // Negated so that a NaN length is turned away as well as a zero one.
    if (!(d.length() > TsGeContext::gTol.equalPoint()))
        return TsKdBaseViewOr::kAxisDir1;
    d = d.normal();
    const TsGeVector3d x(1, 0, 0), y(0, 1, 0);
    if (x.isCodirectionalTo(d))
        return TsKdBaseViewOr::kAxisDir0;
    // Parallel accepts both senses, so this must follow the codirectional test; only -X is left to
    // match here.
    if (x.isParallelTo(d))
        return TsKdBaseViewOr::kAxisDir2;
    if (y.isCodirectionalTo(d))
        return TsKdBaseViewOr::kAxisDir3;
    return TsKdBaseViewOr::kAxisDir1;
}

// Each code's pair makes x cross y run along the coded direction: for kAxisDir0, -Z cross Y is +X;
// for kAxisDir3, X cross -Z is +Y.
bool orientationFromSketch(const TsDbObjectId& profile, TsKdBaseViewOr::AxisDir code, TsGeMatrix3d& matrix)
{
    TsGeMatrix3d localToWorld;
    if (!FwProfile::sketchLocalToWorld(profile, localToWorld))
        return false;
    TsGePoint3d origin;
    TsGeVector3d X, Y, Z;
    localToWorld.getCoordSystem(origin, X, Y, Z);
    TsGeVector3d x, y;
    switch (code) {
    case TsKdBaseViewOr::kAxisDir0:
        x = -Z, y = Y;
        break;
    case TsKdBaseViewOr::kAxisDir2:
        x = Z, y = Y;
        break;
    case TsKdBaseViewOr::kAxisDir3:
        x = X, y = -Z;
        break;
    default:
        x = X, y = Z;
        break;
    }
    if (!(x.length() > 0) || !(y.length() > 0))
        return false;
    // Unit lengths keep a scale in the sketch's placement out of the view.
    x = x.normal();
    y = y.normal();
    // The sketch's origin is not used: the view turns about the world origin.
    matrix.setCoordSystem(TsGePoint3d::kOrigin, x, y, x.crossProduct(y));
    return true;
}

} // namespace FwSections

TsFwBaseViewOr::TsFwBaseViewOr(const TsDbObjectId& profile, const TsDbObjectId& madeByViews)
    : mProfile(profile)
{
    DbRef<TsKdBaseViewOr> made(madeByViews, TsDb::kForRead);
    if (!made.isOpen())
        return;
    // The axis direction has to go in here, because this class overrides setAxisDirection to do
    // nothing.
    setDefinitions(made->getPlaneDef(), made->getAxisDef(), made->axisDirection());
    matrix() = made->orientation();
}

TsFwBaseViewOr::TsFwBaseViewOr(const TsDbObjectId& profile, const TsGeVector3d& towardViewer)
    : mProfile(profile)
{
    TsGeMatrix3d localToWorld;
    const TsGeVector3d& d = towardViewer;
    if (!std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.z) || !(d.length() > 1e-12) ||
        !FwProfile::sketchLocalToWorld(profile, localToWorld))
        return;
    TsGePoint3d origin;
    TsGeVector3d X, Y, Z;
    localToWorld.getCoordSystem(origin, X, Y, Z);
    const TsGeVector3d z = d.normal();
    // The sketch axis kept on the sheet, made square to the view direction.
    TsGeVector3d x = X - z * X.dotProduct(z);
    // With X = (1, 0, 0) and z = (0.6, 0, 0.8) the remainder is (0.64, 0, -0.48), length 0.8. Near
    // zero means X runs along z and gives no direction, so Y takes its place.
    if (x.length() < 1e-9)
        x = Y - z * Y.dotProduct(z);
    if (x.length() < 1e-9)
        return;
    x = x.normal();
    matrix().setCoordSystem(TsGePoint3d::kOrigin, x, z.crossProduct(x), z);
}

TsDbObjectId TsFwBaseViewOr::getProfileRef() const { return mProfile; }

Tsrn::ErrorStatus TsFwBaseViewOr::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsKdBaseViewOr::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // Must stay after the base class's fields, the order dwgInFields reads them in.
    filer->writeSoftPointerId(mProfile);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwBaseViewOr::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsKdBaseViewOr::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    TsDbSoftPointerId profile;
    filer->readSoftPointerId(&profile);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // Set only after a good read, so a failed one keeps the former link.
    mProfile = TsDbObjectId(profile);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsFwBaseViewOr::deepClone(TsDbObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                            int isPrimary) const
{
    // A refused clone still answers eOk, so callers must test the pointer, not the status alone.
    clone = nullptr;
    if (!tskdDeepCloneIsValid(database()))
        return Tsrn::eOk;
    return TsKdBaseViewOr::deepClone(owner, clone, idMap, isPrimary);
}

TsFwBaseViewOrientOffset::TsFwBaseViewOrientOffset(const TsDbObjectId& cutLine, const TsGeVector3d& direction)
    : TsFwBaseViewOr(cutLine)
{
    // Comes first because the next line reads the code back through axisDirection().
    setDefinitions(TsDbObjectId(), TsDbObjectId(), FwSections::axisDirFromSketch(cutLine, direction));
    FwSections::orientationFromSketch(cutLine, axisDirection(), matrix());
}

void TsFwBaseViewOrientOffset::getPlane(TsGePoint3d& point, TsGeVector3d& normal) const
{
    TsKdBaseViewOr::getPlane(point, normal);
}

bool TsFwBaseViewOrientOffset::update(const TsDbObjectId&)
{
    assertWriteEnabled();
    recomputeOrientation();
    return true;
}

void TsFwBaseViewOrientOffset::recomputeOrientation()
{
    TsGeMatrix3d m = orientation();
    // When the sketch no longer opens, the last orientation stays in force.
    if (FwSections::orientationFromSketch(getProfileRef(), axisDirection(), m))
        setOrientation(m);
}

Tsrn::ErrorStatus TsFwBaseViewOrientOffset::deepClone(TsDbObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                                      int isPrimary) const
{
    return TsFwBaseViewOr::deepClone(owner, clone, idMap, isPrimary);
}
