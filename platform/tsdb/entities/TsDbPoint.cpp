/*
 * Stores, draws and files a point entity with an optional thickness, which extrudes it into a line
 * along its normal. Drawing and extents both find the far end as position plus normal times
 * thickness, so the normal has to be of unit length for the thickness to be a true distance.
 * setNormal and transformBy keep it so. The DWG and DXF methods file the same four values after
 * the base class's own.
 */
#include <tsdb/entities/TsDbPoint.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDxfFiler.h>
#include <tsdb/entities/TsDbListOutput.h>
#include "src/TsDbEntityGeometry.h"

TSRX_DXF_DEFINE_MEMBERS(TsDbPoint, TsDbEntity, TsDb::kDHL_CURRENT, TsDb::kMReleaseCurrent, 0, "POINT", nullptr);

TsDbPoint::TsDbPoint() = default;
TsDbPoint::TsDbPoint(const TsGePoint3d& position) : mPosition(position) {}

TsGePoint3d TsDbPoint::position() const { assertReadEnabled(); return mPosition; }
double TsDbPoint::thickness() const { assertReadEnabled(); return mThickness; }
TsGeVector3d TsDbPoint::normal() const { assertReadEnabled(); return mNormal; }
double TsDbPoint::ecsRotation() const { assertReadEnabled(); return mEcsRotation; }

Tsrn::ErrorStatus TsDbPoint::setPosition(const TsGePoint3d& p)
{
    assertWriteEnabled();
    mPosition = p;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbPoint::setThickness(double t)
{
    assertWriteEnabled();
    mThickness = t;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbPoint::setNormal(const TsGeVector3d& n)
{
    // A zero vector has no direction to normalise, so it is refused before write access is
    // asserted and the old normal stays.
    if (n.isZeroLength())
        return Tsrn::eInvalidInput;
    assertWriteEnabled();
    mNormal = n.normal();
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbPoint::setEcsRotation(double a)
{
    assertWriteEnabled();
    mEcsRotation = a;
    return Tsrn::eOk;
}

bool TsDbPoint::worldDraw(TsGiWorldDraw* wd) const
{
    assertReadEnabled();
    // A point is a zero-length polyline.
    const TsGePoint3d pts[2] = {mPosition, mPosition};
    wd->geometry().polyline(2, pts, &mNormal);
    // With a thickness, a second line runs from the point to the far end of the extrusion.
    if (mThickness != 0.0) {
        const TsGePoint3d up[2] = {mPosition, mPosition + mNormal * mThickness};
        wd->geometry().polyline(2, up);
    }
    return true;
}

Tsrn::ErrorStatus TsDbPoint::getGripPoints(std::vector<TsGePoint3d>& gripPoints, std::vector<int>& osnapModes,
                                           std::vector<int>&) const
{
    assertReadEnabled();
    // The grip and its snap mode are appended as a pair, so the two lists stay in step.
    gripPoints.push_back(mPosition);
    osnapModes.push_back(TsDb::kOsModeNode);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbPoint::getOsnapPoints(TsDb::OsnapMode mode, std::intptr_t, const TsGePoint3d&,
                                            const TsGePoint3d&, const TsGeMatrix3d&,
                                            std::vector<TsGePoint3d>& snapPoints, std::vector<int>&) const
{
    assertReadEnabled();
    // The point is its own node and also its own nearest point; other modes add nothing and still
    // succeed.
    if (mode == TsDb::kOsModeNode || mode == TsDb::kOsModeNear)
        snapPoints.push_back(mPosition);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbPoint::transformBy(const TsGeMatrix3d& xform)
{
    assertWriteEnabled();
    mPosition.transformBy(xform);
    // The transformed normal's length is the scale along the extrusion. With a uniform scale of 2,
    // normal (0,0,1) and thickness 3, n is (0,0,2), so the thickness becomes 6 and the normal
    // returns to (0,0,1).
    const TsGeVector3d n = xform * mNormal;
    mThickness *= n.length();
    // A transformation that flattens the normal direction leaves nothing to normalise, so the old
    // normal is kept while the thickness shrinks to nothing.
    if (!n.isZeroLength())
        mNormal = n.normal();
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbPoint::getGeomExtents(TsDbExtents& extents) const
{
    assertReadEnabled();
    // Built in a fresh box, so the caller's extents are replaced and not enlarged. With zero
    // thickness both points coincide and the box has no size; a negative thickness extends it the
    // other way.
    TsDbExtents e;
    e.addPoint(mPosition);
    e.addPoint(mPosition + mNormal * mThickness);
    extents = e;
    return Tsrn::eOk;
}

void TsDbPoint::list() const
{
    assertReadEnabled();
    std::string out;
    listCommon(out, "POINT");
    out += "                at point, " + formatPoint(mPosition) + "\n";
    tsdbListPrint(out);
}

Tsrn::ErrorStatus TsDbPoint::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbEntity::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // The order is the format, since these values carry no codes; dwgInFields has to change
    // together with it.
    filer->writePoint3d(mPosition);
    filer->writeDouble(mThickness);
    filer->writeVector3d(mNormal);
    filer->writeDouble(mEcsRotation);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDbPoint::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsDbEntity::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->readPoint3d(&mPosition);
    filer->readDouble(&mThickness);
    filer->readVector3d(&mNormal);
    filer->readDouble(&mEcsRotation);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDbPoint::dxfOutFields(TsDbDxfFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbEntity::dxfOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeSubclassMarker("TsDbPoint");
    // Each code written here has its case in dxfInItem, so a new field needs both.
    filer->writePoint3d(10, mPosition);
    filer->writeDouble(39, mThickness);
    filer->writeVector3d(210, mNormal);
    filer->writeAngle(50, mEcsRotation);
    return filer->filerStatus();
}

bool TsDbPoint::dxfInItem(const TsResBufItem& item)
{
    switch (item.code) {
    case 10: mPosition = item.asPoint(); return true;
    case 39: mThickness = item.asReal(); return true;
    case 50: mEcsRotation = item.asReal(); return true;
    // The helper's own result is passed on, so it decides whether the item counts as handled.
    case 210: return TsDbEntityGeometry::readDirection(item, mNormal);
    // Codes this class does not use go to the base class, which reads the common entity data.
    default: return TsDbEntity::dxfInItem(item);
    }
}
