/*
 * Holds the circle data shared by circles and arcs and does the editing, snapping, scaling and
 * filing that depend on it alone. The constructor and the setters keep the radius positive and the
 * normal at unit length. Binary reading only fills the members, so a subclass calls dwgInCircle,
 * checks the filer and then asks circleIsSound.
 */
#include <tsdb/entities/TsDbCircularCurve.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDxfFiler.h>
#include "src/TsDbEntityGeometry.h"

#include <numbers>

using namespace TsDbEntityGeometry;

TsDbCircularCurve::TsDbCircularCurve(const TsGePoint3d& center, const TsGeVector3d& normal, double radius)
    : mCenter(center), mRadius(radius > 0.0 ? radius : 1.0),
      mNormal(normal.isZeroLength() ? TsGeVector3d::kZAxis : normal.normal())
{
}

TsGePoint3d TsDbCircularCurve::center() const { assertReadEnabled(); return mCenter; }
double TsDbCircularCurve::radius() const { assertReadEnabled(); return mRadius; }
TsGeVector3d TsDbCircularCurve::normal() const { assertReadEnabled(); return mNormal; }
double TsDbCircularCurve::thickness() const { assertReadEnabled(); return mThickness; }

Tsrn::ErrorStatus TsDbCircularCurve::setCenter(const TsGePoint3d& c)
{
    assertWriteEnabled();
    mCenter = c;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbCircularCurve::setRadius(double r)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(r > 0.0))
        return Tsrn::eInvalidInput;
    assertWriteEnabled();
    mRadius = r;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbCircularCurve::setNormal(const TsGeVector3d& n)
{
    if (n.isZeroLength())
        return Tsrn::eInvalidInput;
    assertWriteEnabled();
    mNormal = n.normal();
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbCircularCurve::setThickness(double t)
{
    assertWriteEnabled();
    mThickness = t;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbCircularCurve::getOsnapPoints(TsDb::OsnapMode mode, std::intptr_t gsMark,
                                                    const TsGePoint3d& pickPoint, const TsGePoint3d& lastPoint,
                                                    const TsGeMatrix3d& viewXform, std::vector<TsGePoint3d>& snapPoints,
                                                    std::vector<int>& geomIds) const
{
    assertReadEnabled();
    switch (mode) {
    case TsDb::kOsModeCen:
        snapPoints.push_back(mCenter);
        return Tsrn::eOk;
    case TsDb::kOsModeQuad:
        for (int q = 0; q < 4; ++q) {
            const double angle = q * std::numbers::pi / 2.0;
            // An arc offers only the quadrants it reaches; the subclass decides through
            // spansAngle.
            if (spansAngle(angle))
                snapPoints.push_back(pointAt(mCenter, mNormal, mRadius, angle));
        }
        return Tsrn::eOk;
    default:
        return TsDbCurve::getOsnapPoints(mode, gsMark, pickPoint, lastPoint, viewXform, snapPoints, geomIds);
    }
}

bool TsDbCircularCurve::transformCircleBy(const TsGeMatrix3d& xform)
{
    double s;
    // Tested before the object is opened for writing, because a scale that differs by direction
    // would turn the circle into an ellipse, which these members cannot describe.
    if (!uniformScale(xform, s))
        return false;
    assertWriteEnabled();
    mCenter.transformBy(xform);
    // The matrix also scales the normal, so it is brought back to unit length. Under a uniform
    // scale of 2, radius 3 becomes 6 and thickness 1 becomes 2, while the normal keeps length 1.
    mNormal = (xform * mNormal).normal();
    mRadius *= s;
    mThickness *= s;
    return true;
}

void TsDbCircularCurve::dwgOutCircle(TsDbDwgFiler* filer) const
{
    filer->writePoint3d(mCenter);
    filer->writeDouble(mRadius);
    filer->writeVector3d(mNormal);
}

// Reads in exactly the order dwgOutCircle writes; changing one without the other would shift every
// later field.
void TsDbCircularCurve::dwgInCircle(TsDbDwgFiler* filer)
{
    filer->readPoint3d(&mCenter);
    filer->readDouble(&mRadius);
    filer->readVector3d(&mNormal);
}

bool TsDbCircularCurve::circleIsSound() const
{
    return mRadius > 0.0 && !mNormal.isZeroLength();
}

void TsDbCircularCurve::dxfOutCircle(TsDbDxfFiler* filer) const
{
    // The marker is this fixed name whichever subclass calls.
    filer->writeSubclassMarker("TsDbCircle");
    filer->writeDouble(39, mThickness);
    filer->writePoint3d(10, mCenter);
    filer->writeDouble(40, mRadius);
    filer->writeVector3d(210, mNormal);
}

bool TsDbCircularCurve::dxfInItem(const TsResBufItem& item)
{
    switch (item.code) {
    case 10: mCenter = item.asPoint(); return true;
    // A radius that is not positive is consumed but ignored, so the circle keeps the one it had.
    case 40: if (item.asReal() > 0.0) mRadius = item.asReal(); return true;
    case 39: mThickness = item.asReal(); return true;
    case 210: return readDirection(item, mNormal);
    default: return TsDbCurve::dxfInItem(item);
    }
}
