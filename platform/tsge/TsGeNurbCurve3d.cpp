/*
 * Stores a B-spline curve as degree, knots, control points and optional weights, and evaluates,
 * refines, trims, reverses and transforms it. Definitions from a line, an arc or caller data go
 * through set, which ends in validate; interpolate fills the fields itself and solves a linear
 * system for the control points. Evaluation finds the knot span, computes the basis functions
 * there and divides the weighted sums. The domain and evaluation methods test mValid first, so
 * code that changes the number of points, knots or weights must refresh it.
 */
#include <tsge/TsGeNurbCurve3d.h>
#include <tsge/TsGeEllipArc3d.h>
#include <tsge/TsGeLineSeg3d.h>

#include <algorithm>
#include <cmath>
#include <numbers>

TsGeNurbCurve3d::TsGeNurbCurve3d(int degree, const TsGeKnotVector& knots, const std::vector<TsGePoint3d>& controlPoints,
                                 bool isPeriodic)
{
    set(degree, knots, controlPoints, {}, isPeriodic);
}

TsGeNurbCurve3d::TsGeNurbCurve3d(int degree, const TsGeKnotVector& knots, const std::vector<TsGePoint3d>& controlPoints,
                                 const std::vector<double>& weights, bool isPeriodic)
{
    set(degree, knots, controlPoints, weights, isPeriodic);
}

TsGeNurbCurve3d::TsGeNurbCurve3d(const std::vector<TsGePoint3d>& fitPoints, const TsGeVector3d& startTangent,
                                 const TsGeVector3d& endTangent, bool startTangentDefined, bool endTangentDefined,
                                 const TsGeTol&)
{
    interpolate(fitPoints, startTangentDefined ? &startTangent : nullptr, endTangentDefined ? &endTangent : nullptr);
}

TsGeNurbCurve3d::TsGeNurbCurve3d(const std::vector<TsGePoint3d>& fitPoints, const TsGeTol&)
{
    interpolate(fitPoints, nullptr, nullptr);
}

TsGeNurbCurve3d::TsGeNurbCurve3d(const TsGeLineSeg3d& line)
{
    set(1, TsGeKnotVector({0.0, 0.0, 1.0, 1.0}), {line.startPoint(), line.endPoint()}, {});
}

TsGeNurbCurve3d::TsGeNurbCurve3d(const TsGeEllipArc3d& e)
{
    // Split the sweep into at most quarter turns; each piece is a rational quadratic arc
    // whose middle point sits at the tangent intersection with weight cos(half sweep).
    const double sweep = e.endAng() - e.startAng();
    // The 1e-9 keeps rounding noise from adding a piece when the sweep is a whole number of
    // quarter turns. A half turn gives 2 pieces with step pi/2 and w about 0.7071, hence 5 control
    // points and 3 + 2 + 3 = 8 knots, which matches 5 + 2 + 1.
    const int pieces = std::max(1, static_cast<int>(std::ceil(sweep / (std::numbers::pi / 2.0) - 1e-9)));
    const double step = sweep / pieces;
    const double w = std::cos(step / 2.0);
    std::vector<TsGePoint3d> pts;
    std::vector<double> wts;
    std::vector<double> kn{0.0, 0.0, 0.0};
    std::vector<TsGeVector3d> d;
    for (int i = 0; i < pieces; ++i) {
        const double a0 = e.startAng() + step * i, am = a0 + step / 2.0;
        if (i == 0) {
            pts.push_back(e.evalPoint(a0));
            wts.push_back(1.0);
        }
        // Tangent intersection of a circle's affine image: centre + (P(am) - centre) / cos(half step).
        pts.push_back(e.center() + (e.evalPoint(am) - e.center()) / w);
        wts.push_back(w);
        pts.push_back(e.evalPoint(a0 + step));
        wts.push_back(1.0);
        // A joint is a double knot, equal to the degree, so the curve passes through the arc point
        // shared by both pieces.
        if (i + 1 < pieces) {
            kn.push_back(e.startAng() + step * (i + 1));
            kn.push_back(e.startAng() + step * (i + 1));
        }
    }
    kn.insert(kn.end(), {e.endAng(), e.endAng(), e.endAng()});
    for (size_t i = 0; i < 3; ++i)
        kn[i] = e.startAng();
    // Parameters follow the knot span lengths, not the ellipse angle inside a span.
    set(2, TsGeKnotVector(kn), pts, wts);
}

