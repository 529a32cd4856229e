/*
 * Supplies numeric default answers for curve queries, built on a derived class's evalPoint with
 * derivatives, getInterval and searchSamples. Projection is the core: paramOf samples the curve
 * and polishes the best sample with refineParam, and closest points, distances and isOn all rest
 * on it. Arc length comes from quadrature, and paramAtLength inverts it by bisection. Nothing is
 * cached, so each query evaluates the curve afresh, and classes with closed forms, such as the
 * circular arc, override these versions.
 */
#include <tsge/TsGeCurve3d.h>
#include <tsge/TsGePlane.h>
#include <tsge/TsGePointOnCurve3d.h>

#include <algorithm>
#include <cmath>
#include <limits>

// Forwards to the version with derivatives, so a derived class whose version calls this one must
// override this one too, or the two would recurse without end.
TsGePoint3d TsGeCurve3d::evalPoint(double param) const
{
    std::vector<TsGeVector3d> derivatives;
    return evalPoint(param, 0, derivatives);
}

void TsGeCurve3d::getInterval(TsGeInterval& interval, TsGePoint3d& start, TsGePoint3d& end) const
{
    getInterval(interval);
    // An unbounded side leaves its point argument untouched.
    if (interval.isBoundedBelow())
        start = evalPoint(interval.lowerBound());
    if (interval.isBoundedAbove())
        end = evalPoint(interval.upperBound());
}

// Newton steps on f(t) = C'(t) . (C(t) - p) from t, kept inside the interval.
double TsGeCurve3d::refineParam(const TsGePoint3d& p, double t, const TsGeInterval& iv) const
{
    std::vector<TsGeVector3d> d;
    for (int i = 0; i < 50; ++i) {
        const TsGePoint3d c = evalPoint(t, 2, d);
        const TsGeVector3d r = c - p;
        const double f = d[0].dotProduct(r);
        const double df = d[1].dotProduct(r) + d[0].lengthSqrd();
        // Here d[0] and d[1] are the first and second derivatives. A slope that is not positive
        // means the squared distance is not curving upwards, so a step could head for a farthest
        // point; the loop stops and keeps t.
        if (df <= 0.0)
            break;
        // For C(t) = (t, 0), p = (3, 4) and t = 0, f is -3 and df is 1, so one step reaches 3.
        // When the nearest point is an interval end, clamping repeats the same value and the test
        // below ends the loop.
        const double nt = iv.clamp(t - f / df);
        if (std::fabs(nt - t) <= 1e-15 * std::max(1.0, std::fabs(t)))
            return nt;
        t = nt;
    }
    return t;
}

double TsGeCurve3d::paramOf(const TsGePoint3d& p, const TsGeTol&) const
{
    TsGeInterval iv;
    getInterval(iv);
    if (!iv.isBounded())
        return 0.0; // unbounded curves override
    // Newton finds only a local minimum, so even sampling first picks the right stretch of the
    // curve. searchSamples must therefore grow with the curve's complexity, as the composite
    // curve's does with its number of members.
    const int n = std::max(8, searchSamples());
    const double lo = iv.lowerBound(), hi = iv.upperBound();
    double best = lo, bestD = std::numeric_limits<double>::max();
    for (int i = 0; i <= n; ++i) {
        const double t = lo + (hi - lo) * i / n;
        const double dd = (evalPoint(t) - p).lengthSqrd();
        if (dd < bestD) {
            bestD = dd;
            best = t;
        }
    }
    // Refine from the best sample and its neighbours; keep the nearest result.
    double result = best;
    bestD = (evalPoint(best) - p).lengthSqrd();
    const double h = (hi - lo) / n;
    // The half-step neighbours help when Newton stalls at the sample itself. A refined value
    // replaces the sample only if it is strictly closer, so the result is never farther than the
    // best sample.
    for (double start : {best, best - h * 0.5, best + h * 0.5}) {
        const double t = refineParam(p, iv.clamp(start), iv);
        const double dd = (evalPoint(t) - p).lengthSqrd();
        if (dd < bestD) {
            bestD = dd;
            result = t;
        }
    }
    return result;
}

TsGePoint3d TsGeCurve3d::closestPointTo(const TsGePoint3d& p, const TsGeTol& tol) const
{
    return evalPoint(paramOf(p, tol));
}

