/*
 * Evaluates, reverses, transforms and searches a chain of straight segments, or samples another
 * curve to build one. The whole part of a parameter picks the segment and the fraction gives the
 * position along it.
 */
#include <tsge/TsGePolyline3d.h>
#include <tsge/TsGeLineSeg3d.h>

#include <algorithm>
#include <cmath>
#include <limits>

TsGePolyline3d::TsGePolyline3d(const TsGeCurve3d& curve, double approxEps)
{
    TsGeInterval iv;
    curve.getInterval(iv);
    // An unbounded curve has no end to sample to, so the polyline stays empty.
    if (!iv.isBounded())
        return;
    std::vector<double> params;
    curve.getSamplePoints(iv.lowerBound(), iv.upperBound(), approxEps, mPoints, params);
}

void TsGePolyline3d::getInterval(TsGeInterval& interval) const
{
    // The empty case is split off because size() - 1 would wrap round to a huge value.
    interval.set(0.0, mPoints.empty() ? 0.0 : static_cast<double>(mPoints.size() - 1));
}

TsGePoint3d TsGePolyline3d::evalPoint(double param, int numDeriv, std::vector<TsGeVector3d>& derivatives) const
{
    // A negative count becomes zero. Derivatives past the first stay zero, as segments are
    // straight.
    derivatives.assign(std::max(0, numDeriv), TsGeVector3d());
    if (mPoints.empty())
        return TsGePoint3d::kOrigin;
    if (mPoints.size() == 1)
        return mPoints.front();
    const double t = std::clamp(param, 0.0, static_cast<double>(mPoints.size() - 1));
    // Capping the index lets the end parameter use the last segment: with 4 points, t = 3 gives i
    // = 2 and fraction 1.
    const size_t i = std::min(static_cast<size_t>(t), mPoints.size() - 2);
    const TsGeVector3d d = mPoints[i + 1] - mPoints[i];
    if (numDeriv > 0)
        derivatives[0] = d;
    return mPoints[i] + d * (t - static_cast<double>(i));
}

TsGeCurve3d& TsGePolyline3d::reverseParam()
{
    std::reverse(mPoints.begin(), mPoints.end());
    return *this;
}

TsGePolyline3d& TsGePolyline3d::transformBy(const TsGeMatrix3d& m)
{
    for (TsGePoint3d& p : mPoints)
        p.transformBy(m);
    return *this;
}

double TsGePolyline3d::paramOf(const TsGePoint3d& p, const TsGeTol& tol) const
{
    if (mPoints.size() < 2)
        return 0.0;
    double best = std::numeric_limits<double>::max(), result = 0.0;
    for (size_t i = 0; i + 1 < mPoints.size(); ++i) {
        const TsGeLineSeg3d seg(mPoints[i], mPoints[i + 1]);
        const double t = seg.paramOf(p, tol);
        const double d = seg.evalPoint(t).distanceTo(p);
        // Strictly less, so on a tie the earlier segment wins.
        if (d < best) {
            best = d;
            // The segment index shifts t into the chain's range: 0.5 on segment 2 gives 2.5.
            result = static_cast<double>(i) + t;
        }
    }
    return result;
}
