/*
 * Shared geometry for the entity classes: angles on a circle, bulge arcs, plane coordinates, and
 * the drawing and exploding of segments. Circle angles are measured in a frame built from the
 * normal alone, its perpVector and the cross product of the two, so angleAbout and pointAt agree
 * without storing a reference direction. A bulge becomes a curve in bulgeSegment and is recovered
 * in bulgeOf. Those curves then go to drawSegment for display or through segmentEntity to become
 * arcs and lines. The functions keep no state; only PlaneTransform carries values, computed once
 * and applied to many points.
 */
#include "src/TsDbEntityGeometry.h"
#include <tsdb/ResBufList.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace TsDbEntityGeometry {

// fmod keeps the sign of its argument, so a negative remainder is lifted by one turn: -pi/2
// becomes 3pi/2.
double normalizeAngle(double a)
{
    const double twoPi = 2.0 * std::numbers::pi;
    a = std::fmod(a, twoPi);
    if (a < 0.0)
        a += twoPi;
    // A tiny negative angle such as -1e-20 rounds to exactly 2pi when the turn is added; it must
    // become 0 to keep the upper bound exclusive.
    if (a >= twoPi)
        a = 0.0;
    return a;
}

// The direction need not be of unit length or lie in the plane: atan2 uses only the ratio of its
// two in-plane components.
double angleAbout(const TsGeVector3d& normal, const TsGeVector3d& direction)
{
    const TsGeVector3d n = normal.normal();
    const TsGeVector3d x = n.perpVector();
    const TsGeVector3d y = n.crossProduct(x);
    return normalizeAngle(std::atan2(direction.dotProduct(y), direction.dotProduct(x)));
}

// Must build the same x and y axes as angleAbout, otherwise a point made here would not give its
// angle back there.
TsGePoint3d pointAt(const TsGePoint3d& center, const TsGeVector3d& normal, double radius, double angle)
{
    const TsGeVector3d n = normal.normal();
    const TsGeVector3d x = n.perpVector();
    const TsGeVector3d y = n.crossProduct(x);
    return center + (x * std::cos(angle) + y * std::sin(angle)) * radius;
}

bool uniformScale(const TsGeMatrix3d& m, double& scale)
{
    TsGeTol tol;
    // The tolerance grows with the matrix, so rounding in a large scale is not mistaken for skew;
    // at a scale of 1000 it is 1e-6. When the test fails, the caller's scale is left untouched.
    tol.setEqualVector(1e-9 * std::max(1.0, m.scale()));
    if (!m.isUniScaledOrtho(tol))
        return false;
    scale = m.scale();
    return scale > 0.0;
}

// Takes x, y and elevation as coordinates in the frame of the normal, where elevation is the
// distance along the normal, and returns the world point.
TsGePoint3d planePoint(const TsGeVector3d& normal, double elevation, double x, double y)
{
    return TsGeMatrix3d::planeToWorld(normal) * TsGePoint3d(x, y, elevation);
}

Tsrn::ErrorStatus elevationPlane(const TsGeVector3d& normal, double elevation, TsGePlane& plane,
                                 TsDb::Planarity& planarity)
{
    plane.set(planePoint(normal, elevation, 0.0, 0.0), normal);
    planarity = TsDb::kPlanar;
    return Tsrn::eOk;
}

} // namespace TsDbEntityGeometry

#include <tsdb/entities/TsDbArc.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsge/TsGeCircArc3d.h>
#include <tsge/TsGeLineSeg3d.h>
#include <tsge/TsGePolyline3d.h>
#include <tsdb/entities/TsGiWorldDraw.h>
#include "src/TsDbSegmentCurve.h"

namespace TsDbEntityGeometry {

// The bulge is the tangent of a quarter of the sweep, which makes the arc's height bulge * chord /
// 2. From (0,0) to (2,0) with bulge 1 and normal Z, the middle point is (1,-1), a half circle. A
// negligible bulge, coincident ends or three points that give no circle yield a straight segment
// instead. The caller owns the result.
TsGeCurve3d* bulgeSegment(const TsGePoint3d& p1, const TsGePoint3d& p2, double bulge, const TsGeVector3d& normal)
{
    const TsGeVector3d v = p2 - p1;
    const double c = v.length();
    if (std::fabs(bulge) < 1e-12 || c <= 0.0)
        return new TsGeLineSeg3d(p1, p2);
    const TsGeVector3d n = normal.normal();
    const TsGeVector3d left = n.crossProduct(v).normal();
    const TsGePoint3d mid = p1 + v * 0.5;
    // The sagitta points to the right of the chord for a positive (counter-clockwise) bulge.
    const TsGePoint3d onArc = mid - left * (bulge * c * 0.5);
    auto* arc = new TsGeCircArc3d();
    if (!arc->set(p1, onArc, p2)) {
        delete arc;
        return new TsGeLineSeg3d(p1, p2);
    }
    return arc;
}

// Inverse of bulgeSegment: a half circle has sweep pi and gives tan(pi/4) = 1. The sign is
// negative when the arc's own normal points against the given one, and points that define no
// circle count as straight, 0.
double bulgeOf(const TsGePoint3d& p1, const TsGePoint3d& onArc, const TsGePoint3d& p2, const TsGeVector3d& normal)
{
    TsGeCircArc3d arc;
    if (!arc.set(p1, onArc, p2))
        return 0.0;
    const double sweep = arc.endAng() - arc.startAng();
    const double b = std::tan(sweep / 4.0);
    return arc.normal().dotProduct(normal) >= 0.0 ? b : -b;
}

} // namespace TsDbEntityGeometry

