/*
 * Holds what dimensions measured between two points along a direction have in common: three
 * definition points and an oblique angle, plus their drawing and filing. A derived kind supplies
 * measuringDirection and, if it has one, its rotation, which is passed in by pointer because no
 * field here stores it. Its own filing methods are expected to go through the Linear helpers with
 * the same choice of pointer for reading and writing.
 */
#include <tsdb/entities/TsDbLinearDimension.h>
#include <tsdb/ResBufList.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDxfFiler.h>

TsDbLinearDimension::TsDbLinearDimension(const TsGePoint3d& xLine1Point, const TsGePoint3d& xLine2Point,
                                         const TsGePoint3d& dimLinePoint, const char* dimText,
                                         const TsDbObjectId& dimStyle)
    : mXLine1Point(xLine1Point), mXLine2Point(xLine2Point), mDimLinePoint(dimLinePoint)
{
    // A null text or a null style id skips the setter, leaving what the base class set up.
    if (dimText)
        setDimensionText(dimText);
    if (!dimStyle.isNull())
        setDimensionStyle(dimStyle);
}

TsGePoint3d TsDbLinearDimension::xLine1Point() const { assertReadEnabled(); return mXLine1Point; }
Tsrn::ErrorStatus TsDbLinearDimension::setXLine1Point(const TsGePoint3d& p) { assertWriteEnabled(); mXLine1Point = p; return Tsrn::eOk; }
TsGePoint3d TsDbLinearDimension::xLine2Point() const { assertReadEnabled(); return mXLine2Point; }
Tsrn::ErrorStatus TsDbLinearDimension::setXLine2Point(const TsGePoint3d& p) { assertWriteEnabled(); mXLine2Point = p; return Tsrn::eOk; }
TsGePoint3d TsDbLinearDimension::dimLinePoint() const { assertReadEnabled(); return mDimLinePoint; }
Tsrn::ErrorStatus TsDbLinearDimension::setDimLinePoint(const TsGePoint3d& p) { assertWriteEnabled(); mDimLinePoint = p; return Tsrn::eOk; }
double TsDbLinearDimension::oblique() const { assertReadEnabled(); return mOblique; }
Tsrn::ErrorStatus TsDbLinearDimension::setOblique(double v) { assertWriteEnabled(); mOblique = v; return Tsrn::eOk; }

void TsDbLinearDimension::buildGraphics(Graphics& g) const
{
    // Takes the same four arguments as defaultTextPosition, so the default text place follows the
    // drawn dimension line.
    linearGraphics(g, mXLine1Point, mXLine2Point, mDimLinePoint, measuringDirection());
}

TsGePoint3d TsDbLinearDimension::defaultTextPosition() const
{
    return linearTextPoint(mXLine1Point, mXLine2Point, mDimLinePoint, measuringDirection());
}

void TsDbLinearDimension::transformDefinitionPoints(const TsGeMatrix3d& xform)
{
    mXLine1Point.transformBy(xform);
    mXLine2Point.transformBy(xform);
    mDimLinePoint.transformBy(xform);
}

// Unlike dwgOutLinear, this neither calls the base class nor returns a status, so the caller must
// write the dimension's own fields and check the filer itself.
void TsDbLinearDimension::dxfOutLinear(TsDbDxfFiler* filer, const char* subclassMarker, const double* rotation) const
{
    filer->writeSubclassMarker(subclassMarker);
    filer->writePoint3d(13, mXLine1Point);
    filer->writePoint3d(14, mXLine2Point);
    filer->writePoint3d(10, mDimLinePoint);
    if (rotation)
        filer->writeDouble(50, *rotation);
    filer->writeDouble(52, mOblique);
}

bool TsDbLinearDimension::dxfInItem(const TsResBufItem& item)
{
    // Group 50 has no case although dxfOutLinear can write it, because the rotation belongs to the
    // derived kind. Here it falls through to the base class like any other code.
    switch (item.code) {
    case 13: mXLine1Point = item.asPoint(); return true;
    case 14: mXLine2Point = item.asPoint(); return true;
    case 10: mDimLinePoint = item.asPoint(); return true;
    case 52: mOblique = item.asReal(); return true;
    default: return TsDbDimension::dxfInItem(item);
    }
}

Tsrn::ErrorStatus TsDbLinearDimension::dwgOutLinear(TsDbDwgFiler* filer, const double* rotation) const
{
    Tsrn::ErrorStatus es = TsDbDimension::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writePoint3d(mXLine1Point);
    filer->writePoint3d(mXLine2Point);
    filer->writePoint3d(mDimLinePoint);
    // The rotation sits between the points and the oblique angle with no flag to mark it. If one
    // side passes a pointer and the other passes null, the oblique angle is read from the wrong
    // place.
    if (rotation)
        filer->writeDouble(*rotation);
    filer->writeDouble(mOblique);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDbLinearDimension::dwgInLinear(TsDbDwgFiler* filer, double* rotation)
{
    Tsrn::ErrorStatus es = TsDbDimension::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->readPoint3d(&mXLine1Point);
    filer->readPoint3d(&mXLine2Point);
    filer->readPoint3d(&mDimLinePoint);
    if (rotation)
        filer->readDouble(rotation);
    filer->readDouble(&mOblique);
    return filer->filerStatus();
}
