/*
 * Holds circles as centre, normal and radius, and arcs as a circle plus two end points. Angles run
 * counter-clockwise about the normal from a reference direction that perpVector derives from it,
 * so pointOn and paramOn undo each other on the circle. An arc stores no angles: its sweep goes
 * from mStart to mEnd about the normal and is worked out when needed. Copying, auditing and filing
 * handle the base class first, then the circle, then the arc ends.
 */
#include "sketch/TsFwVirtualCircle.h"

#include "sketch/TsFwVirtualLine.h"

#include <tsdb/TsDbDwgFiler.h>

#include <cmath>

FW_DEFINE_RUNTIME(TsFwVirtualCircle, TsFwVirtualCurve)
FW_DEFINE_RUNTIME(TsFwVirtualArc, TsFwVirtualCircle)

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr double kResAbs = 1e-6;
} // namespace

TsGeCircArc3d TsFwVirtualCircle::circArc() const { return TsGeCircArc3d(mCenter, mNormal, mRadius); }

void TsFwVirtualCircle::setCenterPoint(const TsGePoint3d& p)
{
    assertWriteEnabled();
    mCenter = p;
}

void TsFwVirtualCircle::setRadius(double r)
{
    assertWriteEnabled();
    mRadius = r;
}

void TsFwVirtualCircle::setNormal(const TsGeVector3d& n)
{
    assertWriteEnabled();
    // A vector too short to have a direction is stored unchanged, which auditNode then reports.
    mNormal = n.length() > 1e-12 ? n.normal() : n;
}

void TsFwVirtualCircle::setCircArc(const TsGeCircArc3d& arc)
{
    mCenter = arc.center();
    mNormal = arc.normal();
    mRadius = arc.radius();
}

TsGePoint3d TsFwVirtualCircle::pointOn(const TsGeCircArc3d& circle, double a)
{
    const TsGeVector3d n = circle.normal().normal();
    // Both u and n x u have the length of the radius. With n = (0,0,1) and u = (2,0,0), an angle
    // of pi/2 gives the centre plus (0,2,0).
    const TsGeVector3d u = n.perpVector().normal() * circle.radius();
    return circle.center() + u * std::cos(a) + n.crossProduct(u) * std::sin(a);
}

double TsFwVirtualCircle::paramOn(const TsGeCircArc3d& circle, const TsGePoint3d& p)
{
    const TsGeVector3d n = circle.normal().normal();
    TsGeVector3d v = p - circle.center();
    // Dropping the part along the normal lets a point off the plane count by its projection. A
    // point on the axis has no angle and is given the reference direction.
    v -= n * v.dotProduct(n);
    const TsGeVector3d u = n.perpVector().normal();
    if (v.length() < 1e-10)
        v = u;
    const double a = std::atan2(v.dotProduct(n.crossProduct(u)), v.dotProduct(u));
    // The result lies above 0 and goes up to 2 pi, so the reference direction itself reads as 2
    // pi, not 0. An atan2 result of -pi/2 becomes 3 pi/2.
    return a > 0.0 ? a : a + kTwoPi;
}

TsGePoint3d TsFwVirtualCircle::project(const TsGePoint3d& p) const { return pointAtParam(paramAtPoint(p)); }

// The points are ignored, since a full circle has no ends to measure between.
double TsFwVirtualCircle::arcLength(const TsGePoint3d*, const TsGePoint3d*) const { return kTwoPi * mRadius; }

int TsFwVirtualCircle::transform(const TsGeMatrix3d& m)
{
    assertWriteEnabled();
    TsGeCircArc3d arc = circArc();
    arc.transformBy(m);
    setCircArc(arc);
    return 1;
}

double TsFwVirtualCircle::angleBetween(const TsGePoint3d& centre, const TsGePoint3d& p1, const TsGePoint3d& p2,
                                       const TsGeVector3d* normal)
{
    const TsGeVector3d d1 = (p1 - centre).normal();
    const TsGeVector3d d2 = (p2 - centre).normal();
    // Without a normal the axis follows the turn from p1 to p2, so the result is at most pi. With
    // one, the turn is counted counter-clockwise about it: from (1,0,0) to (0,-1,0) about (0,0,1)
    // gives 3 pi/2, but pi/2 without the normal. Parallel directions have no usable cross product,
    // so z stands in and the angle comes out as 0 or pi.
    TsGeVector3d axis = normal != nullptr ? *normal : d1.crossProduct(d2);
    axis = axis.length() < kResAbs ? TsGeVector3d(0, 0, 1) : axis.normal();
    double a = std::atan2(d1.crossProduct(d2).dotProduct(axis), d1.dotProduct(d2));
    if (a < 0.0)
        a += kTwoPi;
    return a;
}

