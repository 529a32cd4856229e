/*
 * Represents a circular arc by centre, unit normal, unit in-plane reference vector, radius and an
 * angle range, and answers curve queries in closed form instead of by numeric search. The third
 * axis is not stored but recomputed as normal x reference wherever it is needed, so those two
 * vectors must stay unit length and perpendicular, which setAxes ensures. Point queries turn a
 * position into an angle with angleOf, then test it against the range with containsAngle. Both
 * intersection routines first find points on the full circles and then drop those outside the
 * ranges.
 */
#include <tsge/TsGeCircArc3d.h>
#include <tsge/TsGeLine3d.h>
#include <tsge/TsGePlane.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;
}

TsGeCircArc3d::TsGeCircArc3d() = default;

TsGeCircArc3d::TsGeCircArc3d(const TsGePoint3d& center, const TsGeVector3d& normal, double radius)
{
    set(center, normal, radius);
}

TsGeCircArc3d::TsGeCircArc3d(const TsGePoint3d& center, const TsGeVector3d& normal, const TsGeVector3d& refVec,
                             double radius, double startAngle, double endAngle)
{
    set(center, normal, refVec, radius, startAngle, endAngle);
}

// For collinear points set() returns false and the members keep their defaults, a unit circle
// about the origin's z axis.
TsGeCircArc3d::TsGeCircArc3d(const TsGePoint3d& start, const TsGePoint3d& point, const TsGePoint3d& end)
{
    set(start, point, end);
}

TsGeCircArc3d& TsGeCircArc3d::set(const TsGePoint3d& center, const TsGeVector3d& normal, double radius)
{
    const TsGeVector3d n = normal.normal();
    return set(center, n, n.perpVector(), radius, 0.0, kTwoPi);
}

TsGeCircArc3d& TsGeCircArc3d::set(const TsGePoint3d& center, const TsGeVector3d& normal, const TsGeVector3d& refVec,
                                  double radius, double startAngle, double endAngle)
{
    mCenter = center;
    mRadius = radius;
    setAxes(normal, refVec);
    return setAngles(startAngle, endAngle);
}

bool TsGeCircArc3d::set(const TsGePoint3d& start, const TsGePoint3d& point, const TsGePoint3d& end)
{
    const TsGeVector3d a = point - start, b = end - start;
    const TsGeVector3d n = a.crossProduct(b);
    // The cross product has length |a||b| sin(angle), so for large triangles this bounds the sine,
    // while the floor of 1.0 makes the test absolute for small ones. It comes before any member is
    // written.
    if (n.length() <= TsGeContext::gTol.equalVector() * std::max(1.0, a.length() * b.length()))
        return false;
    // Circumcentre of the triangle.
    const TsGeVector3d toCenter = (n.crossProduct(a) * b.lengthSqrd() + b.crossProduct(n) * a.lengthSqrd()) /
                                  (2.0 * n.lengthSqrd());
    // With start (0,0,0), point (2,0,0) and end (0,2,0), n is (0,0,4) and toCenter is (32,32,0) /
    // 32 = (1,1,0).
    const TsGePoint3d c = start + toCenter;
    const TsGeVector3d ref = (start - c).normal();
    mCenter = c;
    mRadius = toCenter.length();
    // The normal a x b makes start, point, end run counter-clockwise, so increasing angles pass
    // through the middle point before the end.
    setAxes(n, ref);
    // The start angle must be 0, and the centre and axes must be set, before angleOf is called,
    // because it measures from them and returns a value at or above mStart. In the example above
    // the end comes out at 270 degrees.
    mStart = 0.0;
    mEnd = angleOf(end);
    // An end that rounds to angle 0 becomes a full turn, not an empty arc.
    if (mEnd <= 0.0)
        mEnd += kTwoPi;
    return true;
}

