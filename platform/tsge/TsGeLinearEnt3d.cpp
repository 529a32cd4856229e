/*
 * Does the geometry shared by lines and segments: parallel tests, intersections, projection and
 * closest points. Each entity is a point plus an unnormalized vector, and its getInterval() says
 * which parameters count. closestParams() is the core: intersectWith() and closestPointTo() both
 * build on it, and it in turn uses paramOf() to project onto one entity at a time. Questions about
 * planes are mostly passed on to the plane.
 */
#include <tsge/TsGeLinearEnt3d.h>
#include <tsge/TsGeLine3d.h>
#include <tsge/TsGeLineSeg3d.h>
#include <tsge/TsGePlane.h>

#include <cmath>
#include <limits>

void TsGeLinearEnt3d::getLine(TsGeLine3d& line) const
{
    line.set(mPoint, mDir);
}

void TsGeLinearEnt3d::getPerpPlane(const TsGePoint3d& p, TsGePlane& plane) const
{
    plane.set(p, direction());
}

bool TsGeLinearEnt3d::isParallelTo(const TsGeLinearEnt3d& other, const TsGeTol& tol) const
{
    return mDir.isParallelTo(other.mDir, tol);
}

bool TsGeLinearEnt3d::isParallelTo(const TsGePlanarEnt& plane, const TsGeTol& tol) const
{
    return plane.isParallelTo(*this, tol);
}

bool TsGeLinearEnt3d::isPerpendicularTo(const TsGeLinearEnt3d& other, const TsGeTol& tol) const
{
    return mDir.isPerpendicularTo(other.mDir, tol);
}

bool TsGeLinearEnt3d::isColinearTo(const TsGeLinearEnt3d& other, const TsGeTol& tol) const
{
    if (!isParallelTo(other, tol))
        return false;
    // An infinite carrier is tested, so two segments on one line count as colinear even with a gap
    // between them.
    TsGeLine3d carrier(mPoint, mDir);
    return carrier.isOn(other.mPoint, tol);
}

bool TsGeLinearEnt3d::intersectWith(const TsGeLinearEnt3d& other, TsGePoint3d& p, const TsGeTol& tol) const
{
    // Parallel entities are refused even when they overlap, since they have no single crossing
    // point.
    if (isParallelTo(other, tol) || mDir.isZeroLength(tol) || other.mDir.isZeroLength(tol))
        return false;
    double ta, tb;
    closestParams(*this, other, ta, tb);
    const TsGePoint3d pa = evalPoint(ta), pb = other.evalPoint(tb);
    // The closest points are a crossing only if they coincide within tolerance. On failure p is
    // left as it was.
    if (pa.distanceTo(pb) > tol.equalPoint())
        return false;
    p = pa;
    return true;
}

bool TsGeLinearEnt3d::intersectWith(const TsGePlanarEnt& plane, TsGePoint3d& p, const TsGeTol& tol) const
{
    return plane.intersectWith(*this, p, tol);
}

TsGePoint3d TsGeLinearEnt3d::evalPoint(double param, int numDeriv, std::vector<TsGeVector3d>& derivatives) const
{
    // Only the first derivative is filled in, as the vector itself; later entries stay
    // default-constructed.
    derivatives.assign(numDeriv > 0 ? numDeriv : 0, TsGeVector3d());
    if (numDeriv > 0)
        derivatives[0] = mDir;
    return evalPoint(param);
}

double TsGeLinearEnt3d::paramOf(const TsGePoint3d& p, const TsGeTol&) const
{
    const double l2 = mDir.lengthSqrd();
    // Avoids dividing by zero; with a zero vector every parameter gives mPoint anyway.
    if (l2 == 0.0)
        return 0.0;
    TsGeInterval iv;
    getInterval(iv);
    // Dividing by the squared length yields a parameter, not a distance. With mDir (2,0,0) and an
    // offset of (3,0,0) it is 6 / 4 = 1.5, which a segment clamps to 1 and an infinite line keeps.
    return iv.clamp((p - mPoint).dotProduct(mDir) / l2);
}