int TsFwVirtualCircle::replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source)
{
    TsFwVirtualCurve::replicateVirtualGeometry(resolver, source);
    // A source that is not a circle leaves centre, normal and radius as they were.
    if (const auto* from = TsFwVirtualCircle::cast(&source))
        setCircArc(from->circArc());
    return 1;
}

bool TsFwVirtualCircle::auditNode()
{
    if (TsFwVirtualCurve::auditNode())
        return true;
    // True means the record is bad. The radius needs its own finite test because a NaN would pass
    // both range comparisons.
    return !sketchFinite(mCenter) || !sketchFinite(mNormal) || mNormal.length() < 1e-12 || !std::isfinite(mRadius) ||
           mRadius < 1e-10 || mRadius > kSketchCoordinateLimit;
}

Tsrn::ErrorStatus TsFwVirtualCircle::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwVirtualCurve::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    if (filesOwnFields(filer)) {
        filer->writePoint3d(mCenter);
        filer->writeDouble(mRadius);
        filer->writeVector3d(mNormal);
    }
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwVirtualCircle::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwVirtualCurve::dwgInFields(filer);
    if (es != Tsrn::eOk || !filesOwnFields(filer))
        return es;
    // The order must match dwgOutFields: centre, radius, normal, after the base fields.
    filer->readPoint3d(&mCenter);
    filer->readDouble(&mRadius);
    filer->readVector3d(&mNormal);
    return filer->filerStatus();
}

TsGePoint3d TsFwVirtualArc::midPoint() const
{
    const double a1 = paramAtPoint(mStart);
    double a2 = paramAtPoint(mEnd);
    // An arc that crosses the reference direction: raise its end by a turn.
    if (a2 < a1)
        a2 += kTwoPi;
    // With the start at 3 pi/2 and the end at pi/2, the end is raised to 5 pi/2 and the middle
    // falls at 2 pi, inside the arc. A plain average would give pi, on the opposite side.
    return pointAtParam(a1 + (a2 - a1) / 2.0);
}

void TsFwVirtualArc::setStartPoint(const TsGePoint3d& p)
{
    assertWriteEnabled();
    mStart = p;
}

void TsFwVirtualArc::setEndPoint(const TsGePoint3d& p)
{
    assertWriteEnabled();
    mEnd = p;
}

double TsFwVirtualArc::arcLength(const TsGePoint3d* p1, const TsGePoint3d* p2) const
{
    // The points are used as a pair; if either is null, the arc's own ends are measured. A quarter
    // turn at radius 2 gives pi.
    const TsGePoint3d a = p1 != nullptr && p2 != nullptr ? *p1 : mStart;
    const TsGePoint3d b = p1 != nullptr && p2 != nullptr ? *p2 : mEnd;
    const TsGeVector3d n = normal();
    return angleBetween(centerPoint(), a, b, &n) * radius();
}

int TsFwVirtualArc::replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source)
{
    TsFwVirtualCircle::replicateVirtualGeometry(resolver, source);
    if (const auto* from = TsFwVirtualArc::cast(&source)) {
        mStart = from->mStart;
        mEnd = from->mEnd;
    }
    return 1;
}

bool TsFwVirtualArc::auditNode()
{
    if (TsFwVirtualCircle::auditNode())
        return true;
    // Ends that coincide are rejected because they cannot tell an empty sweep from a full turn.
    return !sketchFinite(mStart) || !sketchFinite(mEnd) || (mEnd - mStart).length() < 1e-10;
}

Tsrn::ErrorStatus TsFwVirtualArc::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwVirtualCircle::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    if (filesOwnFields(filer)) {
        filer->writePoint3d(mStart);
        filer->writePoint3d(mEnd);
    }
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwVirtualArc::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwVirtualCircle::dwgInFields(filer);
    if (es != Tsrn::eOk || !filesOwnFields(filer))
        return es;
    filer->readPoint3d(&mStart);
    filer->readPoint3d(&mEnd);
    return filer->filerStatus();
}
