/*
 * Samples a NURBS curve in two ways. The count form builds a table of parameters against chord
 * length and reads evenly spaced targets back from it. The tolerance form takes dense samples from
 * the geometry library and thins them greedily, keeping a sample when the chord that would skip it
 * no longer fits. Both clear the output first, and their failure returns leave it empty.
 */
#include "QgmNurbCurve.h"

#include <tsge/TsGeInterval.h>

#include <algorithm>
#include <cmath>

namespace {

// Parameters and cumulative chord lengths of a fine polygon of the curve (64 chords per
// knot span), the arc-length table the even samples are read from.
void arcTable(const TsGeNurbCurve3d& c, std::vector<double>& t, std::vector<double>& s)
{
    TsGeInterval iv;
    c.getInterval(iv);
    const int spans = std::max(1, c.numControlPoints() - c.degree());
    // The cap bounds time and memory for curves with very many spans; above 16384 spans each span
    // gets fewer than 64 chords.
    const int n = std::min(64 * spans, 1 << 20);
    t.resize(static_cast<std::size_t>(n) + 1);
    s.assign(static_cast<std::size_t>(n) + 1, 0.0);
    TsGePoint3d prev = c.evalPoint(iv.lowerBound());
    t[0] = iv.lowerBound();
    for (int i = 1; i <= n; ++i) {
        t[i] = iv.lowerBound() + iv.length() * i / n;
        const TsGePoint3d p = c.evalPoint(t[i]);
        s[i] = s[i - 1] + p.distanceTo(prev);
        prev = p;
    }
}

// Whether every sample strictly between a and b lies within eps of the chord a-b.
bool chordHolds(const std::vector<TsGePoint3d>& pts, std::size_t a, std::size_t b, double eps)
{
    // A closed stretch has a chord of zero length and no direction, so the plain distance from its
    // start is measured instead. The check along the chord catches samples that run past either
    // end while still lying on its line.
    const TsGeVector3d d = pts[b] - pts[a];
    const double len = d.length();
    for (std::size_t k = a + 1; k < b; ++k) {
        const TsGeVector3d w = pts[k] - pts[a];
        const double dist = len > 0.0 ? w.crossProduct(d).length() / len : w.length();
        const double along = len > 0.0 ? w.dotProduct(d) / len : 0.0;
        if (dist > eps || along < -eps || along > len + eps)
            return false;
    }
    return true;
}

} // namespace

QgmStatus QgmNurbCurve::getSamplePoints(int n, std::vector<TsGePoint3d>& points) const
{
    points.clear();
    if (n < 2 || !mCurve.isValid() || mCurve.numControlPoints() < 2)
        return kQgmBadInput;
    if (n > kMaxSamples)
        return kQgmTooManyPoints;
    std::vector<double> t, s;
    arcTable(mCurve, t, s);
    const double total = s.back();
    points.reserve(static_cast<std::size_t>(n));
    points.push_back(mCurve.evalPoint(t.front()));
    std::size_t k = 1;
    for (int i = 1; i + 1 < n; ++i) {
        // With a total of 10 and n = 5 the inner targets are 2.5, 5 and 7.5. They only grow, so k
        // moves forward through the table and never has to restart.
        const double target = total * i / (n - 1);
        while (k + 1 < s.size() && s[k] < target)
            ++k;
        const double ds = s[k] - s[k - 1];
        // A chord of zero length would divide by zero; its start parameter is used.
        const double f = ds > 0.0 ? (target - s[k - 1]) / ds : 0.0;
        points.push_back(mCurve.evalPoint(t[k - 1] + f * (t[k] - t[k - 1])));
    }
    points.push_back(mCurve.evalPoint(t.back()));
    return kQgmOk;
}

QgmStatus QgmNurbCurve::getSamplePoints(const TsGeTol& tol, int maxPoints, std::vector<TsGePoint3d>& points,
                                        QgmNurbCurve* fitted) const
{
    points.clear();
    const double eps = tol.equalPoint();
    if (!mCurve.isValid() || mCurve.numControlPoints() < 2 || !std::isfinite(eps) || !(eps > 0.0) ||
        maxPoints < 0)
        return kQgmBadInput;
    const int limit = maxPoints == 0 ? kMaxSamples : std::min(maxPoints, kMaxSamples);
    TsGeInterval iv;
    mCurve.getInterval(iv);
    std::vector<double> params;
    // Half the tolerance for the samples' chords, half for dropping the samples that lie
    // on a longer chord: the chords that are left stay within the tolerance.
    mCurve.getSamplePoints(iv.lowerBound(), iv.upperBound(), eps / 2, points, params);
    std::vector<TsGePoint3d> kept;
    if (!points.empty())
        kept.push_back(points.front());
    std::size_t from = 0;
    for (std::size_t j = 1; j < points.size(); ++j) {
        const bool last = j + 1 == points.size();
        // Sample j can go only if the chord from the last kept sample to j + 1 passes close to all
        // samples between them, j included.
        if (!last && chordHolds(points, from, j + 1, eps / 2))
            continue;
        if (points[j].distanceTo(kept.back()) > eps || last) {
            kept.push_back(points[j]);
            from = j;
        }
    }
    // The end point must stay, so a neighbour within the tolerance is dropped in its place. Two
    // remaining points are left alone, since a curve needs both ends.
    if (kept.size() > 2 && kept[kept.size() - 2].distanceTo(kept.back()) <= eps)
        kept.erase(kept.end() - 2);
    points.swap(kept);
    if (static_cast<int>(points.size()) > limit) {
        points.clear();
        return kQgmTooManyPoints;
    }
    if (points.size() < 2) {
        points.clear();
        return kQgmBadInput;
    }
    // Written only on success; after a failure the caller's curve is unchanged.
    if (fitted != nullptr)
        *fitted = QgmNurbCurve(TsGeNurbCurve3d(points, tol));
    return kQgmOk;
}