void TsGeNurbCurve3d::set(int degree, const TsGeKnotVector& knots, const std::vector<TsGePoint3d>& controlPoints,
                          const std::vector<double>& weights, bool isPeriodic)
{
    mDegree = degree;
    mKnots = knots;
    mPoints = controlPoints;
    mWeights = weights;
    mPeriodic = isPeriodic;
    validate();
}

// Recomputes mValid from scratch, so a curve flagged invalid can become valid again once its data
// is corrected. The size checks come first because the domain test indexes the knots by degree and
// point count.
void TsGeNurbCurve3d::validate()
{
    const size_t n = mPoints.size();
    mValid = mDegree >= 1 && n >= static_cast<size_t>(mDegree) + 1 &&
             static_cast<size_t>(mKnots.length()) == n + static_cast<size_t>(mDegree) + 1 && mKnots.isNonDecreasing() &&
             (mWeights.empty() || mWeights.size() == n);
    if (mValid)
        for (double w : mWeights)
            if (!(w > 0.0))
                mValid = false;
    if (mValid && !(mKnots[mDegree] < mKnots[static_cast<int>(n)]))
        mValid = false; // empty domain
}

void TsGeNurbCurve3d::getDefinitionData(int& degree, bool& rational, bool& periodic, TsGeKnotVector& knots,
                                        std::vector<TsGePoint3d>& controlPoints, std::vector<double>& weights) const
{
    degree = mDegree;
    rational = isRational();
    periodic = mPeriodic;
    knots = mKnots;
    controlPoints = mPoints;
    weights = mWeights;
    if (rational && weights.empty())
        weights.assign(mPoints.size(), 1.0);
    // Weights that agree within tolerance cancel in the quotient, so the caller gets an empty list
    // instead of equal values.
    if (!rational)
        weights.clear();
}

bool TsGeNurbCurve3d::isRational(const TsGeTol& tol) const
{
    for (double w : mWeights)
        if (std::fabs(w - mWeights.front()) > tol.equalVector())
            return true;
    return false;
}

// Gives an unweighted curve explicit weights of 1 before changing one. A weight of zero or less is
// stored too, and validate then flags the curve; the index must lie within the control points.
void TsGeNurbCurve3d::setWeightAt(int i, double w)
{
    if (mWeights.empty())
        mWeights.assign(mPoints.size(), 1.0);
    mWeights[static_cast<size_t>(i)] = w;
    validate();
}

double TsGeNurbCurve3d::startParam() const
{
    return mValid ? mKnots[mDegree] : 0.0;
}

double TsGeNurbCurve3d::endParam() const
{
    return mValid ? mKnots[numControlPoints()] : 0.0;
}

void TsGeNurbCurve3d::getInterval(TsGeInterval& interval) const
{
    interval.set(startParam(), endParam());
}

bool TsGeNurbCurve3d::isPeriodic(double& period) const
{
    // The period is just the domain length; evalPoint clamps its parameter and does not wrap it.
    period = mPeriodic ? endParam() - startParam() : 0.0;
    return mPeriodic;
}

int TsGeNurbCurve3d::searchSamples() const
{
    if (!mValid)
        return 8;
    return std::max(16, mKnots.numIntervals() * 8);
}

// Returns s with knot[s] <= u < knot[s + 1] by binary search; basis functions s - degree to s are
// the ones that can be nonzero there. With degree 2 and knots 0 0 0 1 2 2 2, u = 0.5 gives 2 and u
// = 1 gives 3.
int TsGeNurbCurve3d::findSpan(double u) const
{
    const int n = numControlPoints() - 1;
    // No span satisfies u < knot[s + 1] at the domain end, so step back over repeated knots to one
    // with width; u = 2 in the example above gives 3.
    if (u >= mKnots[n + 1]) {
        // Last non-empty span.
        int s = n;
        while (s > mDegree && mKnots[s] >= mKnots[n + 1])
            --s;
        return s;
    }
    if (u <= mKnots[mDegree])
        return mDegree;
    int lo = mDegree, hi = n + 1;
    int mid = (lo + hi) / 2;
    while (u < mKnots[mid] || u >= mKnots[mid + 1]) {
        if (u < mKnots[mid])
            hi = mid;
        else
            lo = mid;
        mid = (lo + hi) / 2;
    }
    return mid;
}