TsGeCircArc3d& TsGeCircArc3d::setAxes(const TsGeVector3d& normal, const TsGeVector3d& refVec)
{
    mNormal = normal.normal();
    // Keep the reference vector in the plane and of unit length.
    TsGeVector3d r = refVec - mNormal * refVec.dotProduct(mNormal);
    // A reference vector parallel to the normal, or zero, leaves nothing in the plane, so an
    // arbitrary perpendicular takes its place.
    if (r.isZeroLength())
        r = mNormal.perpVector();
    mRef = r.normal();
    return *this;
}

TsGeCircArc3d& TsGeCircArc3d::setAngles(double startAngle, double endAngle)
{
    mStart = startAngle;
    mEnd = endAngle;
    // A range from 270 to 90 degrees is short by 180, which rounds up to one turn and gives 270 to
    // 450. Equal angles stay an empty range, and ranges longer than a turn are kept as given.
    if (mEnd < mStart) {
        const double turns = std::ceil((mStart - mEnd) / kTwoPi);
        mEnd += turns * kTwoPi;
    }
    return *this;
}

bool TsGeCircArc3d::isFullCircle() const
{
    // Only a sweep of one turn counts; two turns do not.
    return std::fabs((mEnd - mStart) - kTwoPi) <= 1e-12;
}

void TsGeCircArc3d::getPlane(TsGePlane& plane) const
{
    plane.set(mCenter, mRef, mNormal.crossProduct(mRef));
}

TsGePoint3d TsGeCircArc3d::evalPoint(double t) const
{
    const TsGeVector3d y = mNormal.crossProduct(mRef);
    return mCenter + (mRef * std::cos(t) + y * std::sin(t)) * mRadius;
}

TsGePoint3d TsGeCircArc3d::evalPoint(double t, int numDeriv, std::vector<TsGeVector3d>& derivatives) const
{
    const TsGeVector3d y = mNormal.crossProduct(mRef);
    // Sized before the loop writes by index; a negative count gives an empty list.
    derivatives.assign(numDeriv > 0 ? numDeriv : 0, TsGeVector3d());
    const double c = std::cos(t), s = std::sin(t);
    // The k-th derivative of (cos, sin) is the pair turned by k quarter turns.
    const double cs[4][2] = {{c, s}, {-s, c}, {-c, -s}, {s, -c}};
    for (int k = 1; k <= numDeriv; ++k)
        derivatives[k - 1] = (mRef * cs[k % 4][0] + y * cs[k % 4][1]) * mRadius;
    return evalPoint(t);
}

TsGeCurve3d& TsGeCircArc3d::reverseParam()
{
    // Flipping the normal mirrors angles: t becomes -t.
    mNormal = -mNormal;
    // The range is negated and its ends swapped so that start stays below end: [0, 90] degrees
    // becomes [-90, 0], and the new start is the old end point.
    const double s = -mEnd, e = -mStart;
    mStart = s;
    mEnd = e;
    return *this;
}

TsGeCircArc3d& TsGeCircArc3d::transformBy(const TsGeMatrix3d& m)
{
    // The second axis has to be taken before the normal changes. Rebuilding the normal from both
    // transformed axes makes it follow a mirroring, so the angle range needs no change.
    const TsGeVector3d y = mNormal.crossProduct(mRef);
    TsGeVector3d r = m * mRef, yy = m * y;
    mCenter = m * mCenter;
    mRadius *= r.length();
    mNormal = r.crossProduct(yy).normal();
    mRef = r.normal();
    return *this;
}

double TsGeCircArc3d::angleOf(const TsGePoint3d& p) const
{
    const TsGeVector3d d = p - mCenter;
    const TsGeVector3d y = mNormal.crossProduct(mRef);
    // Within a turn of the start by fmod: stepping turn by turn never ends for a far-off start.
    double a = mStart + std::fmod(std::atan2(d.dotProduct(y), d.dotProduct(mRef)) - mStart, kTwoPi);
    // fmod keeps the sign of its first argument, so the sum can lie up to a turn below the start.
    // With a start of 270 degrees, a point at 0 gives 0 here and is lifted to 360.
    if (a < mStart)
        a += kTwoPi;
    // Rounding in the addition above can land exactly on start + 2pi, which belongs to the start.
    if (a >= mStart + kTwoPi)
        a -= kTwoPi;
    return a;
}