TsGePoint3d TsGeCurve3d::closestPointTo(const TsGeCurve3d& other, TsGePoint3d& pntOnOther, const TsGeTol& tol) const
{
    TsGePointOnCurve3d a, b;
    getClosestPointTo(other, a, b, tol);
    pntOnOther = b.point();
    return a.point();
}

void TsGeCurve3d::getClosestPointTo(const TsGePoint3d& p, TsGePointOnCurve3d& pntOnCrv, const TsGeTol& tol) const
{
    pntOnCrv.setCurve(*this);
    pntOnCrv.setParameter(paramOf(p, tol));
}

void TsGeCurve3d::getClosestPointTo(const TsGeCurve3d& other, TsGePointOnCurve3d& pntOnThis,
                                    TsGePointOnCurve3d& pntOnOther, const TsGeTol& tol) const
{
    pntOnThis.setCurve(*this);
    pntOnOther.setCurve(other);
    TsGeInterval iv;
    getInterval(iv);
    // Start from samples of whichever curve is bounded, then alternate projections.
    std::vector<double> starts;
    if (iv.isBounded()) {
        const int n = std::max(8, searchSamples());
        for (int i = 0; i <= n; ++i)
            starts.push_back(iv.lowerBound() + iv.length() * i / n);
    } else {
        TsGeInterval ov;
        other.getInterval(ov);
        if (!ov.isBounded()) {
            // With both curves unbounded there is no range to sample, so the search starts from
            // parameter 0 alone.
            starts.push_back(0.0);
        } else {
            const int n = 32;
            // This curve has no range to sample, so 33 points of the bounded one are projected
            // onto it to give starts.
            for (int i = 0; i <= n; ++i)
                starts.push_back(paramOf(other.evalPoint(ov.lowerBound() + ov.length() * i / n), tol));
        }
    }
    double bestD = std::numeric_limits<double>::max(), bestT = 0.0, bestU = 0.0;
    std::vector<std::pair<double, double>> seeds;
    for (double t : starts) {
        const double u = other.paramOf(evalPoint(t), tol);
        seeds.emplace_back((other.evalPoint(u) - evalPoint(t)).lengthSqrd(), t);
    }
    // Pairs sort by squared distance first, so the up to six closest starts are tried. Several are
    // needed because alternating projections can settle in a local minimum.
    std::sort(seeds.begin(), seeds.end());
    const size_t tries = std::min<size_t>(seeds.size(), 6);
    for (size_t k = 0; k < tries; ++k) {
        double t = seeds[k].second, u = 0.0;
        // Each round projects the point onto the other curve and back, until t stops moving or 100
        // rounds have passed.
        for (int i = 0; i < 100; ++i) {
            u = other.paramOf(evalPoint(t), tol);
            const double nt = paramOf(other.evalPoint(u), tol);
            const bool done = std::fabs(nt - t) <= 1e-14 * std::max(1.0, std::fabs(t));
            t = nt;
            if (done)
                break;
        }
        // The loop leaves u matched to the previous t, so it is projected again for the final one
        // before the distance is compared.
        u = other.paramOf(evalPoint(t), tol);
        const double dd = (other.evalPoint(u) - evalPoint(t)).lengthSqrd();
        if (dd < bestD) {
            bestD = dd;
            bestT = t;
            bestU = u;
        }
    }
    pntOnThis.setParameter(bestT);
    pntOnOther.setParameter(bestU);
}

double TsGeCurve3d::distanceTo(const TsGePoint3d& p, const TsGeTol& tol) const
{
    return closestPointTo(p, tol).distanceTo(p);
}

double TsGeCurve3d::distanceTo(const TsGeCurve3d& other, const TsGeTol& tol) const
{
    TsGePoint3d q;
    return closestPointTo(other, q, tol).distanceTo(q);
}

bool TsGeCurve3d::isOn(const TsGePoint3d& p, const TsGeTol& tol) const
{
    double t;
    return isOn(p, t, tol);
}

bool TsGeCurve3d::isOn(const TsGePoint3d& p, double& param, const TsGeTol& tol) const
{
    // The parameter goes to the caller only on success; on false param keeps its old value.
    const double t = paramOf(p, tol);
    if (evalPoint(t).distanceTo(p) > tol.equalPoint())
        return false;
    param = t;
    return true;
}

bool TsGeCurve3d::isOn(double param, const TsGeTol&) const
{
    TsGeInterval iv;
    getInterval(iv);
    return iv.contains(param);
}

