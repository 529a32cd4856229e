/*
 * Implements a circular arc as a circle (center, normal, radius) plus a start and an end angle,
 * running counter-clockwise about the normal. The end angle may be smaller than the start, so
 * drawing, the middle grip, the curve geometry and the listed length all take the sweep from
 * totalAngle instead of subtracting. Operations that alter the plane work from end points in space
 * and measure the angles again afterwards, because the zero direction depends on the normal.
 */
#include <tsdb/entities/TsDbArc.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDxfFiler.h>
#include <tsdb/entities/TsDbListOutput.h>
#include <tsge/TsGeCircArc3d.h>
#include "src/TsDbEntityGeometry.h"

#include <cmath>
#include <numbers>

TSRX_DXF_DEFINE_MEMBERS(TsDbArc, TsDbCurve, TsDb::kDHL_CURRENT, TsDb::kMReleaseCurrent, 0, "ARC", nullptr);

using namespace TsDbEntityGeometry;

TsDbArc::TsDbArc() = default;

TsDbArc::TsDbArc(const TsGePoint3d& center, double radius, double startAngle, double endAngle)
    : TsDbArc(center, TsGeVector3d::kZAxis, radius, startAngle, endAngle)
{
}

TsDbArc::TsDbArc(const TsGePoint3d& center, const TsGeVector3d& normal, double radius, double startAngle,
                 double endAngle)
    : TsDbCircularCurve(center, normal, radius), mStart(normalizeAngle(startAngle)), mEnd(normalizeAngle(endAngle))
{
}

double TsDbArc::startAngle() const { assertReadEnabled(); return mStart; }
double TsDbArc::endAngle() const { assertReadEnabled(); return mEnd; }

// A sweep of zero or less means the arc passes the zero direction, so a full turn is added: 270 to
// 90 degrees gives -180 + 360 = 180. Equal angles therefore count as a full circle, not an empty
// arc.
double TsDbArc::totalAngle() const
{
    assertReadEnabled();
    double sweep = mEnd - mStart;
    if (sweep <= 0.0)
        sweep += 2.0 * std::numbers::pi;
    return sweep;
}

