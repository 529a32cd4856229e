#include <tsdb/entities/TsDbAlignedDimension.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDxfFiler.h>
#include <tsge/TsGeLine3d.h>
#include "TsDbEntityGeometry.h"

#include <cmath>

TSRX_DXF_DEFINE_MEMBERS(TsDbAlignedDimension, TsDbDimension, TsDb::kDHL_CURRENT, TsDb::kMReleaseCurrent, 0, "DIMENSION", nullptr);

TsDbAlignedDimension::TsDbAlignedDimension() = default;

TsDbAlignedDimension::TsDbAlignedDimension(const TsGePoint3d& xLine1Point, const TsGePoint3d& xLine2Point, const TsGePoint3d& dimLinePoint, const char* dimText, const TsDbObjectId& dimStyle)
{
    mXLine1Point = xLine1Point; mXLine2Point = xLine2Point; mDimLinePoint = dimLinePoint;
    if (dimText)
        setDimensionText(dimText);
    if (!dimStyle.isNull())
        setDimensionStyle(dimStyle);
}

TsGePoint3d TsDbAlignedDimension::xLine1Point() const { assertReadEnabled(); return mXLine1Point; }
Tsrn::ErrorStatus TsDbAlignedDimension::setXLine1Point(const TsGePoint3d& p) { assertWriteEnabled(); mXLine1Point = p; return Tsrn::eOk; }
TsGePoint3d TsDbAlignedDimension::xLine2Point() const { assertReadEnabled(); return mXLine2Point; }
Tsrn::ErrorStatus TsDbAlignedDimension::setXLine2Point(const TsGePoint3d& p) { assertWriteEnabled(); mXLine2Point = p; return Tsrn::eOk; }
TsGePoint3d TsDbAlignedDimension::dimLinePoint() const { assertReadEnabled(); return mDimLinePoint; }
Tsrn::ErrorStatus TsDbAlignedDimension::setDimLinePoint(const TsGePoint3d& p) { assertWriteEnabled(); mDimLinePoint = p; return Tsrn::eOk; }
double TsDbAlignedDimension::oblique() const { assertReadEnabled(); return mOblique; }
Tsrn::ErrorStatus TsDbAlignedDimension::setOblique(double v) { assertWriteEnabled(); mOblique = v; return Tsrn::eOk; }


double TsDbAlignedDimension::measurement() const
{
    return mXLine1Point.distanceTo(mXLine2Point);
}

void TsDbAlignedDimension::buildGraphics(Graphics& g) const
{
    const TsGeVector3d d = mXLine2Point - mXLine1Point;
    linearGraphics(g, mXLine1Point, mXLine2Point, mDimLinePoint, d.isZeroLength() ? planeX() : d);
}

TsGePoint3d TsDbAlignedDimension::defaultTextPosition() const
{
    const TsGeVector3d d = mXLine2Point - mXLine1Point;
    return linearTextPoint(mXLine1Point, mXLine2Point, mDimLinePoint, d.isZeroLength() ? planeX() : d);
}

void TsDbAlignedDimension::transformDefinitionPoints(const TsGeMatrix3d& xform)
{
    mXLine1Point.transformBy(xform);
    mXLine2Point.transformBy(xform);
    mDimLinePoint.transformBy(xform);
}

int TsDbAlignedDimension::dxfType() const
{
    return 1;
}

void TsDbAlignedDimension::dxfOutDefinitionPoints(TsDbDxfFiler* filer) const
{
    filer->writeSubclassMarker("TsDbAlignedDimension");
    filer->writePoint3d(13, mXLine1Point);
    filer->writePoint3d(14, mXLine2Point);
    filer->writePoint3d(10, mDimLinePoint);
    filer->writeDouble(52, mOblique);
}

bool TsDbAlignedDimension::dxfInItem(const TsResBufItem& item)
{
    switch (item.code) {
    case 13: mXLine1Point = item.asPoint(); return true;
    case 14: mXLine2Point = item.asPoint(); return true;
    case 10: mDimLinePoint = item.asPoint(); return true;
    case 52: mOblique = item.asReal(); return true;
    default: return TsDbDimension::dxfInItem(item);
    }
}

Tsrn::ErrorStatus TsDbAlignedDimension::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbDimension::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writePoint3d(mXLine1Point);
    filer->writePoint3d(mXLine2Point);
    filer->writePoint3d(mDimLinePoint);
    filer->writeDouble(mOblique);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDbAlignedDimension::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsDbDimension::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->readPoint3d(&mXLine1Point);
    filer->readPoint3d(&mXLine2Point);
    filer->readPoint3d(&mDimLinePoint);
    filer->readDouble(&mOblique);
    return filer->filerStatus();
}
