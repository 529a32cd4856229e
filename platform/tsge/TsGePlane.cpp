/*
 * Builds planes from a normal, from two axes, from three points or from equation coefficients.
 * Each constructor hands over to the matching set, and the paths that accept their input end in
 * setFrame, where the frame is stored.
 */
#include <tsge/TsGePlane.h>

#include <cmath>

const TsGePlane TsGePlane::kXYPlane(TsGePoint3d::kOrigin, TsGeVector3d::kXAxis, TsGeVector3d::kYAxis);
const TsGePlane TsGePlane::kYZPlane(TsGePoint3d::kOrigin, TsGeVector3d::kYAxis, TsGeVector3d::kZAxis);
const TsGePlane TsGePlane::kZXPlane(TsGePoint3d::kOrigin, TsGeVector3d::kZAxis, TsGeVector3d::kXAxis);

TsGePlane::TsGePlane(const TsGePoint3d& origin, const TsGeVector3d& normal) { set(origin, normal); }
TsGePlane::TsGePlane(const TsGePoint3d& origin, const TsGeVector3d& u, const TsGeVector3d& v) { set(origin, u, v); }
// The result of set is dropped, so collinear points leave the default frame in place.
TsGePlane::TsGePlane(const TsGePoint3d& p1, const TsGePoint3d& origin, const TsGePoint3d& p2) { set(p1, origin, p2); }
TsGePlane::TsGePlane(double a, double b, double c, double d) { set(a, b, c, d); }

TsGePlane& TsGePlane::set(const TsGePoint3d& origin, const TsGeVector3d& normal)
{
    const TsGeVector3d n = normal.normal();
    // For normal (0,0,1), perpVector gives u = (1,0,0), and n x u gives v = (0,1,0).
    const TsGeVector3d u = n.perpVector();
    setFrame(origin, u, n.crossProduct(u));
    return *this;
}

TsGePlane& TsGePlane::set(const TsGePoint3d& origin, const TsGeVector3d& uAxis, const TsGeVector3d& vAxis)
{
    setFrame(origin, uAxis, vAxis);
    return *this;
}

TsGePlane& TsGePlane::set(double a, double b, double c, double d)
{
    const TsGeVector3d n(a, b, c);
    const double l2 = n.lengthSqrd();
    // With a, b and c all zero there is no normal to divide by, so the plane stays unchanged.
    if (l2 == 0.0)
        return *this;
    // The origin is the plane's point nearest to the world origin: 0,0,2,-6 gives l2 = 4 and
    // (0,0,2) * 1.5 = (0,0,3).
    return set(TsGePoint3d::kOrigin + n * (-d / l2), n);
}

bool TsGePlane::set(const TsGePoint3d& p1, const TsGePoint3d& origin, const TsGePoint3d& p2)
{
    const TsGeVector3d u = p1 - origin, v = p2 - origin;
    if (u.isZeroLength() || v.isZeroLength() || u.isParallelTo(v))
        return false;
    setFrame(origin, u, v);
    return true;
}
