/*
 * Computes, draws, moves and stores an angle dimension whose centre is given directly. Both
 * directions are formed by subtracting the centre from the two line points, and the base class
 * helpers turn them into the value, the graphics and the text position. As the centre is stored,
 * no crossing has to be found and there is no failure branch. The file methods mirror each other,
 * in DXF by code and in DWG by order.
 */
#include <tsdb/entities/TsDb3PointAngularDimension.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDxfFiler.h>
#include <tsge/TsGeLine3d.h>
#include "src/TsDbEntityGeometry.h"

#include <cmath>

// Shares the DXF name DIMENSION with TsDb2LineAngularDimension; dxfType() and the subclass marker
// tell them apart.
TSRX_DXF_DEFINE_MEMBERS(TsDb3PointAngularDimension, TsDbDimension, TsDb::kDHL_CURRENT, TsDb::kMReleaseCurrent, 0, "DIMENSION", nullptr);

TsDb3PointAngularDimension::TsDb3PointAngularDimension() = default;

TsDb3PointAngularDimension::TsDb3PointAngularDimension(const TsGePoint3d& centerPoint, const TsGePoint3d& xLine1Point, const TsGePoint3d& xLine2Point, const TsGePoint3d& arcPoint, const char* dimText, const TsDbObjectId& dimStyle)
{
    mCenterPoint = centerPoint; mXLine1Point = xLine1Point; mXLine2Point = xLine2Point; mArcPoint = arcPoint;
    // A null text or null style id leaves the base class's own setting in place.
    if (dimText)
        setDimensionText(dimText);
    if (!dimStyle.isNull())
        setDimensionStyle(dimStyle);
}

// Accessors assert the open mode first. Setters store the point unchecked and alter no other
// point, so moving the centre alone changes both directions and with them the angle.
TsGePoint3d TsDb3PointAngularDimension::centerPoint() const { assertReadEnabled(); return mCenterPoint; }
Tsrn::ErrorStatus TsDb3PointAngularDimension::setCenterPoint(const TsGePoint3d& p) { assertWriteEnabled(); mCenterPoint = p; return Tsrn::eOk; }
TsGePoint3d TsDb3PointAngularDimension::xLine1Point() const { assertReadEnabled(); return mXLine1Point; }
Tsrn::ErrorStatus TsDb3PointAngularDimension::setXLine1Point(const TsGePoint3d& p) { assertWriteEnabled(); mXLine1Point = p; return Tsrn::eOk; }
TsGePoint3d TsDb3PointAngularDimension::xLine2Point() const { assertReadEnabled(); return mXLine2Point; }
Tsrn::ErrorStatus TsDb3PointAngularDimension::setXLine2Point(const TsGePoint3d& p) { assertWriteEnabled(); mXLine2Point = p; return Tsrn::eOk; }
TsGePoint3d TsDb3PointAngularDimension::arcPoint() const { assertReadEnabled(); return mArcPoint; }
Tsrn::ErrorStatus TsDb3PointAngularDimension::setArcPoint(const TsGePoint3d& p) { assertWriteEnabled(); mArcPoint = p; return Tsrn::eOk; }


double TsDb3PointAngularDimension::measurement() const
{
    // The directions start at the centre: with centre (1,1) and points (3,1) and (1,4) they are
    // (2,0) and (0,3). The arc point and normal go along as well.
    return angleBetween(mXLine1Point - mCenterPoint, mXLine2Point - mCenterPoint, mCenterPoint, mArcPoint, mNormal);
}

void TsDb3PointAngularDimension::buildGraphics(Graphics& g) const
{
    // Uses the same centre and directions as measurement(), so the drawn arc and the value
    // describe the same angle; a change to one belongs in the other and in defaultTextPosition()
    // too.
    angularGraphics(g, mCenterPoint, mXLine1Point - mCenterPoint, mXLine2Point - mCenterPoint, mArcPoint, mXLine1Point, mXLine2Point);
}

TsGePoint3d TsDb3PointAngularDimension::defaultTextPosition() const
{
    return angularTextPoint(mCenterPoint, mXLine1Point - mCenterPoint, mXLine2Point - mCenterPoint, mArcPoint, mNormal);
}

// The centre must move with the other points, as both directions are taken from it.
void TsDb3PointAngularDimension::transformDefinitionPoints(const TsGeMatrix3d& xform)
{
    mCenterPoint.transformBy(xform);
    mXLine1Point.transformBy(xform);
    mXLine2Point.transformBy(xform);
    mArcPoint.transformBy(xform);
}

int TsDb3PointAngularDimension::dxfType() const
{
    // The DXF number for a three-point angular dimension; the two-line class returns 2.
    return 5;
}

void TsDb3PointAngularDimension::dxfOutDefinitionPoints(TsDbDxfFiler* filer) const
{
    filer->writeSubclassMarker("TsDb3PointAngularDimension");
    // The codes mean something else than in the two-line class: here 15 is the centre and 10 the
    // arc point, while there 15 starts the second line, 10 ends it and 16 is the arc point. Keep
    // this list in step with dxfInItem().
    filer->writePoint3d(15, mCenterPoint);
    filer->writePoint3d(13, mXLine1Point);
    filer->writePoint3d(14, mXLine2Point);
    filer->writePoint3d(10, mArcPoint);
}

bool TsDb3PointAngularDimension::dxfInItem(const TsResBufItem& item)
{
    switch (item.code) {
    case 15: mCenterPoint = item.asPoint(); return true;
    case 13: mXLine1Point = item.asPoint(); return true;
    case 14: mXLine2Point = item.asPoint(); return true;
    case 10: mArcPoint = item.asPoint(); return true;
    // Codes not claimed here go to the base class, and its result says whether the item was used.
    default: return TsDbDimension::dxfInItem(item);
    }
}

Tsrn::ErrorStatus TsDb3PointAngularDimension::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbDimension::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // Untagged points: the centre comes first, and dwgInFields() depends on this order.
    filer->writePoint3d(mCenterPoint);
    filer->writePoint3d(mXLine1Point);
    filer->writePoint3d(mXLine2Point);
    filer->writePoint3d(mArcPoint);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDb3PointAngularDimension::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsDbDimension::dwgInFields(filer);
    // On a failed base read the points are left alone and the error is passed up.
    if (es != Tsrn::eOk)
        return es;
    filer->readPoint3d(&mCenterPoint);
    filer->readPoint3d(&mXLine1Point);
    filer->readPoint3d(&mXLine2Point);
    filer->readPoint3d(&mArcPoint);
    return filer->filerStatus();
}