void TsGeLinearEnt3d::closestParams(const TsGeLinearEnt3d& a, const TsGeLinearEnt3d& b, double& ta, double& tb)
{
    TsGeInterval ia, ib;
    a.getInterval(ia);
    b.getInterval(ib);
    const TsGeVector3d d1 = a.mDir, d2 = b.mDir, r = a.mPoint - b.mPoint;
    const double aa = d1.dotProduct(d1), bb = d1.dotProduct(d2), cc = d2.dotProduct(d2);
    const double dd = d1.dotProduct(r), ee = d2.dotProduct(r);
    // Equals |d1|² |d2|² sin² of the angle between them, so it falls to zero as the directions
    // become parallel.
    const double den = aa * cc - bb * bb;
    auto dist = [&](double s, double t) { return (a.evalPoint(s) - b.evalPoint(t)).lengthSqrd(); };
    // The limit scales with both lengths, so long and short vectors are judged alike. A zero
    // vector makes both sides 0, and the strict test then skips the division.
    if (den > 1e-24 * aa * cc) {
        const double s = (bb * ee - cc * dd) / den;
        const double t = (aa * ee - bb * dd) / den;
        // contains() lets through values slightly outside by its tolerance; clamp() then brings
        // them onto the bound.
        if (ia.contains(s) && ib.contains(t)) {
            ta = ia.clamp(s);
            tb = ib.clamp(t);
            return;
        }
    }
    // The minimum lies on a bound of one interval (or the lines are parallel): try each
    // bound with the best parameter on the other entity.
    double best = std::numeric_limits<double>::max();
    auto tryPair = [&](double s, double t) {
        const double d = dist(s, t);
        if (d < best) {
            best = d;
            ta = s;
            tb = t;
        }
    };
    // paramOf() clamps to the other entity's interval, so each candidate pair respects both
    // ranges.
    if (ia.isBoundedBelow())
        tryPair(ia.lowerBound(), b.paramOf(a.evalPoint(ia.lowerBound())));
    if (ia.isBoundedAbove())
        tryPair(ia.upperBound(), b.paramOf(a.evalPoint(ia.upperBound())));
    if (ib.isBoundedBelow())
        tryPair(a.paramOf(b.evalPoint(ib.lowerBound())), ib.lowerBound());
    if (ib.isBoundedAbove())
        tryPair(a.paramOf(b.evalPoint(ib.upperBound())), ib.upperBound());
    // Parallel lines keep the same gap all along, so parameter 0 on a serves as well as any other.
    if (best == std::numeric_limits<double>::max()) // two parallel infinite lines
        tryPair(0.0, b.paramOf(a.mPoint));
}

TsGePoint3d TsGeLinearEnt3d::closestPointTo(const TsGeCurve3d& other, TsGePoint3d& pntOnOther, const TsGeTol& tol) const
{
    // This check is what makes the static_cast below valid.
    if (other.isKindOf(TsGe::kLinearEnt3d)) {
        double ta, tb;
        closestParams(*this, static_cast<const TsGeLinearEnt3d&>(other), ta, tb);
        pntOnOther = other.evalPoint(tb);
        return evalPoint(ta);
    }
    // With the roles swapped, the return value is the point on the other curve and pntOnOther
    // receives the point on this one, so it is overwritten next.
    const TsGePoint3d onOther = other.closestPointTo(*this, pntOnOther, tol);
    pntOnOther = onOther;
    return closestPointTo(onOther, tol);
}

double TsGeLinearEnt3d::length(double fromParam, double toParam, double) const
{
    return std::fabs(toParam - fromParam) * mDir.length();
}

double TsGeLinearEnt3d::paramAtLength(double datumParam, double len, bool posParamDir, double) const
{
    const double l = mDir.length();
    if (l == 0.0)
        return datumParam;
    // Converts a distance to a parameter step: length 3 along a vector of length 6 moves by 0.5.
    // The result isn't clamped to the interval.
    return datumParam + (posParamDir ? 1.0 : -1.0) * len / l;
}

bool TsGeLinearEnt3d::isPlanar(TsGePlane& plane, const TsGeTol& tol) const
{
    if (mDir.isZeroLength(tol))
        return false;
    // Many planes contain a line; perpVector() settles on one normal.
    plane.set(mPoint, mDir.perpVector());
    return true;
}

TsGeLinearEnt3d& TsGeLinearEnt3d::transformBy(const TsGeMatrix3d& m)
{
    // The far end is transformed before mPoint changes. Taking the vector as a difference of two
    // mapped points cancels the translation but keeps scaling, so a segment's end lands where the
    // matrix sends it.
    const TsGePoint3d end = m * (mPoint + mDir);
    mPoint = m * mPoint;
    mDir = end - mPoint;
    return *this;
}

void TsGeLineSeg3d::getBisector(TsGePlane& plane) const
{
    plane.set(midPoint(), mDir.normal());
}

const TsGeLine3d TsGeLine3d::kXAxis(TsGePoint3d::kOrigin, TsGeVector3d::kXAxis);
const TsGeLine3d TsGeLine3d::kYAxis(TsGePoint3d::kOrigin, TsGeVector3d::kYAxis);
const TsGeLine3d TsGeLine3d::kZAxis(TsGePoint3d::kOrigin, TsGeVector3d::kZAxis);
