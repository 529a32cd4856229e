/*
 * Arithmetic behind 3D vectors: normalising, transforms, projections, angles and direction tests.
 * Matrix operations meet in setToProduct, and the direction tests compare normalised copies after
 * rejecting zero-length input. Where a plane is involved, only its axes are used and its origin is
 * read but ignored, because a vector has no position.
 */
#include <tsge/TsGeVector3d.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsge/TsGePlanarEnt.h>
#include <tsge/TsGeVector2d.h>

#include <algorithm>
#include <cmath>
#include <numbers>

TsGeVector3d::TsGeVector3d(const TsGePlanarEnt& plane, const TsGeVector2d& v)
{
    TsGePoint3d o;
    TsGeVector3d u, w;
    plane.get(o, u, w);
    *this = u * v.x + w * v.y;
}

double TsGeVector3d::length() const
{
    return std::sqrt(lengthSqrd());
}

TsGeVector3d TsGeVector3d::normal(const TsGeTol& tol) const
{
    TsGeVector3d v = *this;
    return v.normalize(tol);
}

TsGeVector3d& TsGeVector3d::normalize(const TsGeTol& tol)
{
    // Required by the overload but dropped, so callers of this form are not told when the vector
    // was too short.
    TsGe::ErrorCondition flag;
    return normalize(tol, flag);
}

TsGeVector3d& TsGeVector3d::normalize(const TsGeTol& tol, TsGe::ErrorCondition& flag)
{
    const double len = length();
    // Below the tolerance the vector is kept unchanged and k0This reports it, which avoids
    // dividing by a length near zero.
    if (len <= tol.equalVector()) {
        flag = TsGe::k0This;
        return *this;
    }
    flag = TsGe::kOk;
    return *this /= len;
}

TsGeVector3d TsGeVector3d::perpVector() const
{
    // Decides when the vector is too close to the Z axis for Z to serve as the helper: a cross
    // product of nearly parallel vectors is short and loses precision.
    constexpr double kLimit = 1.0 / 64.0;
    const TsGeVector3d n = normal();
    const TsGeVector3d w = (std::fabs(n.x) < kLimit && std::fabs(n.y) < kLimit) ? kYAxis : kZAxis;
    // For (0,0,1) the helper is Y and the result is (1,0,0); for (1,0,0) it is Z and the result is
    // (0,1,0). Plane frames built from a normal take their u axis from here, so a change would
    // turn their 2D coordinates.
    return w.crossProduct(n).normal();
}

TsGeVector3d operator*(const TsGeMatrix3d& m, const TsGeVector3d& v)
{
    TsGeVector3d r;
    return r.setToProduct(m, v);
}

TsGeVector3d& TsGeVector3d::setToProduct(const TsGeMatrix3d& m, const TsGeVector3d& v)
{
    // transformBy passes this same object as v, so without the copy the new x would be used in
    // computing y and z.
    const TsGeVector3d s = v;
    // The fourth column is left out, so translation has no effect on a vector.
    x = m.entry[0][0] * s.x + m.entry[0][1] * s.y + m.entry[0][2] * s.z;
    y = m.entry[1][0] * s.x + m.entry[1][1] * s.y + m.entry[1][2] * s.z;
    z = m.entry[2][0] * s.x + m.entry[2][1] * s.y + m.entry[2][2] * s.z;
    return *this;
}

TsGeVector3d& TsGeVector3d::transformBy(const TsGeMatrix3d& m)
{
    return setToProduct(m, *this);
}

TsGeVector3d& TsGeVector3d::rotateBy(double angle, const TsGeVector3d& axis)
{
    return transformBy(TsGeMatrix3d::rotation(angle, axis));
}

TsGeVector3d& TsGeVector3d::mirror(const TsGeVector3d& normalToPlane)
{
    const TsGeVector3d n = normalToPlane.normal();
    // Taking away the normal part twice flips it: (1,0,-1) mirrored with normal (0,0,1) becomes
    // (1,0,1).
    return *this -= n * (2.0 * dotProduct(n));
}

TsGeVector3d TsGeVector3d::orthoProject(const TsGeVector3d& planeNormal) const
{
    const TsGeVector3d n = planeNormal.normal();
    // Taking away the normal part once leaves the part lying in the plane.
    return *this - n * dotProduct(n);
}