// Basis functions and their derivatives up to n at u on the given span.
void TsGeNurbCurve3d::basisDerivatives(int span, double u, int n, std::vector<std::vector<double>>& ders) const
{
    const int p = mDegree;
    // One table serves two uses: entries on and above the diagonal are basis values, column j
    // holding degree j, and entries below it are the knot differences that the derivative pass
    // divides by.
    std::vector<std::vector<double>> ndu(p + 1, std::vector<double>(p + 1, 0.0));
    std::vector<double> left(p + 1), right(p + 1);
    ndu[0][0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = u - mKnots[span + 1 - j];
        right[j] = mKnots[span + j] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            ndu[j][r] = right[r + 1] + left[j - r];
            // Repeated knots can make the difference zero; the term then counts as 0, the usual
            // B-spline convention.
            const double temp = ndu[j][r] != 0.0 ? ndu[r][j - 1] / ndu[j][r] : 0.0;
            ndu[r][j] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        ndu[j][j] = saved;
    }
    ders.assign(n + 1, std::vector<double>(p + 1, 0.0));
    for (int j = 0; j <= p; ++j)
        ders[0][j] = ndu[j][p];
    // Two rows are enough because the coefficients of derivative k depend on those of k - 1; s1 is
    // the previous row and s2 the one being filled.
    std::vector<std::vector<double>> a(2, std::vector<double>(p + 1, 0.0));
    for (int r = 0; r <= p; ++r) {
        int s1 = 0, s2 = 1;
        a[0][0] = 1.0;
        for (int k = 1; k <= n; ++k) {
            double d = 0.0;
            const int rk = r - k, pk = p - k;
            if (r >= k) {
                a[s2][0] = ndu[pk + 1][rk] != 0.0 ? a[s1][0] / ndu[pk + 1][rk] : 0.0;
                d = a[s2][0] * ndu[rk][pk];
            }
            const int j1 = rk >= -1 ? 1 : -rk;
            const int j2 = (r - 1 <= pk) ? k - 1 : p - r;
            for (int j = j1; j <= j2; ++j) {
                a[s2][j] = ndu[pk + 1][rk + j] != 0.0 ? (a[s1][j] - a[s1][j - 1]) / ndu[pk + 1][rk + j] : 0.0;
                d += a[s2][j] * ndu[rk + j][pk];
            }
            if (r <= pk) {
                a[s2][k] = ndu[pk + 1][r] != 0.0 ? -a[s1][k - 1] / ndu[pk + 1][r] : 0.0;
                d += a[s2][k] * ndu[r][pk];
            }
            ders[k][r] = d;
            std::swap(s1, s2);
        }
    }
    // Multiplies in the factor p! / (p - k)! left out above: for p = 3 it is 3, 6, 6. n must not
    // exceed p, since p - k is used as an index.
    int r = p;
    for (int k = 1; k <= n; ++k) {
        for (int j = 0; j <= p; ++j)
            ders[k][j] *= r;
        r *= (p - k);
    }
}

