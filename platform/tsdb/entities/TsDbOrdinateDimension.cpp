/*
 * Measures how far a defining point lies from an origin along one axis of the dimension's plane,
 * and draws a single leader line with the text at its end. The three points and the axis flag are
 * the whole state kept here; text, style, normal and plane direction come from the base class. The
 * flag picks the axis, the axis gives the measurement, and the flag also travels in the DXF type
 * number.
 */
#include <tsdb/entities/TsDbOrdinateDimension.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDxfFiler.h>
#include <tsge/TsGeLine3d.h>
#include "src/TsDbEntityGeometry.h"

#include <cmath>

TSRX_DXF_DEFINE_MEMBERS(TsDbOrdinateDimension, TsDbDimension, TsDb::kDHL_CURRENT, TsDb::kMReleaseCurrent, 0, "DIMENSION", nullptr);

TsDbOrdinateDimension::TsDbOrdinateDimension() = default;

// The origin is not a parameter, so a caller who measures from another point must call setOrigin.
// A null text or null style leaves the base class's setting alone.
TsDbOrdinateDimension::TsDbOrdinateDimension(bool useXAxis, const TsGePoint3d& definingPoint, const TsGePoint3d& leaderEndPoint, const char* dimText, const TsDbObjectId& dimStyle)
{
    mUsingXAxis = useXAxis; mDefiningPoint = definingPoint; mLeaderEndPoint = leaderEndPoint;
    if (dimText)
        setDimensionText(dimText);
    if (!dimStyle.isNull())
        setDimensionStyle(dimStyle);
}

TsGePoint3d TsDbOrdinateDimension::origin() const { assertReadEnabled(); return mOrigin; }
Tsrn::ErrorStatus TsDbOrdinateDimension::setOrigin(const TsGePoint3d& p) { assertWriteEnabled(); mOrigin = p; return Tsrn::eOk; }
TsGePoint3d TsDbOrdinateDimension::definingPoint() const { assertReadEnabled(); return mDefiningPoint; }
Tsrn::ErrorStatus TsDbOrdinateDimension::setDefiningPoint(const TsGePoint3d& p) { assertWriteEnabled(); mDefiningPoint = p; return Tsrn::eOk; }
TsGePoint3d TsDbOrdinateDimension::leaderEndPoint() const { assertReadEnabled(); return mLeaderEndPoint; }
Tsrn::ErrorStatus TsDbOrdinateDimension::setLeaderEndPoint(const TsGePoint3d& p) { assertWriteEnabled(); mLeaderEndPoint = p; return Tsrn::eOk; }

bool TsDbOrdinateDimension::isUsingXAxis() const { assertReadEnabled(); return mUsingXAxis; }
bool TsDbOrdinateDimension::isUsingYAxis() const { assertReadEnabled(); return !mUsingXAxis; }
Tsrn::ErrorStatus TsDbOrdinateDimension::useXAxis() { assertWriteEnabled(); mUsingXAxis = true; return Tsrn::eOk; }
Tsrn::ErrorStatus TsDbOrdinateDimension::useYAxis() { assertWriteEnabled(); mUsingXAxis = false; return Tsrn::eOk; }

TsGeVector3d TsDbOrdinateDimension::axis() const
{
    const TsGeVector3d x = planeX();
    // The normal crossed with x gives y: (0,0,1) x (1,0,0) = (0,1,0). The order matters, since
    // swapping the factors would turn the axis round.
    return mUsingXAxis ? x : mNormal.crossProduct(x);
}

double TsDbOrdinateDimension::measurement() const
{
    // Only the part along the axis counts, without sign. From origin (1,1) to point (4,6) in the
    // world plane this is 3 along x and 5 along y, and a point on the other side of the origin
    // measures positive too.
    return std::fabs((mDefiningPoint - mOrigin).dotProduct(axis()));
}

void TsDbOrdinateDimension::buildGraphics(Graphics& g) const
{
    g.lines.emplace_back(mDefiningPoint, mLeaderEndPoint);
    g.textPoint = effectiveTextPosition();
    g.text = measurementText();
}

TsGePoint3d TsDbOrdinateDimension::defaultTextPosition() const
{
    // The text sits at the leader's end unless the base class has another position for it.
    return mLeaderEndPoint;
}

// The origin moves with the other two points, so a plain translation leaves their difference, and
// with it the measurement, unchanged.
void TsDbOrdinateDimension::transformDefinitionPoints(const TsGeMatrix3d& xform)
{
    mOrigin.transformBy(xform);
    mDefiningPoint.transformBy(xform);
    mLeaderEndPoint.transformBy(xform);
}

int TsDbOrdinateDimension::dxfType() const
{
    // The low bits hold type 6 (ordinate) and bit 64 marks the x axis, so x gives 70 and y gives
    // 6.
    return 6 | (mUsingXAxis ? 64 : 0);
}

void TsDbOrdinateDimension::dxfOutDefinitionPoints(TsDbDxfFiler* filer) const
{
    filer->writeSubclassMarker("TsDbOrdinateDimension");
    // These group codes must match the cases in dxfInItem. The axis flag is not written here
    // because dxfType carries it.
    filer->writePoint3d(10, mOrigin);
    filer->writePoint3d(13, mDefiningPoint);
    filer->writePoint3d(14, mLeaderEndPoint);
}

bool TsDbOrdinateDimension::dxfInItem(const TsResBufItem& item)
{
    switch (item.code) {
    case 10: mOrigin = item.asPoint(); return true;
    case 13: mDefiningPoint = item.asPoint(); return true;
    case 14: mLeaderEndPoint = item.asPoint(); return true;
    // The reverse of dxfType: 70 & 64 is non-zero and means x, 6 & 64 is zero and means y.
    case 70: mUsingXAxis = (item.asInt() & 64) != 0; return true;
    default: return TsDbDimension::dxfInItem(item);
    }
}

Tsrn::ErrorStatus TsDbOrdinateDimension::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbDimension::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // DWG fields carry no codes, so their order is the format: dwgInFields must read the same
    // fields in the same sequence, after the base class's.
    filer->writePoint3d(mOrigin);
    filer->writePoint3d(mDefiningPoint);
    filer->writePoint3d(mLeaderEndPoint);
    filer->writeBool(mUsingXAxis);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDbOrdinateDimension::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsDbDimension::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->readPoint3d(&mOrigin);
    filer->readPoint3d(&mDefiningPoint);
    filer->readPoint3d(&mLeaderEndPoint);
    filer->readBool(&mUsingXAxis);
    return filer->filerStatus();
}
