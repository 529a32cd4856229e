/*
 * Transforms and projects 3D points and converts them to and from a plane's 2D coordinates.
 * Rotation and mirroring build a matrix and pass through transformBy to setToProduct, where the
 * arithmetic is done.
 */
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsge/TsGePlanarEnt.h>

#include <cmath>

TsGePoint3d::TsGePoint3d(const TsGePlanarEnt& plane, const TsGePoint2d& p)
{
    TsGePoint3d o;
    TsGeVector3d u, v;
    plane.get(o, u, v);
    *this = o + u * p.x + v * p.y;
}

TsGePoint3d operator*(const TsGeMatrix3d& m, const TsGePoint3d& p)
{
    TsGePoint3d r;
    return r.setToProduct(m, p);
}

TsGePoint3d& TsGePoint3d::setToProduct(const TsGeMatrix3d& m, const TsGePoint3d& p)
{
    // Copied first because p may be this very object, as it is when called from transformBy.
    const TsGePoint3d s = p;
    double r[4];
    for (int i = 0; i < 4; ++i)
        r[i] = m.entry[i][0] * s.x + m.entry[i][1] * s.y + m.entry[i][2] * s.z + m.entry[i][3];
    // Perspective divide: (2,4,6) with r[3] = 2 becomes (1,2,3). It is skipped for 1, where it
    // changes nothing, and for 0, where it would divide by zero.
    if (r[3] != 1.0 && r[3] != 0.0) {
        r[0] /= r[3];
        r[1] /= r[3];
        r[2] /= r[3];
    }
    x = r[0];
    y = r[1];
    z = r[2];
    return *this;
}

TsGePoint3d& TsGePoint3d::transformBy(const TsGeMatrix3d& m)
{
    return setToProduct(m, *this);
}

TsGePoint3d& TsGePoint3d::rotateBy(double angle, const TsGeVector3d& axis, const TsGePoint3d& wrtPoint)
{
    return transformBy(TsGeMatrix3d::rotation(angle, axis, wrtPoint));
}

TsGePoint3d& TsGePoint3d::mirror(const TsGePlanarEnt& plane)
{
    return transformBy(TsGeMatrix3d::mirroring(plane));
}

TsGePoint3d& TsGePoint3d::scaleBy(double factor, const TsGePoint3d& wrtPoint)
{
    // Scales the offset from wrtPoint: (3,0,0) by 2 about (1,0,0) gives (5,0,0).
    return *this = wrtPoint + (*this - wrtPoint) * factor;
}

TsGePoint3d TsGePoint3d::orthoProject(const TsGePlanarEnt& plane) const
{
    return plane.closestPointTo(*this);
}

TsGePoint3d TsGePoint3d::project(const TsGePlanarEnt& plane, const TsGeVector3d& dir) const
{
    const TsGeVector3d n = plane.normal();
    const double dn = dir.dotProduct(n);
    // dir is not normalised, so its length counts in this test as well as its angle.
    if (std::fabs(dn) <= TsGeContext::gTol.equalVector())
        return *this;
    // With plane z = 0, point (0,0,4) and dir (1,0,-1), the ratio is 4 / -1, and the result is
    // (4,0,0).
    return *this - dir * ((*this - plane.pointOnPlane()).dotProduct(n) / dn);
}

TsGePoint2d TsGePoint3d::convert2d(const TsGePlanarEnt& plane) const
{
    TsGePoint3d o;
    TsGeVector3d u, v;
    plane.get(o, u, v);
    const TsGeVector3d d = *this - o;
    // The dot products drop the part of d along the normal, so a point off the plane gets the
    // coordinates of its foot on it.
    return {d.dotProduct(u), d.dotProduct(v)};
}