bool TsGeCircArc3d::containsAngle(double a, const TsGeTol& tol, double& inInterval) const
{
    // a is in [start, start + 2pi); also accept a just below the start.
    const double angTol = mRadius > 0.0 ? tol.equalPoint() / mRadius : 0.0;
    // The length tolerance divided by the radius is an angle. An accepted angle just past the end
    // is pulled back to mEnd, so the result stays in the range; on false inInterval is not
    // written.
    if (a <= mEnd + angTol) {
        inInterval = std::min(a, mEnd);
        return true;
    }
    if (a >= mStart + kTwoPi - angTol) {
        inInterval = mStart;
        return true;
    }
    return false;
}

double TsGeCircArc3d::paramOf(const TsGePoint3d& p, const TsGeTol& tol) const
{
    const TsGeVector3d d = p - mCenter;
    const TsGeVector3d inPlane = d - mNormal * d.dotProduct(mNormal);
    if (inPlane.isZeroLength(tol))
        return mStart; // every point of the circle is as close
    const double a = angleOf(p);
    double t;
    if (containsAngle(a, tol, t))
        return t;
    // Outside the arc: the nearer end.
    const double ds = evalPoint(mStart).distanceTo(p), de = evalPoint(mEnd).distanceTo(p);
    return ds <= de ? mStart : mEnd;
}

double TsGeCircArc3d::length(double fromParam, double toParam, double) const
{
    // Exact for a circle, so the tolerance goes unused and the order of the two parameters does
    // not matter.
    return std::fabs(toParam - fromParam) * mRadius;
}

double TsGeCircArc3d::paramAtLength(double datumParam, double len, bool posParamDir, double) const
{
    if (mRadius == 0.0)
        return datumParam;
    // Inverse of length(): radius 2 and length 3 move the angle by 1.5. The result is not limited
    // to the arc's range.
    return datumParam + (posParamDir ? 1.0 : -1.0) * len / mRadius;
}

bool TsGeCircArc3d::isClosed(const TsGeTol& tol) const
{
    return isFullCircle() || startPoint().isEqualTo(endPoint(), tol);
}

bool TsGeCircArc3d::isPeriodic(double& period) const
{
    // The period is set even when the arc is not a full circle and the answer is false.
    period = kTwoPi;
    return isFullCircle();
}

bool TsGeCircArc3d::isPlanar(TsGePlane& plane, const TsGeTol&) const
{
    getPlane(plane);
    return true;
}

void TsGeCircArc3d::circleHits(const TsGeLinearEnt3d& line, std::vector<TsGePoint3d>& hits, const TsGeTol& tol) const
{
    TsGePlane plane;
    getPlane(plane);
    const TsGeVector3d d = line.direction();
    if (std::fabs(d.dotProduct(mNormal)) > tol.equalVector()) {
        // Line crosses the plane: one candidate.
        const double t = (mCenter - line.pointOnLine()).dotProduct(mNormal) / d.dotProduct(mNormal);
        const TsGePoint3d p = line.pointOnLine() + d * t;
        // The crossing point lies in the circle's plane, so it is on the circle when its distance
        // from the centre equals the radius.
        if (std::fabs(p.distanceTo(mCenter) - mRadius) <= tol.equalPoint())
            hits.push_back(p);
        return;
    }
    if (!plane.isOn(line.pointOnLine(), tol))
        return;
    // In the plane: foot of the perpendicular from the centre, then +-h along the line.
    const TsGePoint3d foot = line.pointOnLine() + d * (mCenter - line.pointOnLine()).dotProduct(d);
    const double dist = foot.distanceTo(mCenter);
    if (dist > mRadius + tol.equalPoint())
        return;
    // Near tangency gives one point instead of two almost equal ones. Past this test dist is below
    // the radius, which keeps the square root real.
    if (std::fabs(dist - mRadius) <= tol.equalPoint()) {
        hits.push_back(foot);
        return;
    }
    const double h = std::sqrt(mRadius * mRadius - dist * dist);
    hits.push_back(foot - d * h);
    hits.push_back(foot + d * h);
}