TsGePoint3d TsGeNurbCurve3d::evalPoint(double param, int numDeriv, std::vector<TsGeVector3d>& derivatives) const
{
    numDeriv = std::max(0, numDeriv);
    derivatives.assign(numDeriv, TsGeVector3d());
    if (!mValid)
        return TsGePoint3d::kOrigin;
    const int p = mDegree;
    const double u = std::clamp(param, startParam(), endParam());
    const int span = findSpan(u);
    // Basis derivatives above the degree are zero, so A and W stay zero there. The quotient loop
    // still runs to numDeriv because a rational curve can have nonzero derivatives of higher
    // order.
    const int nd = std::min(numDeriv, p);
    std::vector<std::vector<double>> ders;
    basisDerivatives(span, u, nd, ders);
    // Homogeneous derivatives A(k) and w(k).
    std::vector<TsGeVector3d> A(numDeriv + 1);
    std::vector<double> W(numDeriv + 1, 0.0);
    for (int k = 0; k <= nd; ++k)
        for (int j = 0; j <= p; ++j) {
            const size_t idx = static_cast<size_t>(span - p + j);
            const double w = mWeights.empty() ? 1.0 : mWeights[idx];
            A[k] += mPoints[idx].asVector() * (ders[k][j] * w);
            W[k] += ders[k][j] * w;
        }
    // C(k) = (A(k) - sum_{i=1..k} binom(k,i) w(i) C(k-i)) / w(0)
    std::vector<TsGeVector3d> C(numDeriv + 1);
    // Orders must rise, as each C(k) uses the lower ones. For k = 2 the binomials are 2 and 1,
    // giving (A2 - 2 W1 C1 - W2 C0) / W0.
    for (int k = 0; k <= numDeriv; ++k) {
        TsGeVector3d v = A[k];
        double binom = 1.0;
        for (int i = 1; i <= k; ++i) {
            binom = binom * (k - i + 1) / i;
            v -= C[k - i] * (binom * W[i]);
        }
        C[k] = v / W[0];
    }
    for (int k = 1; k <= numDeriv; ++k)
        derivatives[k - 1] = C[k];
    return TsGePoint3d::kOrigin + C[0];
}

TsGeCurve3d& TsGeNurbCurve3d::reverseParam()
{
    // Knots, points and weights are reversed together so that each weight stays with its point.
    mKnots.reverse();
    std::reverse(mPoints.begin(), mPoints.end());
    std::reverse(mWeights.begin(), mWeights.end());
    return *this;
}

// Moving the control points is enough: an affine map of a weighted average equals the average of
// the mapped points, so knots and weights stay.
TsGeNurbCurve3d& TsGeNurbCurve3d::transformBy(const TsGeMatrix3d& m)
{
    for (TsGePoint3d& p : mPoints)
        p.transformBy(m);
    return *this;
}

namespace {

// Solves a x = b for several right-hand sides (columns of b) with partial pivoting.
bool solve(std::vector<std::vector<double>> a, std::vector<TsGeVector3d>& b)
{
    // The matrix is a copy consumed by elimination, while b is overwritten with the solution. On
    // failure b may be partly reduced and must not be used.
    const size_t n = a.size();
    for (size_t k = 0; k < n; ++k) {
        size_t piv = k;
        for (size_t r = k + 1; r < n; ++r)
            if (std::fabs(a[r][k]) > std::fabs(a[piv][k]))
                piv = r;
        if (std::fabs(a[piv][k]) < 1e-14)
            return false;
        std::swap(a[piv], a[k]);
        std::swap(b[piv], b[k]);
        for (size_t r = k + 1; r < n; ++r) {
            const double f = a[r][k] / a[k][k];
            if (f == 0.0)
                continue;
            for (size_t c = k; c < n; ++c)
                a[r][c] -= f * a[k][c];
            b[r] -= b[k] * f;
        }
    }
    for (size_t k = n; k-- > 0;) {
        TsGeVector3d s = b[k];
        for (size_t c = k + 1; c < n; ++c)
            s -= b[c] * a[k][c];
        b[k] = s / a[k][k];
    }
    return true;
}

} // namespace

