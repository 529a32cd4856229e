/*
 * Implements the full circle on top of the shared centre, radius, normal and thickness. Curve
 * queries inherited from the base work on the temporary arc that geCurve builds, while area,
 * drawing, grips and listing compute straight from the members. Splitting goes through makePiece,
 * which turns a parameter range into an arc entity. Thickness affects drawing and filing but not
 * the geometry geCurve returns.
 */
#include <tsdb/entities/TsDbCircle.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDxfFiler.h>
#include <tsdb/entities/TsDbArc.h>
#include <tsdb/entities/TsDbListOutput.h>
#include <tsge/TsGeCircArc3d.h>
#include "src/TsDbEntityGeometry.h"

#include <cmath>
#include <numbers>

TSRX_DXF_DEFINE_MEMBERS(TsDbCircle, TsDbCurve, TsDb::kDHL_CURRENT, TsDb::kMReleaseCurrent, 0, "CIRCLE", nullptr);

using namespace TsDbEntityGeometry;

TsDbCircle::TsDbCircle() = default;

TsDbCircle::TsDbCircle(const TsGePoint3d& center, const TsGeVector3d& normal, double radius)
    : TsDbCircularCurve(center, normal, radius)
{
}

double TsDbCircle::circumference() const { assertReadEnabled(); return 2.0 * std::numbers::pi * mRadius; }

std::unique_ptr<TsGeCurve3d> TsDbCircle::geCurve() const
{
    return std::make_unique<TsGeCircArc3d>(mCenter, mNormal, mRadius);
}

Tsrn::ErrorStatus TsDbCircle::getArea(double& area) const
{
    assertReadEnabled();
    area = std::numbers::pi * mRadius * mRadius;
    return Tsrn::eOk;
}

// Turning the normal over makes the angle, and so the parameter, run the other way round; centre
// and radius stay as they are.
Tsrn::ErrorStatus TsDbCircle::reverseCurve()
{
    assertWriteEnabled();
    mNormal = -mNormal;
    return Tsrn::eOk;
}

// Called by getSplitCurves, which passes the new arc on to its own caller and copies the general
// entity properties. Thickness is not among the arc's constructor arguments, so it has to be
// carried over here.
TsDbCurve* TsDbCircle::makePiece(double fromParam, double toParam) const
{
    auto* arc = new TsDbArc(mCenter, mNormal, mRadius, fromParam, toParam);
    arc->setThickness(mThickness);
    return arc;
}

bool TsDbCircle::worldDraw(TsGiWorldDraw* wd) const
{
    assertReadEnabled();
    wd->geometry().circle(mCenter, mRadius, mNormal);
    // A thick circle is shown as two outlines, the second shifted along the normal by the
    // thickness; a negative thickness shifts it the other way.
    if (mThickness != 0.0)
        wd->geometry().circle(mCenter + mNormal * mThickness, mRadius, mNormal);
    return true;
}

// The order is a contract with moveGripPointsAt: index 0 is the centre, and 1 to 4 are the
// quadrants at 0, 90, 180 and 270 degrees. Each point gets one snap mode at the same index.
Tsrn::ErrorStatus TsDbCircle::getGripPoints(std::vector<TsGePoint3d>& gripPoints, std::vector<int>& osnapModes,
                                            std::vector<int>&) const
{
    assertReadEnabled();
    gripPoints.push_back(mCenter);
    osnapModes.push_back(TsDb::kOsModeCen);
    for (int q = 0; q < 4; ++q) {
        gripPoints.push_back(pointAt(mCenter, mNormal, mRadius, q * std::numbers::pi / 2.0));
        osnapModes.push_back(TsDb::kOsModeQuad);
    }
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbCircle::moveGripPointsAt(const std::vector<int>& indices, const TsGeVector3d& offset)
{
    // Every index is checked before anything is written, so a bad one leaves the circle unchanged.
    for (int i : indices)
        if (i < 0 || i > 4)
            return Tsrn::eInvalidIndex;
    assertWriteEnabled();
    // The centre wins over any quadrant moved with it: the circle then moves as a whole and keeps
    // its radius.
    for (int i : indices) {
        if (i == 0) {
            mCenter += offset;
            return Tsrn::eOk;
        }
    }
    if (!indices.empty()) {
        // A quadrant grip sets the radius to its new distance from the centre, in the plane.
        const TsGePoint3d q = pointAt(mCenter, mNormal, mRadius, (indices.front() - 1) * std::numbers::pi / 2.0) + offset;
        // Only the first index counts here. With radius 5, pulling a quadrant grip outward by 2
        // gives 7, while an offset along the normal is projected away and leaves 5. A grip dropped
        // on the centre keeps the old radius, since zero is not a valid one.
        const TsGeVector3d d = (q - mCenter).orthoProject(mNormal);
        if (d.length() > 0.0)
            mRadius = d.length();
    }
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbCircle::transformBy(const TsGeMatrix3d& xform)
{
    return transformCircleBy(xform) ? Tsrn::eOk : Tsrn::eNotApplicable;
}

void TsDbCircle::list() const
{
    assertReadEnabled();
    std::string out;
    listCommon(out, "CIRCLE");
    out += "            center point, " + formatPoint(mCenter) + "\n";
    out += "            radius " + formatDouble(mRadius) + "\n";
    out += "     circumference " + formatDouble(2.0 * std::numbers::pi * mRadius) + "\n";
    out += "              area " + formatDouble(std::numbers::pi * mRadius * mRadius) + "\n";
    tsdbListPrint(out);
}

// The order here is the binary format: base fields, then centre, radius and normal, then
// thickness. dwgInFields must read in the same order.
Tsrn::ErrorStatus TsDbCircle::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbCurve::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    dwgOutCircle(filer);
    filer->writeDouble(mThickness);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDbCircle::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsDbCurve::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    dwgInCircle(filer);
    filer->readDouble(&mThickness);
    // A filer error is reported as itself; only values that were read successfully are judged for
    // soundness.
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    return circleIsSound() ? Tsrn::eOk : Tsrn::eDwgObjectCorrupt;
}

Tsrn::ErrorStatus TsDbCircle::dxfOutFields(TsDbDxfFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbCurve::dxfOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // Thickness goes out inside this call, unlike in the binary format, where it is written
    // separately.
    dxfOutCircle(filer);
    return filer->filerStatus();
}