TsGeVector3d TsGeVector3d::project(const TsGeVector3d& planeNormal, const TsGeVector3d& projectDir) const
{
    const double dn = projectDir.dotProduct(planeNormal);
    // A direction lying in the plane never reaches it, so the vector is returned unchanged instead
    // of dividing by a value near zero.
    if (std::fabs(dn) <= TsGeContext::gTol.equalVector())
        return *this;
    // The length of planeNormal cancels in the ratio: for (0,0,4), normal (0,0,2) and direction
    // (1,0,-1) it is 8 / -2, giving (4,0,0).
    return *this - projectDir * (dotProduct(planeNormal) / dn);
}

TsGeVector2d TsGeVector3d::convert2d(const TsGePlanarEnt& plane) const
{
    TsGePoint3d o;
    TsGeVector3d u, v;
    plane.get(o, u, v);
    return {dotProduct(u), dotProduct(v)};
}

double TsGeVector3d::angleTo(const TsGeVector3d& v) const
{
    const double c = dotProduct(v);
    const double s = crossProduct(v).length();
    // s is never negative, so the result lies in [0, pi]. The arctangent also stays accurate near
    // 0 and pi, where an arccosine would not.
    return std::atan2(s, c);
}

double TsGeVector3d::angleTo(const TsGeVector3d& v, const TsGeVector3d& reference) const
{
    double a = angleTo(v);
    // A cross product pointing against the reference means the turn exceeds half a circle: X to Y
    // is pi/2 about +Z but 3 pi/2 about -Z.
    if (crossProduct(v).dotProduct(reference) < 0.0)
        a = 2.0 * std::numbers::pi - a;
    // Subtracting a tiny angle can round to a full 2 pi, which wraps to 0.
    if (a >= 2.0 * std::numbers::pi)
        a = 0.0;
    return a;
}

double TsGeVector3d::angleOnPlane(const TsGePlanarEnt& plane) const
{
    TsGePoint3d o;
    TsGeVector3d u, v;
    plane.get(o, u, v);
    // The part along the normal does not matter: in the XY plane (0,-1,5) gives -pi/2, which the
    // next step turns into 3 pi/2.
    double a = std::atan2(dotProduct(v), dotProduct(u));
    if (a < 0.0)
        a += 2.0 * std::numbers::pi;
    if (a >= 2.0 * std::numbers::pi)
        a = 0.0;
    return a;
}

bool TsGeVector3d::isUnitLength(const TsGeTol& tol) const
{
    return std::fabs(length() - 1.0) <= tol.equalVector();
}

bool TsGeVector3d::isZeroLength(const TsGeTol& tol) const
{
    return length() <= tol.equalVector();
}

bool TsGeVector3d::isParallelTo(const TsGeVector3d& v, const TsGeTol& tol) const
{
    TsGe::ErrorCondition flag;
    return isParallelTo(v, tol, flag);
}

bool TsGeVector3d::isParallelTo(const TsGeVector3d& v, const TsGeTol& tol, TsGe::ErrorCondition& flag) const
{
    // This vector is tested before the argument, so if both are zero the flag says k0This.
    if (isZeroLength(tol)) {
        flag = TsGe::k0This;
        return false;
    }
    if (v.isZeroLength(tol)) {
        flag = TsGe::k0Arg1;
        return false;
    }
    flag = TsGe::kOk;
    // The length of the cross product of unit vectors is the sine of the angle, so opposite
    // directions count as parallel.
    return normal().crossProduct(v.normal()).length() <= tol.equalVector();
}

bool TsGeVector3d::isCodirectionalTo(const TsGeVector3d& v, const TsGeTol& tol) const
{
    if (isZeroLength(tol) || v.isZeroLength(tol))
        return false;
    // Unlike the parallel test, opposite vectors fail, since their unit forms differ by length 2.
    return (normal() - v.normal()).length() <= tol.equalVector();
}

bool TsGeVector3d::isPerpendicularTo(const TsGeVector3d& v, const TsGeTol& tol) const
{
    if (isZeroLength(tol) || v.isZeroLength(tol))
        return false;
    // Compares the cosine of the angle with 0, so the tolerance acts as a small angle in radians.
    return std::fabs(normal().dotProduct(v.normal())) <= tol.equalVector();
}

bool TsGeVector3d::isEqualTo(const TsGeVector3d& v, const TsGeTol& tol) const
{
    // Measures the difference without normalising, so length counts as well as direction, and two
    // zero vectors are equal.
    return (*this - v).length() <= tol.equalVector();
}
