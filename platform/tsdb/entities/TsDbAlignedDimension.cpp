/*
 * Measures the straight distance between the two extension-line points and leaves construction and
 * filing to the linear dimension base. Value and measuring direction come from the same two
 * points, so both follow when either point moves.
 */
#include <tsdb/entities/TsDbAlignedDimension.h>

TSRX_DXF_DEFINE_MEMBERS(TsDbAlignedDimension, TsDbDimension, TsDb::kDHL_CURRENT, TsDb::kMReleaseCurrent, 0, "DIMENSION", nullptr);

TsDbAlignedDimension::TsDbAlignedDimension() = default;

TsDbAlignedDimension::TsDbAlignedDimension(const TsGePoint3d& xLine1Point, const TsGePoint3d& xLine2Point, const TsGePoint3d& dimLinePoint, const char* dimText, const TsDbObjectId& dimStyle)
    : TsDbLinearDimension(xLine1Point, xLine2Point, dimLinePoint, dimText, dimStyle)
{
}

double TsDbAlignedDimension::measurement() const
{
    return mXLine1Point.distanceTo(mXLine2Point);
}

TsGeVector3d TsDbAlignedDimension::measuringDirection() const
{
    const TsGeVector3d d = mXLine2Point - mXLine1Point;
    // Coincident points give no direction, so the plane's X axis is used. Otherwise the vector
    // keeps its length: (0,0,0) and (3,4,0) give (3,4,0), not a unit vector.
    return d.isZeroLength() ? planeX() : d;
}

int TsDbAlignedDimension::dxfType() const
{
    return 1;
}

void TsDbAlignedDimension::dxfOutDefinitionPoints(TsDbDxfFiler* filer) const
{
    dxfOutLinear(filer, "TsDbAlignedDimension", nullptr);
}

Tsrn::ErrorStatus TsDbAlignedDimension::dwgOutFields(TsDbDwgFiler* filer) const
{
    return dwgOutLinear(filer, nullptr);
}

Tsrn::ErrorStatus TsDbAlignedDimension::dwgInFields(TsDbDwgFiler* filer)
{
    return dwgInLinear(filer, nullptr);
}