void TsGeNurbCurve3d::interpolate(const std::vector<TsGePoint3d>& fit, const TsGeVector3d* startTangent,
                                  const TsGeVector3d* endTangent)
{
    // Starts from an empty invalid curve, so the early returns for fewer than two points, or for
    // points that all coincide, leave nothing half built.
    mValid = false;
    mPoints.clear();
    mWeights.clear();
    mKnots = TsGeKnotVector();
    mPeriodic = false;
    if (fit.size() < 2)
        return;
    // Chord-length parameters on [0, 1].
    std::vector<double> ub(fit.size(), 0.0);
    double total = 0.0;
    for (size_t i = 1; i < fit.size(); ++i)
        total += fit[i].distanceTo(fit[i - 1]);
    if (total <= 0.0)
        return;
    for (size_t i = 1; i < fit.size(); ++i)
        ub[i] = ub[i - 1] + fit[i].distanceTo(fit[i - 1]) / total;
    ub.back() = 1.0;
    // Parameter list with the tangent-constrained ends doubled; it sets the control count.
    std::vector<double> ext;
    if (startTangent)
        ext.push_back(ub.front());
    ext.insert(ext.end(), ub.begin(), ub.end());
    if (endTangent)
        ext.push_back(ub.back());
    // There is one control point per condition: 5 points with both tangents give 7 controls,
    // degree 3 and 3 inner knots. Each inner knot averages p consecutive entries; for even
    // spacing, ext is 0 0 0.25 0.5 0.75 1 1 and the inner knots are 0.25, 0.5 and 0.75.
    const int nCtrl = static_cast<int>(ext.size());
    const int p = std::min(3, nCtrl - 1);
    std::vector<double> kn(static_cast<size_t>(p + 1), 0.0);
    for (int j = 1; j <= nCtrl - 1 - p; ++j) {
        double s = 0.0;
        for (int i = j; i <= j + p - 1; ++i)
            s += ext[static_cast<size_t>(i)];
        kn.push_back(s / p);
    }
    kn.insert(kn.end(), static_cast<size_t>(p + 1), 1.0);
    mDegree = p;
    mKnots = TsGeKnotVector(kn);
    // The placeholder points must exist before validate and row run, because the size check and
    // findSpan read the control point count.
    mPoints.assign(static_cast<size_t>(nCtrl), TsGePoint3d::kOrigin);
    validate();
    if (!mValid)
        return;

    std::vector<std::vector<double>> a;
    std::vector<TsGeVector3d> rhs;
    // Builds one equation: the basis values or first derivatives at u, set in the p + 1 columns
    // whose control points affect that parameter and zero elsewhere.
    auto row = [&](double u, int deriv) {
        std::vector<double> r(static_cast<size_t>(nCtrl), 0.0);
        const int span = findSpan(u);
        std::vector<std::vector<double>> ders;
        basisDerivatives(span, u, deriv, ders);
        for (int j = 0; j <= p; ++j)
            r[static_cast<size_t>(span - p + j)] = ders[deriv][j];
        return r;
    };
    // Tangents are given as directions: scale them to the chord length of the whole curve.
    a.push_back(row(ub.front(), 0));
    rhs.push_back(fit.front().asVector());
    // A missing tangent adds no row, just as it added no entry to ext, so the system stays square.
    if (startTangent) {
        a.push_back(row(ub.front(), 1));
        rhs.push_back(startTangent->normal() * total);
    }
    for (size_t i = 1; i + 1 < fit.size(); ++i) {
        a.push_back(row(ub[i], 0));
        rhs.push_back(fit[i].asVector());
    }
    if (endTangent) {
        a.push_back(row(ub.back(), 1));
        rhs.push_back(endTangent->normal() * total);
    }
    a.push_back(row(ub.back(), 0));
    rhs.push_back(fit.back().asVector());
    // A failed solve leaves the placeholder points in place, so the curve has to be flagged
    // invalid.
    if (!solve(a, rhs)) {
        mValid = false;
        return;
    }
    for (int i = 0; i < nCtrl; ++i)
        mPoints[static_cast<size_t>(i)] = TsGePoint3d::kOrigin + rhs[static_cast<size_t>(i)];
}

