/*
 * Describes a plane by an origin and a right-handed frame of unit axes mU, mV and mNormal, and
 * answers distance, parallelism and intersection queries from them. setFrame builds the frame, and
 * transformBy goes through it again after moving points. The distance queries rest on mNormal
 * having length 1, so code that changes it must keep that length.
 */
#include <tsge/TsGePlanarEnt.h>
#include <tsge/TsGeLine3d.h>

#include <cmath>

void TsGePlanarEnt::get(TsGePoint3d& origin, TsGeVector3d& uAxis, TsGeVector3d& vAxis) const
{
    origin = mOrigin;
    uAxis = mU;
    vAxis = mV;
}

void TsGePlanarEnt::getCoefficients(double& a, double& b, double& c, double& d) const
{
    a = mNormal.x;
    b = mNormal.y;
    c = mNormal.z;
    d = -mNormal.dotProduct(mOrigin.asVector());
}

// Only u keeps its direction; v picks the plane and its side and is rebuilt perpendicular. u =
// (2,0,0) and v = (1,1,0) give mU (1,0,0), mNormal (0,0,1) and mV (0,1,0). The two inputs must not
// be parallel.
void TsGePlanarEnt::setFrame(const TsGePoint3d& origin, const TsGeVector3d& uAxis, const TsGeVector3d& vAxis)
{
    mOrigin = origin;
    mU = uAxis.normal();
    mNormal = mU.crossProduct(vAxis).normal();
    mV = mNormal.crossProduct(mU);
}

TsGePoint3d TsGePlanarEnt::closestPointTo(const TsGePoint3d& p, const TsGeTol&) const
{
    return p - mNormal * signedDistanceTo(p);
}

double TsGePlanarEnt::signedDistanceTo(const TsGePoint3d& p) const
{
    return (p - mOrigin).dotProduct(mNormal);
}

double TsGePlanarEnt::distanceTo(const TsGePoint3d& p) const
{
    return std::fabs(signedDistanceTo(p));
}

bool TsGePlanarEnt::isOn(const TsGePoint3d& p, const TsGeTol& tol) const
{
    return distanceTo(p) <= tol.equalPoint();
}

bool TsGePlanarEnt::isParallelTo(const TsGePlanarEnt& other, const TsGeTol& tol) const
{
    return mNormal.isParallelTo(other.mNormal, tol);
}

bool TsGePlanarEnt::isParallelTo(const TsGeLinearEnt3d& line, const TsGeTol& tol) const
{
    return mNormal.isPerpendicularTo(line.direction(), tol);
}

bool TsGePlanarEnt::isPerpendicularTo(const TsGeLinearEnt3d& line, const TsGeTol& tol) const
{
    return mNormal.isParallelTo(line.direction(), tol);
}

bool TsGePlanarEnt::isCoplanarTo(const TsGePlanarEnt& other, const TsGeTol& tol) const
{
    return isParallelTo(other, tol) && isOn(other.mOrigin, tol);
}

bool TsGePlanarEnt::intersectWith(const TsGeLinearEnt3d& line, TsGePoint3d& p, const TsGeTol& tol) const
{
    const TsGeVector3d d = line.direction();
    const double dn = d.dotProduct(mNormal);
    if (std::fabs(dn) <= tol.equalVector())
        return false;
    const double t = (mOrigin - line.pointOnLine()).dotProduct(mNormal) / dn;
    const TsGePoint3d q = line.pointOnLine() + d * t;
    // p is written only after the hit passes the line entity's own isOn test, so a false return
    // leaves it unchanged.
    if (!line.isOn(q, tol))
        return false;
    p = q;
    return true;
}

bool TsGePlanarEnt::intersectWith(const TsGePlanarEnt& other, TsGeLine3d& line, const TsGeTol& tol) const
{
    const TsGeVector3d dir = mNormal.crossProduct(other.mNormal);
    // With unit normals this length is the sine of the angle between the planes.
    if (dir.length() <= tol.equalVector())
        return false;
    // Point on both planes closest to the origin: p = (d1 (n2 x dir) + d2 (dir x n1)) / |dir|^2
    const double d1 = mNormal.dotProduct(mOrigin.asVector());
    const double d2 = other.mNormal.dotProduct(other.mOrigin.asVector());
    const TsGeVector3d p = (other.mNormal.crossProduct(dir) * d1 + dir.crossProduct(mNormal) * d2) / dir.lengthSqrd();
    line.set(TsGePoint3d::kOrigin + p, dir.normal());
    return true;
}

TsGePlanarEnt& TsGePlanarEnt::transformBy(const TsGeMatrix3d& m)
{
    // Subtracting the moved origin cancels the translation, and setFrame removes scale and skew
    // from the axes.
    const TsGePoint3d o = m * mOrigin;
    const TsGePoint3d pu = m * (mOrigin + mU);
    const TsGePoint3d pv = m * (mOrigin + mV);
    setFrame(o, pu - o, pv - o);
    return *this;
}

void TsGePlanarEnt::reverseNormal()
{
    // mV flips too, so that mU x mV still equals mNormal.
    mNormal = -mNormal;
    mV = -mV;
}
