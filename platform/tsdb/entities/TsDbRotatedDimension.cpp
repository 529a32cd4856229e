/*
 * Measures the distance between two extension line points along a direction set by a rotation in
 * the dimension's plane. The angle is the only state added to the linear base, whose shared
 * helpers file it through a pointer. The direction is worked out from the normal and the angle on
 * each call, so a transform has to update both.
 */
#include <tsdb/entities/TsDbRotatedDimension.h>
#include <tsdb/ResBufList.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDxfFiler.h>
#include "src/TsDbEntityGeometry.h"

#include <cmath>

TSRX_DXF_DEFINE_MEMBERS(TsDbRotatedDimension, TsDbDimension, TsDb::kDHL_CURRENT, TsDb::kMReleaseCurrent, 0, "DIMENSION", nullptr);

TsDbRotatedDimension::TsDbRotatedDimension() = default;

TsDbRotatedDimension::TsDbRotatedDimension(double rotation, const TsGePoint3d& xLine1Point, const TsGePoint3d& xLine2Point, const TsGePoint3d& dimLinePoint, const char* dimText, const TsDbObjectId& dimStyle)
    : TsDbLinearDimension(xLine1Point, xLine2Point, dimLinePoint, dimText, dimStyle), mRotation(rotation)
{
}

double TsDbRotatedDimension::rotation() const { assertReadEnabled(); return mRotation; }
Tsrn::ErrorStatus TsDbRotatedDimension::setRotation(double v) { assertWriteEnabled(); mRotation = v; return Tsrn::eOk; }

// Taken at distance 1 from the origin, so measurement can use the dot product without dividing by
// a length.
TsGeVector3d TsDbRotatedDimension::direction() const
{
    return TsDbEntityGeometry::pointAt(TsGePoint3d::kOrigin, mNormal, 1.0, mRotation).asVector();
}

// Projects the span onto the direction. With normal z, points (0,0,0) and (3,4,0) give 3 at
// rotation 0 and 4 at a quarter turn. The absolute value makes point order irrelevant.
double TsDbRotatedDimension::measurement() const
{
    return std::fabs((mXLine2Point - mXLine1Point).dotProduct(direction()));
}

int TsDbRotatedDimension::dxfType() const
{
    return 0;
}

void TsDbRotatedDimension::dxfOutDefinitionPoints(TsDbDxfFiler* filer) const
{
    dxfOutLinear(filer, "TsDbRotatedDimension", &mRotation);
}

bool TsDbRotatedDimension::dxfInItem(const TsResBufItem& item)
{
    if (item.code == 50) {
        mRotation = item.asReal();
        return true;
    }
    return TsDbLinearDimension::dxfInItem(item);
}

Tsrn::ErrorStatus TsDbRotatedDimension::dwgOutFields(TsDbDwgFiler* filer) const
{
    return dwgOutLinear(filer, &mRotation);
}

Tsrn::ErrorStatus TsDbRotatedDimension::dwgInFields(TsDbDwgFiler* filer)
{
    return dwgInLinear(filer, &mRotation);
}

Tsrn::ErrorStatus TsDbRotatedDimension::transformBy(const TsGeMatrix3d& xform)
{
    // Must come before the base call, which may change the normal that direction() depends on. The
    // angle is then measured about the new normal.
    const TsGeVector3d dir = xform * direction();
    const Tsrn::ErrorStatus es = TsDbDimension::transformBy(xform);
    if (es == Tsrn::eOk)
        mRotation = TsDbEntityGeometry::angleAbout(mNormal, dir);
    return es;
}
