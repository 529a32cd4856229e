#include <tsdb/entities/TsDbRotatedDimension.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDxfFiler.h>
#include <tsge/TsGeLine3d.h>
#include "TsDbEntityGeometry.h"

#include <cmath>

TSRX_DXF_DEFINE_MEMBERS(TsDbRotatedDimension, TsDbDimension, TsDb::kDHL_CURRENT, TsDb::kMReleaseCurrent, 0, "DIMENSION", nullptr);

TsDbRotatedDimension::TsDbRotatedDimension() = default;

TsDbRotatedDimension::TsDbRotatedDimension(double rotation, const TsGePoint3d& xLine1Point, const TsGePoint3d& xLine2Point, const TsGePoint3d& dimLinePoint, const char* dimText, const TsDbObjectId& dimStyle)
{
    mRotation = rotation; mXLine1Point = xLine1Point; mXLine2Point = xLine2Point; mDimLinePoint = dimLinePoint;
    if (dimText)
        setDimensionText(dimText);
    if (!dimStyle.isNull())
        setDimensionStyle(dimStyle);
}

TsGePoint3d TsDbRotatedDimension::xLine1Point() const { assertReadEnabled(); return mXLine1Point; }
Tsrn::ErrorStatus TsDbRotatedDimension::setXLine1Point(const TsGePoint3d& p) { assertWriteEnabled(); mXLine1Point = p; return Tsrn::eOk; }
TsGePoint3d TsDbRotatedDimension::xLine2Point() const { assertReadEnabled(); return mXLine2Point; }
Tsrn::ErrorStatus TsDbRotatedDimension::setXLine2Point(const TsGePoint3d& p) { assertWriteEnabled(); mXLine2Point = p; return Tsrn::eOk; }
TsGePoint3d TsDbRotatedDimension::dimLinePoint() const { assertReadEnabled(); return mDimLinePoint; }
Tsrn::ErrorStatus TsDbRotatedDimension::setDimLinePoint(const TsGePoint3d& p) { assertWriteEnabled(); mDimLinePoint = p; return Tsrn::eOk; }
double TsDbRotatedDimension::rotation() const { assertReadEnabled(); return mRotation; }
Tsrn::ErrorStatus TsDbRotatedDimension::setRotation(double v) { assertWriteEnabled(); mRotation = v; return Tsrn::eOk; }
double TsDbRotatedDimension::oblique() const { assertReadEnabled(); return mOblique; }
Tsrn::ErrorStatus TsDbRotatedDimension::setOblique(double v) { assertWriteEnabled(); mOblique = v; return Tsrn::eOk; }

TsGeVector3d TsDbRotatedDimension::direction() const
{
    return TsDbEntityGeometry::pointAt(TsGePoint3d::kOrigin, mNormal, 1.0, mRotation).asVector();
}

double TsDbRotatedDimension::measurement() const
{
    return std::fabs((mXLine2Point - mXLine1Point).dotProduct(direction()));
}

void TsDbRotatedDimension::buildGraphics(Graphics& g) const
{
    linearGraphics(g, mXLine1Point, mXLine2Point, mDimLinePoint, direction());
}

TsGePoint3d TsDbRotatedDimension::defaultTextPosition() const
{
    return linearTextPoint(mXLine1Point, mXLine2Point, mDimLinePoint, direction());
}

void TsDbRotatedDimension::transformDefinitionPoints(const TsGeMatrix3d& xform)
{
    mXLine1Point.transformBy(xform);
    mXLine2Point.transformBy(xform);
    mDimLinePoint.transformBy(xform);
}

int TsDbRotatedDimension::dxfType() const
{
    return 0;
}

void TsDbRotatedDimension::dxfOutDefinitionPoints(TsDbDxfFiler* filer) const
{
    filer->writeSubclassMarker("TsDbRotatedDimension");
    filer->writePoint3d(13, mXLine1Point);
    filer->writePoint3d(14, mXLine2Point);
    filer->writePoint3d(10, mDimLinePoint);
    filer->writeDouble(50, mRotation);
    filer->writeDouble(52, mOblique);
}

bool TsDbRotatedDimension::dxfInItem(const TsResBufItem& item)
{
    switch (item.code) {
    case 13: mXLine1Point = item.asPoint(); return true;
    case 14: mXLine2Point = item.asPoint(); return true;
    case 10: mDimLinePoint = item.asPoint(); return true;
    case 50: mRotation = item.asReal(); return true;
    case 52: mOblique = item.asReal(); return true;
    default: return TsDbDimension::dxfInItem(item);
    }
}

Tsrn::ErrorStatus TsDbRotatedDimension::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbDimension::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writePoint3d(mXLine1Point);
    filer->writePoint3d(mXLine2Point);
    filer->writePoint3d(mDimLinePoint);
    filer->writeDouble(mRotation);
    filer->writeDouble(mOblique);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDbRotatedDimension::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsDbDimension::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->readPoint3d(&mXLine1Point);
    filer->readPoint3d(&mXLine2Point);
    filer->readPoint3d(&mDimLinePoint);
    filer->readDouble(&mRotation);
    filer->readDouble(&mOblique);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDbRotatedDimension::transformBy(const TsGeMatrix3d& xform)
{
    const TsGeVector3d dir = xform * direction();
    const Tsrn::ErrorStatus es = TsDbDimension::transformBy(xform);
    if (es == Tsrn::eOk)
        mRotation = TsDbEntityGeometry::angleAbout(mNormal, dir);
    return es;
}
