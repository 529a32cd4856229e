/*
 * Holds an ellipse as a centre, a normal, a major axis vector and a ratio, and answers point,
 * parameter, projection and length questions from them. The bounded form adds a start and an end
 * point, and its arc runs by rising parameter from start to end. Only the end points are stored,
 * so their parameters are worked out whenever they are needed. The parameter is the angle in the
 * cosine and sine form, which differs from the polar angle unless the ratio is 1. A ratio above 1
 * is allowed here, and hostDefinition turns it into an equal ellipse with a ratio below 1.
 */
#include "sketch/TsFwVirtualEllipse.h"

#include "sketch/TsFwVirtualLine.h"

#include <tsdb/TsDbDwgFiler.h>

#include <cmath>

FW_DEFINE_RUNTIME(TsFwVirtualEllipse, TsFwVirtualCurve)
FW_DEFINE_RUNTIME(TsFwVirtualBoundedEllipse, TsFwVirtualEllipse)

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
} // namespace

void TsFwVirtualEllipse::setCenterPoint(const TsGePoint3d& p)
{
    assertWriteEnabled();
    mCenter = p;
}

void TsFwVirtualEllipse::setNormal(const TsGeVector3d& n)
{
    assertWriteEnabled();
    mNormal = n;
}

void TsFwVirtualEllipse::setMajorAxis(const TsGeVector3d& v)
{
    assertWriteEnabled();
    const double len = v.length();
    // Changing the axis keeps the minor radius: length 4 with ratio 0.5 has minor radius 2, so a
    // new length of 8 gives ratio 0.25. Callers that want a certain ratio must set it after the
    // axis.
    if (len > 1e-12)
        mRatio = mRatio * mAxis.length() / len;
    mAxis = v;
}

void TsFwVirtualEllipse::setRadiusRatio(double r)
{
    assertWriteEnabled();
    mRatio = r;
}

TsGePoint3d TsFwVirtualEllipse::pointOn(const TsGePoint3d& c, const TsGeVector3d& n, const TsGeVector3d& a, double r,
                                        double t)
{
    // The normal must be a unit vector for r to be the true ratio. With n up, a (2,0,0) and r 0.5,
    // t = pi/2 gives c + (0,1,0).
    return c + a * std::cos(t) + n.crossProduct(a) * (r * std::sin(t));
}

double TsFwVirtualEllipse::paramOn(const TsGePoint3d& c, const TsGeVector3d& n, const TsGeVector3d& a, double r,
                                   const TsGePoint3d& p)
{
    TsGeVector3d v = p - c;
    const double n2 = n.dotProduct(n);
    // Only the part of v in the ellipse's plane counts, so a point above the plane gets the
    // parameter of its foot.
    if (n2 > 0.0)
        v -= n * (v.dotProduct(n) / n2);
    const TsGeVector3d minor = n.crossProduct(a);
    // A point at the centre has no direction; it is given the minor axis, which makes the answer
    // pi/2 for a positive ratio.
    if (v.length() < 1e-10)
        v = minor;
    // In units of the two radii, so that the answer is the curve's parameter.
    const double a2 = a.dotProduct(a);
    const double x = a2 > 0.0 ? v.dotProduct(a) / a2 : 0.0;
    const double m2 = minor.dotProduct(minor);
    const double y = m2 > 0.0 && r != 0.0 ? v.dotProduct(minor) / (m2 * r) : 0.0;
    const double t = std::atan2(y, x);
    // The result lies above 0 and up to 2 pi, so a point on the major axis gives 2 pi and not 0.
    // Code that compares two parameters has to allow for this.
    return t <= 0.0 ? t + kTwoPi : t;
}