Tsrn::ErrorStatus TsDbArc::setStartAngle(double a)
{
    assertWriteEnabled();
    mStart = normalizeAngle(a);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbArc::setEndAngle(double a)
{
    assertWriteEnabled();
    mEnd = normalizeAngle(a);
    return Tsrn::eOk;
}

std::unique_ptr<TsGeCurve3d> TsDbArc::geCurve() const
{
    // The end parameter is start plus sweep, not mEnd, so parameters rise along the curve even
    // across the zero direction: 270 to 90 degrees becomes 270 to 450.
    return std::make_unique<TsGeCircArc3d>(mCenter, mNormal, mNormal.perpVector(), mRadius, mStart,
                                           mStart + totalAngle());
}

Tsrn::ErrorStatus TsDbArc::reverseCurve()
{
    assertWriteEnabled();
    // The same points traversed the other way: flip the normal and mirror the angles.
    const TsGePoint3d s = pointAt(mCenter, mNormal, mRadius, mStart);
    const TsGePoint3d e = pointAt(mCenter, mNormal, mRadius, mEnd);
    // Both end points must be taken before this flip. The zero direction is derived from the
    // normal, so the old angles mean nothing afterwards; the old end point supplies the new start
    // angle and the old start point the new end.
    mNormal = -mNormal;
    mStart = angleAbout(mNormal, e - mCenter);
    mEnd = angleAbout(mNormal, s - mCenter);
    return Tsrn::eOk;
}

TsDbCurve* TsDbArc::makePiece(double fromParam, double toParam) const
{
    // The constructor normalizes both parameters, so a piece from 300 to 400 degrees is stored as
    // 300 to 40 and still sweeps 100. The caller receives the new object; thickness is no
    // constructor argument and is copied separately.
    auto* arc = new TsDbArc(mCenter, mNormal, mRadius, fromParam, toParam);
    arc->mThickness = mThickness;
    return arc;
}

bool TsDbArc::worldDraw(TsGiWorldDraw* wd) const
{
    assertReadEnabled();
    // A unit circle about the origin turns the start angle into a direction vector.
    const TsGeVector3d sv = pointAt(TsGePoint3d::kOrigin, mNormal, 1.0, mStart).asVector();
    wd->geometry().circularArc(mCenter, mRadius, mNormal, sv, totalAngle());
    if (mThickness != 0.0)
        wd->geometry().circularArc(mCenter + mNormal * mThickness, mRadius, mNormal, sv, totalAngle());
    return true;
}

Tsrn::ErrorStatus TsDbArc::getGripPoints(std::vector<TsGePoint3d>& gripPoints, std::vector<int>& osnapModes,
                                         std::vector<int>&) const
{
    assertReadEnabled();
    gripPoints.push_back(pointAt(mCenter, mNormal, mRadius, mStart));
    // Half the sweep is added to the start, since averaging the two angles fails across zero: for
    // 270 to 90 degrees the average, 180, lies off the arc, while 270 + 90 = 360 is its middle.
    gripPoints.push_back(pointAt(mCenter, mNormal, mRadius, mStart + totalAngle() * 0.5));
    gripPoints.push_back(pointAt(mCenter, mNormal, mRadius, mEnd));
    gripPoints.push_back(mCenter);
    osnapModes.insert(osnapModes.end(), {TsDb::kOsModeEnd, TsDb::kOsModeMid, TsDb::kOsModeEnd, TsDb::kOsModeCen});
    return Tsrn::eOk;
}

// Indices follow the order of getGripPoints: start, middle, end, center. They are all checked
// before anything changes, and one bad index rejects the whole call.
Tsrn::ErrorStatus TsDbArc::moveGripPointsAt(const std::vector<int>& indices, const TsGeVector3d& offset)
{
    for (int i : indices)
        if (i < 0 || i > 3)
            return Tsrn::eInvalidIndex;
    if (indices.empty())
        return Tsrn::eOk;
    assertWriteEnabled();
    std::vector<TsGePoint3d> g;
    std::vector<int> m, ids;
    getGripPoints(g, m, ids);
    // Flags make a repeated index move its grip only once.
    bool moved[4] = {false, false, false, false};
    for (int i : indices)
        moved[i] = true;
    // Moving the center, or all three points on the arc, shifts the arc without changing its
    // shape.
    if (moved[3] || (moved[0] && moved[1] && moved[2])) {
        mCenter += offset;
        return Tsrn::eOk;
    }
    for (int i = 0; i < 3; ++i)
        if (moved[i])
            g[static_cast<std::size_t>(i)] += offset;
    // The arc through the (moved) start, middle and end grips.
    TsGeCircArc3d arc;
    // If no circle can be set through the three points, the arc keeps its old fields.
    if (!arc.set(g[0], g[1], g[2]))
        return Tsrn::eInvalidInput;
    mCenter = arc.center();
    mRadius = arc.radius();
    if (arc.normal().dotProduct(mNormal) < 0.0) {
        // Keep the normal's side: counter-clockwise about it the arc runs from the end grip.
        mNormal = arc.normal() * -1.0;
        // Example with normal +Z and grips (1,0), (0,1), (-1,0): dragging the middle to (0,-1)
        // makes the points run clockwise. Start becomes 180 degrees at the old end grip and end
        // becomes 0 at the old start grip, a sweep of 180 through (0,-1).
        mStart = angleAbout(mNormal, g[2] - mCenter);
        mEnd = angleAbout(mNormal, g[0] - mCenter);
    } else {
        mNormal = arc.normal();
        mStart = angleAbout(mNormal, g[0] - mCenter);
        mEnd = angleAbout(mNormal, g[2] - mCenter);
    }
    return Tsrn::eOk;
}

bool TsDbArc::spansAngle(double angle) const
{
    // Measuring from the start removes the wrap at zero. For an arc from 270 to 90 degrees, angle
    // 0 gives 90 <= 180 and is inside; angle 180 gives 270 and is outside.
    return normalizeAngle(angle - mStart) <= totalAngle();
}

Tsrn::ErrorStatus TsDbArc::transformBy(const TsGeMatrix3d& xform)
{
    // The end points are computed before transformCircleBy replaces the circle, and the new angles
    // are then measured from them in the new plane.
    const TsGePoint3d sp = xform * pointAt(mCenter, mNormal, mRadius, mStart);
    const TsGePoint3d ep = xform * pointAt(mCenter, mNormal, mRadius, mEnd);
    if (!transformCircleBy(xform))
        return Tsrn::eNotApplicable;
    // A mirror reverses the sense of rotation about the transformed normal.
    const bool mirrored = xform.det() < 0.0;
    mStart = angleAbout(mNormal, (mirrored ? ep : sp) - mCenter);
    mEnd = angleAbout(mNormal, (mirrored ? sp : ep) - mCenter);
    return Tsrn::eOk;
}

void TsDbArc::list() const
{
    assertReadEnabled();
    std::string out;
    listCommon(out, "ARC");
    out += "            center point, " + formatPoint(mCenter) + "\n";
    out += "            radius " + formatDouble(mRadius) + "\n";
    out += "             start angle " + formatDouble(mStart * 180.0 / std::numbers::pi) + "\n";
    out += "               end angle " + formatDouble(mEnd * 180.0 / std::numbers::pi) + "\n";
    out += "                  length " + formatDouble(mRadius * totalAngle()) + "\n";
    tsdbListPrint(out);
}

Tsrn::ErrorStatus TsDbArc::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbCurve::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    dwgOutCircle(filer);
    filer->writeDouble(mStart);
    filer->writeDouble(mEnd);
    filer->writeDouble(mThickness);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDbArc::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsDbCurve::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    dwgInCircle(filer);
    filer->readDouble(&mStart);
    filer->readDouble(&mEnd);
    filer->readDouble(&mThickness);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // Checked only after the filer reports success, so the values tested were really read.
    if (!circleIsSound() || !std::isfinite(mStart) || !std::isfinite(mEnd))
        return Tsrn::eDwgObjectCorrupt;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbArc::dxfOutFields(TsDbDxfFiler* filer) const
{
    Tsrn::ErrorStatus es = TsDbCurve::dxfOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    dxfOutCircle(filer);
    filer->writeSubclassMarker("TsDbArc");
    filer->writeAngle(50, mStart);
    filer->writeAngle(51, mEnd);
    return filer->filerStatus();
}

bool TsDbArc::dxfInItem(const TsResBufItem& item)
{
    switch (item.code) {
    case 50: mStart = normalizeAngle(item.asReal()); return true;
    case 51: mEnd = normalizeAngle(item.asReal()); return true;
    default: return TsDbCircularCurve::dxfInItem(item);
    }
}

Tsrn::ErrorStatus TsDbArc::getClosestPointTo(const TsGePoint3d& givenPoint, TsGePoint3d& pointOnCurve, bool extend) const
{
    assertReadEnabled();
    if (!extend)
        return TsDbCurve::getClosestPointTo(givenPoint, pointOnCurve, false);
    // Built without angles, so the search covers the full circle.
    pointOnCurve = TsGeCircArc3d(mCenter, mNormal, mRadius).closestPointTo(givenPoint);
    return Tsrn::eOk;
}