bool TsGeCircArc3d::intersectWith(const TsGeLinearEnt3d& line, int& numInt, TsGePoint3d& p1, TsGePoint3d& p2,
                                  const TsGeTol& tol) const
{
    std::vector<TsGePoint3d> hits;
    circleHits(line, hits, tol);
    numInt = 0;
    for (const TsGePoint3d& p : hits) {
        double t;
        if (!containsAngle(angleOf(p), tol, t))
            continue;
        TsGeInterval iv;
        line.getInterval(iv);
        // The change of position per unit of the line's own parameter, so u compares directly with
        // its interval, and ptol is the point tolerance in the same units.
        const TsGeVector3d dir = line.evalPoint(1.0) - line.evalPoint(0.0);
        const double u = (p - line.pointOnLine()).dotProduct(dir) / dir.lengthSqrd();
        const double ptol = tol.equalPoint() / dir.length();
        if ((iv.isBoundedBelow() && u < iv.lowerBound() - ptol) || (iv.isBoundedAbove() && u > iv.upperBound() + ptol))
            continue;
        (numInt == 0 ? p1 : p2) = p;
        ++numInt;
    }
    return numInt > 0;
}

bool TsGeCircArc3d::intersectWith(const TsGeCircArc3d& arc, int& numInt, TsGePoint3d& p1, TsGePoint3d& p2,
                                  const TsGeTol& tol) const
{
    numInt = 0;
    TsGePlane a, b;
    getPlane(a);
    arc.getPlane(b);
    std::vector<TsGePoint3d> hits;
    if (a.isCoplanarWith(b, tol)) {
        const TsGeVector3d d = arc.mCenter - mCenter;
        const double dist = d.length();
        if (dist <= tol.equalPoint())
            return false; // concentric (or identical): no isolated points
        const double r1 = mRadius, r2 = arc.mRadius;
        if (dist > r1 + r2 + tol.equalPoint() || dist < std::fabs(r1 - r2) - tol.equalPoint())
            return false;
        // Distance from this centre to the chord shared by both circles. Radii 5 and 5 with
        // centres 6 apart give x = 3 and h2 = 16, so the points lie 4 to either side of base.
        const double x = (dist * dist + r1 * r1 - r2 * r2) / (2.0 * dist);
        const double h2 = r1 * r1 - x * x;
        const TsGeVector3d u = d / dist;
        const TsGePoint3d base = mCenter + u * x;
        // Half-chords up to twice the tolerance count as tangency.
        if (h2 <= tol.equalPoint() * tol.equalPoint() * 4.0 || h2 <= 0.0) {
            hits.push_back(base);
        } else {
            const TsGeVector3d v = mNormal.crossProduct(u);
            const double h = std::sqrt(h2);
            hits.push_back(base + v * h);
            hits.push_back(base - v * h);
        }
    } else {
        // In different planes, shared points can lie only on the line where the planes meet, so
        // that line is cut with this circle and the hits are tested against the other.
        TsGeLine3d common;
        if (!a.intersectWith(b, common, tol))
            return false;
        std::vector<TsGePoint3d> mine;
        circleHits(common, mine, tol);
        for (const TsGePoint3d& p : mine)
            if (std::fabs(p.distanceTo(arc.mCenter) - arc.mRadius) <= tol.equalPoint())
                hits.push_back(p);
    }
    for (const TsGePoint3d& p : hits) {
        double t;
        // The point must lie within both arcs; t only receives the clamped angle and is not used.
        // At most two hits exist, so p1 and p2 are enough, and they stay untouched when nothing is
        // found.
        if (!containsAngle(angleOf(p), tol, t) || !arc.containsAngle(arc.angleOf(p), tol, t))
            continue;
        (numInt == 0 ? p1 : p2) = p;
        ++numInt;
    }
    return numInt > 0;
}
