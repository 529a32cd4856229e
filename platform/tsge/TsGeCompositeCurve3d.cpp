/*
 * Joins bounded curves into one curve whose global parameter starts at 0 and advances by each
 * member's interval length. Queries map a global parameter to a member and its local parameter,
 * let the member do the work, and map back where a parameter is returned. The object owns its
 * members, and copying clones them. Offsets are recomputed from the members' intervals on each
 * call, so a lookup takes time proportional to the number of curves.
 */
#include <tsge/TsGeCompositeCurve3d.h>

#include <algorithm>
#include <cmath>
#include <limits>

TsGeCompositeCurve3d::TsGeCompositeCurve3d(const std::vector<const TsGeCurve3d*>& curves)
{
    for (const TsGeCurve3d* c : curves)
        if (c)
            append(static_cast<TsGeCurve3d*>(c->copy()));
}

TsGeCompositeCurve3d::TsGeCompositeCurve3d(const TsGeCompositeCurve3d& other) : TsGeCurve3d(other)
{
    *this = other;
}

TsGeCompositeCurve3d& TsGeCompositeCurve3d::operator=(const TsGeCompositeCurve3d& other)
{
    if (this == &other)
        return *this;
    mCurves.clear();
    for (const auto& c : other.mCurves)
        mCurves.emplace_back(static_cast<TsGeCurve3d*>(c->copy()));
    return *this;
}

bool TsGeCompositeCurve3d::append(TsGeCurve3d* curve)
{
    // Ownership is taken before any check, so a refused curve is deleted here and the caller must
    // not use the pointer after false.
    std::unique_ptr<TsGeCurve3d> owned(curve);
    if (!owned)
        return false;
    TsGeInterval iv;
    owned->getInterval(iv);
    // An unbounded member would have no finite length to offset the curves after it.
    if (!iv.isBounded())
        return false;
    mCurves.push_back(std::move(owned));
    return true;
}

void TsGeCompositeCurve3d::getCurveList(std::vector<const TsGeCurve3d*>& curves) const
{
    curves.clear();
    for (const auto& c : mCurves)
        curves.push_back(c.get());
}

double TsGeCompositeCurve3d::offsetOf(int i) const
{
    double off = 0.0;
    for (int k = 0; k < i; ++k) {
        TsGeInterval iv;
        mCurves[static_cast<size_t>(k)]->getInterval(iv);
        off += iv.length();
    }
    return off;
}

double TsGeCompositeCurve3d::globalToLocalParam(double param, int& segNum) const
{
    segNum = 0;
    if (mCurves.empty())
        return 0.0;
    double off = 0.0;
    for (size_t k = 0; k < mCurves.size(); ++k) {
        TsGeInterval iv;
        mCurves[k]->getInterval(iv);
        // A joint belongs to the earlier curve, and the last curve takes whatever lies beyond the
        // end. With member intervals [2, 5] and [0, 4], global 3 is local 5 on curve 0, and global
        // 4 is local 1 on curve 1. Values outside the whole range are not clamped, so the local
        // parameter then leaves the member's interval.
        if (param <= off + iv.length() || k + 1 == mCurves.size()) {
            segNum = static_cast<int>(k);
            return iv.lowerBound() + (param - off);
        }
        off += iv.length();
    }
    return 0.0;
}

double TsGeCompositeCurve3d::localToGlobalParam(double param, int segNum) const
{
    if (segNum < 0 || segNum >= numCurves())
        return 0.0;
    TsGeInterval iv;
    mCurves[static_cast<size_t>(segNum)]->getInterval(iv);
    // With the same intervals, local 1 on curve 1 gives 3 + 1 = 4.
    return offsetOf(segNum) + (param - iv.lowerBound());
}

void TsGeCompositeCurve3d::getInterval(TsGeInterval& interval) const
{
    interval.set(0.0, offsetOf(numCurves()));
}

TsGePoint3d TsGeCompositeCurve3d::evalPoint(double param, int numDeriv, std::vector<TsGeVector3d>& derivatives) const
{
    // Callers get the requested number of derivatives, zero vectors, even from an empty chain.
    derivatives.assign(std::max(0, numDeriv), TsGeVector3d());
    if (mCurves.empty())
        return TsGePoint3d::kOrigin;
    int seg;
    const double local = globalToLocalParam(param, seg);
    return mCurves[static_cast<size_t>(seg)]->evalPoint(local, numDeriv, derivatives);
}

TsGeCurve3d& TsGeCompositeCurve3d::reverseParam()
{
    // Both the order and each member's direction must flip, or the joints would no longer meet. A
    // member's bounds may move, as an arc's do, but the global range depends only on interval
    // lengths.
    std::reverse(mCurves.begin(), mCurves.end());
    for (auto& c : mCurves)
        c->reverseParam();
    return *this;
}

TsGeCompositeCurve3d& TsGeCompositeCurve3d::transformBy(const TsGeMatrix3d& m)
{
    for (auto& c : mCurves)
        c->transformBy(m);
    return *this;
}

double TsGeCompositeCurve3d::paramOf(const TsGePoint3d& p, const TsGeTol& tol) const
{
    double best = std::numeric_limits<double>::max(), result = 0.0;
    for (int i = 0; i < numCurves(); ++i) {
        const TsGeCurve3d& c = *mCurves[static_cast<size_t>(i)];
        const double t = c.paramOf(p, tol);
        const double d = c.evalPoint(t).distanceTo(p);
        // Strict comparison, so at a joint shared by two curves the earlier one wins.
        if (d < best) {
            best = d;
            result = localToGlobalParam(t, i);
        }
    }
    return result;
}

double TsGeCompositeCurve3d::length(double fromParam, double toParam, double tol) const
{
    if (fromParam > toParam)
        std::swap(fromParam, toParam);
    int s0, s1;
    const double l0 = globalToLocalParam(fromParam, s0);
    const double l1 = globalToLocalParam(toParam, s1);
    if (s0 == s1)
        return mCurves[static_cast<size_t>(s0)]->length(l0, l1, tol);
    double sum = 0.0;
    for (int i = s0; i <= s1; ++i) {
        const TsGeCurve3d& c = *mCurves[static_cast<size_t>(i)];
        TsGeInterval iv;
        c.getInterval(iv);
        // Inner curves count in full, and the first and last only from or up to the given
        // parameters. In the example above, 1 to 5 sums local 3 to 5 on curve 0 and 0 to 2 on
        // curve 1.
        const double a = i == s0 ? l0 : iv.lowerBound();
        const double b = i == s1 ? l1 : iv.upperBound();
        sum += c.length(a, b, tol);
    }
    return sum;
}