bool TsDbEntityGeometry::readDirection(const TsResBufItem& item, TsGeVector3d& direction)
{
    const TsGePoint3d p = item.asPoint();
    const TsGeVector3d v(p.x, p.y, p.z);
    // A zero vector has no direction, so the previous value stays. The answer is still true
    // because the item was recognised and must not be offered to a parent class.
    if (!v.isZeroLength())
        direction = v.normal();
    return true;
}

// The start angle is measured again in the entity's frame, and the end is start plus sweep so that
// it stays above the start: a start of 3pi/2 with a sweep of pi passes 5pi/2.
TsDbArc* TsDbEntityGeometry::arcEntity(const TsGeCircArc3d& a)
{
    const double sa = angleAbout(a.normal(), a.startPoint() - a.center());
    return new TsDbArc(a.center(), a.normal(), a.radius(), sa, sa + (a.endAng() - a.startAng()));
}

// Whatever is not a circular arc is reduced to the line between its ends, so only arcs and
// straight segments keep their shape. The caller owns the new entity.
TsDbCurve* TsDbEntityGeometry::segmentEntity(const TsGeCurve3d& segment)
{
    if (segment.isKindOf(TsGe::kCircArc3d))
        return arcEntity(static_cast<const TsGeCircArc3d&>(segment));
    TsGePoint3d p0, p1;
    segment.hasStartPoint(p0);
    segment.hasEndPoint(p1);
    return new TsDbLine(p0, p1);
}

void TsDbEntityGeometry::explodeSegments(const TsDbCurve& curve, std::vector<TsDbEntity*>& entitySet)
{
    const auto c = curve.geCurve();
    if (!c)
        return;
    // The cast is unchecked: a curve passed here must answer a TsDbSegmentCurve, or null, from
    // geCurve.
    const auto* segs = static_cast<const TsDbSegmentCurve*>(c.get());
    for (int i = 0; i < segs->numSegments(); ++i) {
        TsDbEntity* e = segmentEntity(*segs->segment(i));
        e->setPropertiesFrom(&curve);
        entitySet.push_back(e);
    }
}

// The arc carries its own normal and is given by its start vector and sweep; the normal argument
// serves only the straight case.
void TsDbEntityGeometry::drawSegment(TsGiWorldDraw* wd, const TsGeCurve3d& segment, const TsGeVector3d& normal)
{
    if (segment.isKindOf(TsGe::kCircArc3d)) {
        const auto& a = static_cast<const TsGeCircArc3d&>(segment);
        wd->geometry().circularArc(a.center(), a.radius(), a.normal(), a.startPoint() - a.center(),
                                   a.endAng() - a.startAng());
    } else {
        TsGePoint3d pts[2];
        segment.hasStartPoint(pts[0]);
        segment.hasEndPoint(pts[1]);
        wd->geometry().polyline(2, pts, &normal);
    }
}

std::vector<TsGePoint3d> TsDbEntityGeometry::drawnPoints(const TsGiWorldDraw* wd, const TsGeCurve3d& curve,
                                                        const TsGePoint3d& near)
{
    // A view that asks for no deviation at all would make the polyline endless.
    return TsGePolyline3d(curve, std::max(1e-6, wd->deviation(kTsGiMaxDevForCurve, near))).fitPoints();
}

// Read the product from right to left: old plane to world, the transformation, then world to the
// new plane. mNewNormal is set in the initialiser list because the body already needs it. A
// negative determinant marks a mirroring.
TsDbEntityGeometry::PlaneTransform::PlaneTransform(const TsGeMatrix3d& xform, const TsGeVector3d& normal,
                                                   double elevation)
    : mNewNormal((xform * normal).normal()), mElevation(elevation), mMirrored(xform.det() < 0.0)
{
    mToNewPlane = TsGeMatrix3d::worldToPlane(mNewNormal) * xform * TsGeMatrix3d::planeToWorld(normal);
}

TsGePoint3d TsDbEntityGeometry::PlaneTransform::operator()(double x, double y) const
{
    return mToNewPlane * TsGePoint3d(x, y, mElevation);
}
