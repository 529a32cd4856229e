/*
 * Represents an elliptical arc by a center, two axes, two radii and an angle range, and evaluates
 * it directly with cosine and sine. The constructors that take arguments go through set, which
 * leaves the axes to setAxes and the range to setAngles, so those two establish the form the
 * evaluators rely on. reverseParam and transformBy rewrite axes and angles together, because
 * changing one without the other would trace different points.
 */
#include <tsge/TsGeEllipArc3d.h>
#include <tsge/TsGeCircArc3d.h>
#include <tsge/TsGePlane.h>

#include <cmath>
#include <numbers>

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;
}

TsGeEllipArc3d::TsGeEllipArc3d(const TsGeCircArc3d& arc) { set(arc); }

TsGeEllipArc3d::TsGeEllipArc3d(const TsGePoint3d& center, const TsGeVector3d& majorAxis, const TsGeVector3d& minorAxis,
                               double majorRadius, double minorRadius, double startAngle, double endAngle)
{
    set(center, majorAxis, minorAxis, majorRadius, minorRadius, startAngle, endAngle);
}

TsGeEllipArc3d& TsGeEllipArc3d::set(const TsGePoint3d& center, const TsGeVector3d& majorAxis,
                                    const TsGeVector3d& minorAxis, double majorRadius, double minorRadius,
                                    double startAngle, double endAngle)
{
    mCenter = center;
    mMajorRadius = majorRadius;
    mMinorRadius = minorRadius;
    setAxes(majorAxis, minorAxis);
    return setAngles(startAngle, endAngle);
}

TsGeEllipArc3d& TsGeEllipArc3d::set(const TsGeCircArc3d& arc)
{
    // normal x refVec lies in the arc's plane, perpendicular to refVec, so major x minor gives
    // back the arc's normal and the angles can be passed on unchanged.
    return set(arc.center(), arc.refVec(), arc.normal().crossProduct(arc.refVec()), arc.radius(), arc.radius(),
               arc.startAng(), arc.endAng());
}

TsGeEllipArc3d& TsGeEllipArc3d::setAxes(const TsGeVector3d& majorAxis, const TsGeVector3d& minorAxis)
{
    // The major axis keeps its direction and only the minor one is corrected: (2,0,0) with (1,3,0)
    // gives (1,0,0) and (0,1,0).
    mMajor = majorAxis.normal();
    // Minor axis made exactly perpendicular, keeping its side.
    TsGeVector3d m = minorAxis - mMajor * minorAxis.dotProduct(mMajor);
    // A minor axis parallel to the major one leaves nothing after the projection, so a
    // perpendicular is chosen instead.
    if (m.isZeroLength())
        m = mMajor.perpVector();
    mMinor = m.normal();
    return *this;
}

TsGeEllipArc3d& TsGeEllipArc3d::setAngles(double startAngle, double endAngle)
{
    mStart = startAngle;
    mEnd = endAngle;
    // Adds the fewest whole turns that lift the end to the start: from 3pi/2 to pi/2 takes
    // ceil(0.5) = 1 turn, so the end becomes 5pi/2. A sweep longer than one turn is kept as given.
    if (mEnd < mStart)
        mEnd += std::ceil((mStart - mEnd) / kTwoPi) * kTwoPi;
    return *this;
}

bool TsGeEllipArc3d::isCircular(const TsGeTol& tol) const
{
    return std::fabs(mMajorRadius - mMinorRadius) <= tol.equalPoint();
}

void TsGeEllipArc3d::getPlane(TsGePlane& plane) const
{
    plane.set(mCenter, mMajor, mMinor);
}

TsGePoint3d TsGeEllipArc3d::evalPoint(double t) const
{
    return mCenter + mMajor * (mMajorRadius * std::cos(t)) + mMinor * (mMinorRadius * std::sin(t));
}

TsGePoint3d TsGeEllipArc3d::evalPoint(double t, int numDeriv, std::vector<TsGeVector3d>& derivatives) const
{
    derivatives.assign(numDeriv > 0 ? numDeriv : 0, TsGeVector3d());
    const double c = std::cos(t), s = std::sin(t);
    // Row k % 4 holds the factors of the k-th derivative, since cosine and sine repeat after four:
    // the fifth derivative uses row 1 again.
    const double cs[4][2] = {{c, s}, {-s, c}, {-c, -s}, {s, -c}};
    for (int k = 1; k <= numDeriv; ++k)
        derivatives[k - 1] = mMajor * (mMajorRadius * cs[k % 4][0]) + mMinor * (mMinorRadius * cs[k % 4][1]);
    return evalPoint(t);
}

TsGeCurve3d& TsGeEllipArc3d::reverseParam()
{
    // With the minor axis negated, the point at -t is the old point at t, so the range [0, pi/2]
    // becomes [-pi/2, 0]. The normal flips as well.
    mMinor = -mMinor;
    const double s = -mEnd, e = -mStart;
    mStart = s;
    mEnd = e;
    return *this;
}

TsGeEllipArc3d& TsGeEllipArc3d::transformBy(const TsGeMatrix3d& m)
{
    // The radii are multiplied in before mapping, so scaling and shear show up in the lengths and
    // angle of u and v.
    const TsGeVector3d u = m * (mMajor * mMajorRadius);
    const TsGeVector3d v = m * (mMinor * mMinorRadius);
    mCenter = m * mCenter;
    // P(t) = c + u cos t + v sin t. With t = s + t0 the vectors become
    // a = u cos t0 + v sin t0 and b = -u sin t0 + v cos t0, perpendicular for this t0.
    const double t0 = 0.5 * std::atan2(2.0 * u.dotProduct(v), u.lengthSqrd() - v.lengthSqrd());
    TsGeVector3d a = u * std::cos(t0) + v * std::sin(t0);
    TsGeVector3d b = u * -std::sin(t0) + v * std::cos(t0);
    // Stretching a unit circle by 3 in y gives u = (1,0,0), v = (0,3,0) and t0 = pi/2, hence a =
    // (0,3,0) and b = (-1,0,0); the old angle 0 becomes -pi/2 and still yields u.
    double shift = t0;
    if (b.length() > a.length()) {
        // Make a the major axis: s = r + pi/2 gives a' = b, b' = -a.
        const TsGeVector3d na = b, nb = -a;
        a = na;
        b = nb;
        shift += std::numbers::pi / 2.0;
    }
    mMajorRadius = a.length();
    mMinorRadius = b.length();
    mMajor = a.normal();
    mMinor = b.normal();
    // The new parameter is the old one minus the shift, so both ends move equally and the sweep is
    // preserved.
    mStart -= shift;
    mEnd -= shift;
    return *this;
}

bool TsGeEllipArc3d::isClosed(const TsGeTol& tol) const
{
    // The second test also accepts arcs whose ends meet without a sweep of exactly one turn, such
    // as two full turns.
    return std::fabs((mEnd - mStart) - kTwoPi) <= 1e-12 || startPoint().isEqualTo(endPoint(), tol);
}

bool TsGeEllipArc3d::isPeriodic(double& period) const
{
    // The period is filled in even when the answer is false.
    period = kTwoPi;
    return std::fabs((mEnd - mStart) - kTwoPi) <= 1e-12;
}

bool TsGeEllipArc3d::isPlanar(TsGePlane& plane, const TsGeTol&) const
{
    getPlane(plane);
    return true;
}