TsGePoint3d TsFwVirtualEllipse::project(const TsGePoint3d& p) const
{
    // Closest point by a coarse scan refined by Newton steps on the parameter.
    double best = paramAtPoint(p);
    double bestDist = (pointAtParam(best) - p).length();
    // The first guess is exact for points on the curve but can be far off for others. Samples
    // 5.625 degrees apart bring the start near the closest point, since Newton steps alone could
    // settle on another stationary one.
    for (int i = 0; i < 64; ++i) {
        const double t = kTwoPi * i / 64.0;
        const double d = (pointAtParam(t) - p).length();
        if (d < bestDist) {
            best = t;
            bestDist = d;
        }
    }
    const TsGeVector3d minor = mNormal.crossProduct(mAxis) * mRatio;
    for (int i = 0; i < 30; ++i) {
        const TsGeVector3d d1 = mAxis * -std::sin(best) + minor * std::cos(best);
        const TsGeVector3d d2 = mAxis * -std::cos(best) - minor * std::sin(best);
        const TsGeVector3d r = pointAtParam(best) - p;
        // f is half the slope of the squared distance and df is its derivative; f is zero where
        // the line to p meets the curve at a right angle.
        const double f = r.dotProduct(d1);
        const double df = d1.dotProduct(d1) + r.dotProduct(d2);
        if (std::fabs(df) < 1e-300)
            break;
        const double step = f / df;
        best -= step;
        if (std::fabs(step) < 1e-14)
            break;
    }
    return pointAtParam(best);
}

double TsFwVirtualEllipse::lengthBetween(double s, double e) const
{
    // An end before the start means that the arc passes the major axis: from 3 pi/2 to pi/2
    // becomes 3 pi/2 to 5 pi/2. Equal parameters give length 0, so a whole ellipse must be asked
    // for as 0 to 2 pi.
    if (e < s)
        e += kTwoPi;
    const TsGeVector3d minor = mNormal.crossProduct(mAxis) * mRatio;
    const int n = 512; // Simpson's rule on the speed
    const double h = (e - s) / n;
    double sum = 0.0;
    for (int i = 0; i <= n; ++i) {
        const double t = s + h * i;
        const double speed = (mAxis * -std::sin(t) + minor * std::cos(t)).length();
        // Simpson's weights are 1, 4, 2, ..., 4, 1 and need an even n. A circle of radius 2 from 0
        // to pi/2 sums to 3072, and with h = pi/1024 the length is pi.
        sum += speed * (i == 0 || i == n ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0));
    }
    return std::fabs(sum * h / 3.0);
}

double TsFwVirtualEllipse::arcLength(const TsGePoint3d*, const TsGePoint3d*) const { return lengthBetween(0.0, kTwoPi); }

int TsFwVirtualEllipse::transform(const TsGeMatrix3d& m)
{
    assertWriteEnabled();
    mCenter.transformBy(m);
    mNormal.transformBy(m);
    mAxis.transformBy(m);
    return 1;
}

void TsFwVirtualEllipse::hostDefinition(TsGeVector3d& axis, double& ratio) const
{
    if (mRatio <= 1.0) {
        axis = mAxis;
        ratio = mRatio;
        return;
    }
    // Swaps the two axes: length 3 with ratio 2 becomes length 6 with ratio 0.5, the same ellipse.
    // The axis turns by a quarter, so parameters taken on the old axis do not fit the new one.
    axis = mNormal.crossProduct(mAxis).normal() * (mAxis.length() * mRatio);
    ratio = 1.0 / mRatio;
}

int TsFwVirtualEllipse::replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source)
{
    TsFwVirtualCurve::replicateVirtualGeometry(resolver, source);
    if (const auto* from = TsFwVirtualEllipse::cast(&source))
        setCache(from->mCenter, from->mNormal, from->mAxis, from->mRatio);
    return 1;
}

bool TsFwVirtualEllipse::auditNode()
{
    if (TsFwVirtualCurve::auditNode())
        return true;
    // The minor radius is tested as a product, since a ratio can look fine and still give a
    // vanishing or huge radius: an axis of 1e-3 with ratio 1e-8 gives 1e-11 and is broken.
    return !sketchFinite(mCenter) || !sketchFinite(mNormal) || !sketchFinite(mAxis) || mNormal.length() < 1e-12 ||
           mAxis.length() < 1e-10 || !std::isfinite(mRatio) || mRatio * mAxis.length() < 1e-10 ||
           mRatio * mAxis.length() > kSketchCoordinateLimit;
}