bool TsGeNurbCurve3d::insertKnot(double u)
{
    if (!mValid || u < startParam() || u > endParam())
        return false;
    const int p = mDegree;
    std::vector<double> U = mKnots.asArray();
    // Snap to a knot already there within the knot tolerance.
    for (double k : U)
        if (std::fabs(k - u) <= mKnots.tolerance())
            u = k;
    int s = 0;
    for (double k : U)
        if (k == u)
            ++s;
    // A knot repeated degree times already makes the curve pass through a control point. The loops
    // in getTrimmed insert until they get this false.
    if (s >= p)
        return false;
    const int n = numControlPoints() - 1;
    int k = p;
    while (k < n && !(u < U[static_cast<std::size_t>(k) + 1]))
        ++k;
    // Homogeneous control points.
    auto w = [&](int i) { return mWeights.empty() ? 1.0 : mWeights[static_cast<std::size_t>(i)]; };
    // Blending must happen on points multiplied by their weights; averaging plain points would
    // change the shape of a rational curve.
    std::vector<TsGeVector3d> P(static_cast<std::size_t>(n) + 1);
    std::vector<double> W(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        W[static_cast<std::size_t>(i)] = w(i);
        P[static_cast<std::size_t>(i)] = mPoints[static_cast<std::size_t>(i)].asVector() * w(i);
    }
    std::vector<TsGeVector3d> Q(static_cast<std::size_t>(n) + 2);
    std::vector<double> QW(static_cast<std::size_t>(n) + 2);
    // Points up to k - p stay, points from k - s + 1 on shift by one, and those between are
    // blended. For degree 2, knots 0 0 0 1 1 1 and u = 0.5, k is 2 and s is 0: Q0 = P0, Q1 and Q2
    // are the midpoints of P0 P1 and P1 P2, and Q3 = P2.
    for (int i = 0; i <= n + 1; ++i) {
        const std::size_t ii = static_cast<std::size_t>(i);
        if (i <= k - p) {
            Q[ii] = P[ii];
            QW[ii] = W[ii];
        } else if (i >= k - s + 1) {
            Q[ii] = P[ii - 1];
            QW[ii] = W[ii - 1];
        } else {
            const double a = (u - U[ii]) / (U[ii + static_cast<std::size_t>(p)] - U[ii]);
            Q[ii] = P[ii] * a + P[ii - 1] * (1.0 - a);
            QW[ii] = W[ii] * a + W[ii - 1] * (1.0 - a);
        }
    }
    U.insert(U.begin() + k + 1, u);
    std::vector<TsGePoint3d> pts(Q.size());
    for (std::size_t i = 0; i < Q.size(); ++i)
        pts[i] = TsGePoint3d::kOrigin + Q[i] / QW[i];
    std::vector<double> weights;
    if (!mWeights.empty())
        weights = QW;
    set(p, TsGeKnotVector(U, mKnots.tolerance()), pts, weights, mPeriodic);
    return mValid;
}

// Raises the multiplicity of a and b on a copy, then lifts out the control points between them.
// piece is written only in the last step, so an earlier false leaves it untouched.
bool TsGeNurbCurve3d::getTrimmed(double a, double b, TsGeNurbCurve3d& piece) const
{
    if (!mValid || !(a < b) || a < startParam() - mKnots.tolerance() || b > endParam() + mKnots.tolerance())
        return false;
    a = std::max(a, startParam());
    b = std::min(b, endParam());
    TsGeNurbCurve3d c = *this;
    const int p = mDegree;
    // For degree 2 on knots 0 0 0 1 1 1 and the range [0.25, 0.75], each loop inserts twice. Then
    // aLast is 4 and bFirst is 5, so points 2 to 4 form the piece, with 0.25 and 0.75 as triple
    // end knots.
    while (c.insertKnot(a)) {
    }
    while (c.insertKnot(b)) {
    }
    const std::vector<double>& U = c.mKnots.asArray();
    const double tol = c.mKnots.tolerance();
    int aLast = -1, bFirst = -1;
    for (int i = 0; i < static_cast<int>(U.size()); ++i) {
        if (std::fabs(U[static_cast<std::size_t>(i)] - a) <= tol)
            aLast = i;
        if (bFirst < 0 && std::fabs(U[static_cast<std::size_t>(i)] - b) <= tol)
            bFirst = i;
    }
    if (aLast < p || bFirst < 1 || bFirst - 1 < aLast - p)
        return false;
    std::vector<TsGePoint3d> pts;
    std::vector<double> weights;
    for (int i = aLast - p; i <= bFirst - 1; ++i) {
        pts.push_back(c.mPoints[static_cast<std::size_t>(i)]);
        if (!c.mWeights.empty())
            weights.push_back(c.mWeights[static_cast<std::size_t>(i)]);
    }
    // Insertion stops at multiplicity p but a clamped end needs p + 1 copies, so the ends are
    // written afresh and just the knots between them are taken over.
    std::vector<double> knots(static_cast<std::size_t>(p) + 1, a);
    for (int i = aLast + 1; i <= bFirst - 1; ++i)
        knots.push_back(U[static_cast<std::size_t>(i)]);
    knots.insert(knots.end(), static_cast<std::size_t>(p) + 1, b);
    piece.set(p, TsGeKnotVector(knots, tol), pts, weights, false);
    return piece.isValid();
}