// Gauss-Legendre over subintervals; subdivided until two refinements agree.
double TsGeCurve3d::length(double fromParam, double toParam, double tol) const
{
    // Nodes and weights of the five-point rule on [-1, 1]. The weights sum to 2, which is why each
    // term is scaled by half the piece width.
    static const double kX[5] = {0.0, 0.5384693101056831, -0.5384693101056831, 0.9061798459386640, -0.9061798459386640};
    static const double kW[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665, 0.2369268850561891,
                                 0.2369268850561891};
    if (fromParam > toParam)
        std::swap(fromParam, toParam);
    std::vector<TsGeVector3d> d;
    auto integrate = [&](int pieces) {
        double sum = 0.0;
        const double h = (toParam - fromParam) / pieces;
        for (int k = 0; k < pieces; ++k) {
            const double m = fromParam + h * (k + 0.5);
            for (int i = 0; i < 5; ++i) {
                evalPoint(m + kX[i] * h * 0.5, 1, d);
                sum += kW[i] * d[0].length() * h * 0.5;
            }
        }
        return sum;
    };
    // Starts with at least four pieces and doubles up to eight times, so 4 can grow to 1024.
    int pieces = std::max(4, searchSamples() / 4);
    double prev = integrate(pieces);
    for (int i = 0; i < 8; ++i) {
        pieces *= 2;
        const double cur = integrate(pieces);
        // The tolerance is absolute for lengths below 1 and relative above. If no two estimates
        // agree, the finest one is returned.
        if (std::fabs(cur - prev) <= tol * std::max(1.0, cur))
            return cur;
        prev = cur;
    }
    return prev;
}

double TsGeCurve3d::length() const
{
    TsGeInterval iv;
    getInterval(iv);
    if (!iv.isBounded())
        return -1.0;
    return length(iv.lowerBound(), iv.upperBound());
}

double TsGeCurve3d::paramAtLength(double datumParam, double len, bool posParamDir, double tol) const
{
    TsGeInterval iv;
    getInterval(iv);
    // Bisection on the monotone arc length function.
    double lo = datumParam;
    // hi lies on the side asked for, so it is below lo when walking backwards. The bisection still
    // works because length() ignores the order of its parameters and the midpoint is the same
    // either way.
    double hi = posParamDir ? (iv.isBoundedAbove() ? iv.upperBound() : datumParam + 1.0)
                            : (iv.isBoundedBelow() ? iv.lowerBound() : datumParam - 1.0);
    // Without two bounds the reach from the datum doubles until it holds the length: a first step
    // of 1 becomes 2, 4, 8.
    if (!iv.isBounded()) {
        while (length(datumParam, hi, tol) < len)
            hi = datumParam + (hi - datumParam) * 2.0;
    } else if (length(datumParam, hi, tol) <= len) {
        // A length longer than what remains stops at the curve's end.
        return hi;
    }
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (length(datumParam, mid, tol) < len)
            lo = mid;
        else
            hi = mid;
        if (std::fabs(hi - lo) <= 1e-14 * std::max(1.0, std::fabs(mid)))
            break;
    }
    return 0.5 * (lo + hi);
}

bool TsGeCurve3d::isClosed(const TsGeTol& tol) const
{
    TsGeInterval iv;
    getInterval(iv);
    if (!iv.isBounded())
        return false;
    // Compares positions only; the directions at the joint may differ.
    return evalPoint(iv.lowerBound()).isEqualTo(evalPoint(iv.upperBound()), tol);
}

bool TsGeCurve3d::isPeriodic(double& period) const
{
    period = 0.0;
    return false;
}

bool TsGeCurve3d::hasStartPoint(TsGePoint3d& p) const
{
    TsGeInterval iv;
    getInterval(iv);
    if (!iv.isBoundedBelow())
        return false;
    p = evalPoint(iv.lowerBound());
    return true;
}

bool TsGeCurve3d::hasEndPoint(TsGePoint3d& p) const
{
    TsGeInterval iv;
    getInterval(iv);
    if (!iv.isBoundedAbove())
        return false;
    p = evalPoint(iv.upperBound());
    return true;
}