Tsrn::ErrorStatus TsFwVirtualEllipse::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwVirtualCurve::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    if (filesOwnFields(filer)) {
        filer->writePoint3d(mCenter);
        filer->writeVector3d(mNormal);
        filer->writeVector3d(mAxis);
        filer->writeDouble(mRatio);
    }
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwVirtualEllipse::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwVirtualCurve::dwgInFields(filer);
    if (es != Tsrn::eOk || !filesOwnFields(filer))
        return es;
    filer->readPoint3d(&mCenter);
    filer->readVector3d(&mNormal);
    filer->readVector3d(&mAxis);
    filer->readDouble(&mRatio);
    return filer->filerStatus();
}

TsGePoint3d TsFwVirtualBoundedEllipse::midPoint() const
{
    const double s = paramAtPoint(mStart);
    const double e = paramAtPoint(mEnd);
    double m = (s + e) / 2.0;
    // The plain average falls on the opposite side when the arc passes the major axis. From 3 pi/2
    // to pi/2 it is pi, and taking off pi gives 0, the middle of the arc.
    if (e < s)
        m -= kPi;
    return pointAtParam(m);
}

void TsFwVirtualBoundedEllipse::setStartPoint(const TsGePoint3d& p)
{
    assertWriteEnabled();
    mStart = p;
}

void TsFwVirtualBoundedEllipse::setEndPoint(const TsGePoint3d& p)
{
    assertWriteEnabled();
    mEnd = p;
}

double TsFwVirtualBoundedEllipse::arcLength(const TsGePoint3d* p1, const TsGePoint3d* p2) const
{
    // One point alone is ignored and the whole arc is measured. The order matters: swapping the
    // two points gives the length of the rest of the ellipse.
    const TsGePoint3d a = p1 != nullptr && p2 != nullptr ? *p1 : mStart;
    const TsGePoint3d b = p1 != nullptr && p2 != nullptr ? *p2 : mEnd;
    return lengthBetween(paramAtPoint(a), paramAtPoint(b));
}

void TsFwVirtualBoundedEllipse::getPerpendicularDefinition(TsGeVector3d& axis, double& ratio, double& startParam,
                                                           double& endParam) const
{
    hostDefinition(axis, ratio);
    // Worked out against the axis from hostDefinition and not with paramAtPoint, because that axis
    // may have been swapped.
    startParam = paramOn(centerPoint(), normal(), axis, ratio, mStart);
    endParam = paramOn(centerPoint(), normal(), axis, ratio, mEnd);
}

int TsFwVirtualBoundedEllipse::replicateVirtualGeometry(SketchResolverDb* resolver, const TsFwVirtualGeometry& source)
{
    TsFwVirtualEllipse::replicateVirtualGeometry(resolver, source);
    if (const auto* from = TsFwVirtualBoundedEllipse::cast(&source)) {
        mStart = from->mStart;
        mEnd = from->mEnd;
    }
    return 1;
}

bool TsFwVirtualBoundedEllipse::auditNode()
{
    if (TsFwVirtualEllipse::auditNode())
        return true;
    // Ends that coincide make the record broken, so a bounded ellipse cannot stand for a whole
    // one.
    return !sketchFinite(mStart) || !sketchFinite(mEnd) || (mEnd - mStart).length() < 1e-10;
}

Tsrn::ErrorStatus TsFwVirtualBoundedEllipse::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwVirtualEllipse::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    if (filesOwnFields(filer)) {
        filer->writePoint3d(mStart);
        filer->writePoint3d(mEnd);
    }
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwVirtualBoundedEllipse::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwVirtualEllipse::dwgInFields(filer);
    if (es != Tsrn::eOk || !filesOwnFields(filer))
        return es;
    // Start, then end, after the base's fields, as dwgOutFields wrote them.
    filer->readPoint3d(&mStart);
    filer->readPoint3d(&mEnd);
    return filer->filerStatus();
}
