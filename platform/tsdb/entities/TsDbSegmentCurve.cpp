/*
 * Joins a chain of curves into one curve whose parameter runs from 0 to the number of segments,
 * one unit for each. Evaluation and length go through locate, which turns a joint parameter into a
 * segment and that segment's own parameter; paramOf does the opposite.
 */
#include "src/TsDbSegmentCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

TsDbSegmentCurve::TsDbSegmentCurve(const TsDbSegmentCurve& other) : TsGeCurve3d(other)
{
    // Each segment is copied, so transforming or reversing one curve leaves the other alone.
    for (const auto& s : other.mSegs)
        mSegs.emplace_back(static_cast<TsGeCurve3d*>(s->copy()));
}

TsDbSegmentCurve& TsDbSegmentCurve::transformBy(const TsGeMatrix3d& m)
{
    for (auto& s : mSegs)
        s->transformBy(m);
    return *this;
}

void TsDbSegmentCurve::getInterval(TsGeInterval& interval) const
{
    interval.set(0.0, static_cast<double>(mSegs.size()));
}

int TsDbSegmentCurve::locate(double param, double& local, double& scale) const
{
    const int n = numSegments();
    const double t = std::clamp(param, 0.0, static_cast<double>(n));
    const int i = std::min(static_cast<int>(std::floor(t)), n - 1);
    TsGeInterval iv;
    mSegs[static_cast<std::size_t>(i)]->getInterval(iv);
    scale = iv.length();
    local = iv.lowerBound() + (t - i) * scale;
    return i;
}

TsGePoint3d TsDbSegmentCurve::evalPoint(double param, int numDeriv, std::vector<TsGeVector3d>& derivatives) const
{
    derivatives.assign(std::max(0, numDeriv), TsGeVector3d());
    if (mSegs.empty())
        return TsGePoint3d::kOrigin;
    double local, scale;
    const int i = locate(param, local, scale);
    const TsGePoint3d p = mSegs[static_cast<std::size_t>(i)]->evalPoint(local, numDeriv, derivatives);
    // Chain rule for the linear change of parameter: the first derivative is multiplied by scale,
    // the second by its square, and so on.
    double f = scale;
    for (auto& d : derivatives) {
        d *= f;
        f *= scale;
    }
    return p;
}

TsGeCurve3d& TsDbSegmentCurve::reverseParam()
{
    // Both steps are needed: reversing the order alone would leave each segment running the old
    // way.
    std::reverse(mSegs.begin(), mSegs.end());
    for (auto& s : mSegs)
        s->reverseParam();
    return *this;
}

double TsDbSegmentCurve::paramOf(const TsGePoint3d& p, const TsGeTol& tol) const
{
    double best = std::numeric_limits<double>::max(), result = 0.0;
    for (int i = 0; i < numSegments(); ++i) {
        const TsGeCurve3d& s = *mSegs[static_cast<std::size_t>(i)];
        const double t = s.paramOf(p, tol);
        const double d = s.evalPoint(t).distanceTo(p);
        // The strict comparison keeps the earlier segment on a tie.
        if (d < best) {
            best = d;
            TsGeInterval iv;
            s.getInterval(iv);
            result = i + (iv.length() > 0.0 ? (t - iv.lowerBound()) / iv.length() : 0.0);
        }
    }
    return result;
}

double TsDbSegmentCurve::length(double fromParam, double toParam, double tol) const
{
    if (mSegs.empty())
        return 0.0;
    if (fromParam > toParam)
        std::swap(fromParam, toParam);
    double l0, l1, s0, s1;
    const int i0 = locate(fromParam, l0, s0);
    const int i1 = locate(toParam, l1, s1);
    double sum = 0.0;
    // From 0.5 to 2.25 this adds the second half of segment 0's interval, all of segment 1 and the
    // first quarter of segment 2's interval.
    for (int i = i0; i <= i1; ++i) {
        const TsGeCurve3d& s = *mSegs[static_cast<std::size_t>(i)];
        TsGeInterval iv;
        s.getInterval(iv);
        sum += s.length(i == i0 ? l0 : iv.lowerBound(), i == i1 ? l1 : iv.upperBound(), tol);
    }
    return sum;
}