bool TsGeCurve3d::isPlanar(TsGePlane& plane, const TsGeTol& tol) const
{
    TsGeInterval iv;
    getInterval(iv);
    if (!iv.isBounded())
        return false;
    std::vector<TsGePoint3d> pts;
    // At least 17 points, so the pair search below tests 120 triangles or more, growing with the
    // square of the sample count.
    getSamplePoints(std::max(16, searchSamples()) + 1, pts);
    // Normal from the first non-degenerate triangle with the widest spread.
    const TsGePoint3d o = pts.front();
    TsGeVector3d best;
    for (size_t i = 1; i < pts.size(); ++i)
        for (size_t j = i + 1; j < pts.size(); ++j) {
            const TsGeVector3d n = (pts[i] - o).crossProduct(pts[j] - o);
            if (n.lengthSqrd() > best.lengthSqrd())
                best = n;
        }
    // A straight or point-like curve fixes no single plane, so the answer is false although it
    // lies in many. The argument is written only after all samples pass.
    if (best.length() <= tol.equalVector())
        return false;
    const TsGePlane candidate(o, best.normal());
    for (const TsGePoint3d& p : pts)
        if (!candidate.isOn(p, tol))
            return false;
    plane = candidate;
    return true;
}

void TsGeCurve3d::getSamplePoints(int numSample, std::vector<TsGePoint3d>& points) const
{
    points.clear();
    TsGeInterval iv;
    getInterval(iv);
    if (numSample <= 0 || !iv.isBounded())
        return;
    // One sample needs its own case, because the spacing below divides by numSample - 1. Five
    // samples on [0, 1] are 0.25 apart and include both ends.
    if (numSample == 1) {
        points.push_back(evalPoint(iv.lowerBound()));
        return;
    }
    for (int i = 0; i < numSample; ++i)
        points.push_back(evalPoint(iv.lowerBound() + iv.length() * i / (numSample - 1)));
}

void TsGeCurve3d::getSamplePoints(double fromParam, double toParam, double approxEps, std::vector<TsGePoint3d>& points,
                                  std::vector<double>& params) const
{
    points.clear();
    params.clear();
    // A tolerance of zero or less could never be met on a curved span, so the global one is used.
    if (approxEps <= 0.0)
        approxEps = TsGeContext::gTol.equalPoint();
    const int base = std::max(4, searchSamples() / 4);
    std::vector<double> work;
    for (int i = 0; i <= base; ++i)
        work.push_back(fromParam + (toParam - fromParam) * i / base);
    // The first point is stored once, and later each piece adds only its end, so joints are not
    // repeated and params and points stay in step.
    params.push_back(work.front());
    points.push_back(evalPoint(work.front()));
    // Subdivision of each base span on the chord error at its quarter points, at most 4096
    // pieces per span so that a tiny tolerance cannot exhaust memory.
    struct Span { double a, b; int depth; };
    for (int i = 0; i < base; ++i) {
        std::vector<Span> out;
        std::vector<Span> todo{{work[i], work[i + 1], 0}};
        while (!todo.empty()) {
            Span s = todo.back();
            todo.pop_back();
            const TsGePoint3d pa = evalPoint(s.a), pb = evalPoint(s.b);
            double err = 0.0;
            // Testing the midpoint alone would miss an S-shaped span that crosses its chord there;
            // the quarter points catch it.
            for (double f : {0.25, 0.5, 0.75}) {
                const TsGePoint3d q = evalPoint(s.a + (s.b - s.a) * f);
                const TsGeVector3d chord = pb - pa;
                const double cl = chord.length();
                // The cross product over the chord length is the distance from the chord's line.
                // When both ends coincide there is no such line, so the distance from the end
                // point is used and a closed loop still gets split.
                const double e = cl > 0.0 ? (q - pa).crossProduct(chord).length() / cl : q.distanceTo(pa);
                err = std::max(err, e);
            }
            // Twelve halvings give the limit of 4096 pieces; a piece at that depth is kept
            // whatever its error.
            if (err > approxEps && s.depth < 12) {
                const double m = 0.5 * (s.a + s.b);
                // The far half goes on the stack first so that the near half is handled next,
                // which leaves out in order from fromParam to toParam.
                todo.push_back({m, s.b, s.depth + 1});
                todo.push_back({s.a, m, s.depth + 1});
            } else {
                out.push_back(s);
            }
        }
        for (const Span& s : out) {
            params.push_back(s.b);
            points.push_back(evalPoint(s.b));
        }
    }
}
