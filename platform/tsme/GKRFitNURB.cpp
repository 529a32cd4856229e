#include "GKRFitNURB.h"

#include "TsMeStatus.h"

#include <tsge/TsGeKnotVector.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

bool finite(const TsGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
bool finite(const TsGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Coordinates this large make the fit's sums overflow long before they mean anything.
constexpr double kMaxCoordinate = 1e100;
bool inRange(const TsGePoint3d& p)
{
    return std::fabs(p.x) < kMaxCoordinate && std::fabs(p.y) < kMaxCoordinate && std::fabs(p.z) < kMaxCoordinate;
}

// A banded system (kl sub-diagonals; rows may gain kl more super-diagonals by the row
// exchanges of partial pivoting), so a fit costs linear time in its points.
class BandSystem {
public:
    BandSystem(int n, int kl) : mN(n), mKl(kl), mWidth(3 * kl + 1), mA(static_cast<std::size_t>(n) * mWidth, 0.0) {}
    bool inBand(int r, int c) const { return c - r >= -mKl && c - r <= 2 * mKl; }
    double& at(int r, int c) { return mA[static_cast<std::size_t>(r) * mWidth + (c - r + mKl)]; }

    // Solves in place; false for a singular system.
    bool solve(std::vector<TsGeVector3d>& b)
    {
        // Row exchanges move a row's entries to another row's band: keep rows as
        // (first column, values) so a swap is a swap of whole storage rows.
        std::vector<std::vector<double>> rows(static_cast<std::size_t>(mN));
        std::vector<int> first(static_cast<std::size_t>(mN));
        for (int r = 0; r < mN; ++r) {
            first[r] = r - mKl;
            rows[r].assign(mA.begin() + static_cast<std::ptrdiff_t>(r) * mWidth,
                           mA.begin() + static_cast<std::ptrdiff_t>(r + 1) * mWidth);
        }
        auto val = [&](int r, int c) -> double {
            const int k = c - first[r];
            return k >= 0 && k < mWidth ? rows[r][k] : 0.0;
        };
        for (int c = 0; c < mN; ++c) {
            const int last = std::min(mN - 1, c + mKl);
            int piv = c;
            for (int r = c + 1; r <= last; ++r)
                if (std::fabs(val(r, c)) > std::fabs(val(piv, c)))
                    piv = r;
            if (std::fabs(val(piv, c)) < 1e-14)
                return false;
            std::swap(rows[c], rows[piv]);
            std::swap(first[c], first[piv]);
            std::swap(b[c], b[piv]);
            // Re-base the pivot row so it starts at column c (its entries left of c are 0).
            if (first[c] != c) {
                std::vector<double> shifted(static_cast<std::size_t>(mWidth), 0.0);
                for (int k = 0; k < mWidth; ++k) {
                    const int col = first[c] + k;
                    if (col >= c && col - c < mWidth)
                        shifted[col - c] = rows[c][k];
                }
                rows[c].swap(shifted);
                first[c] = c;
            }
            const double d = rows[c][0];
            for (int r = c + 1; r <= last; ++r) {
                const double f = val(r, c) / d;
                if (f == 0.0)
                    continue;
                if (first[r] != c) {
                    std::vector<double> shifted(static_cast<std::size_t>(mWidth), 0.0);
                    for (int k = 0; k < mWidth; ++k) {
                        const int col = first[r] + k;
                        if (col >= c && col - c < mWidth)
                            shifted[col - c] = rows[r][k];
                    }
                    rows[r].swap(shifted);
                    first[r] = c;
                }
                for (int k = 0; k < mWidth; ++k)
                    rows[r][k] -= f * rows[c][k];
                b[r] = b[r] - b[c] * f;
            }
        }
        for (int r = mN - 1; r >= 0; --r) {
            TsGeVector3d s = b[r];
            for (int k = 1; k < mWidth && r + k < mN; ++k)
                s = s - b[r + k] * rows[r][k];
            b[r] = s / rows[r][0];
        }
        return true;
    }

private:
    int mN;
    int mKl;
    int mWidth;
    std::vector<double> mA;
};

// The non-zero basis functions of degree p at u (span s: knots[s] <= u < knots[s+1])
// and their first derivatives.
int findSpan(const std::vector<double>& U, int n, int p, double u)
{
    if (u >= U[n + 1])
        return n;
    if (u <= U[p])
        return p;
    int lo = p, hi = n + 1;
    int mid = (lo + hi) / 2;
    while (u < U[mid] || u >= U[mid + 1]) {
        if (u < U[mid])
            hi = mid;
        else
            lo = mid;
        mid = (lo + hi) / 2;
    }
    return mid;
}

void basis(const std::vector<double>& U, int span, int p, double u, std::vector<double>& N, std::vector<double>& dN)
{
    // Triangular table of degrees 0..p; column p is N, column p-1 gives the derivative.
    std::vector<std::vector<double>> t(static_cast<std::size_t>(p + 1), std::vector<double>(p + 1, 0.0));
    std::vector<double> left(p + 1), right(p + 1);
    t[0][0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = u - U[span + 1 - j];
        right[j] = U[span + j] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            const double den = right[r + 1] + left[j - r];
            const double tmp = den != 0.0 ? t[j - 1][r] / den : 0.0;
            t[j][r] = saved + right[r + 1] * tmp;
            saved = left[j - r] * tmp;
        }
        t[j][j] = saved;
    }
    N = t[p];
    dN.assign(static_cast<std::size_t>(p + 1), 0.0);
    if (p == 0)
        return;
    // N'_{i,p} = p (N_{i,p-1} / (U[i+p] - U[i]) - N_{i+1,p-1} / (U[i+p+1] - U[i+1])), i = span-p+r.
    for (int r = 0; r <= p; ++r) {
        const int i = span - p + r;
        const double a = r >= 1 ? t[p - 1][r - 1] : 0.0;
        const double b = r <= p - 1 ? t[p - 1][r] : 0.0;
        const double d1 = U[i + p] - U[i];
        const double d2 = U[i + p + 1] - U[i + 1];
        dN[r] = p * ((d1 != 0.0 ? a / d1 : 0.0) - (d2 != 0.0 ? b / d2 : 0.0));
    }
}

} // namespace

int GKRFitNURB(const GKRSplineConstraintList& constraints, TsGeNurbCurve3d& curve, std::vector<double>& params,
               bool closed, bool interpolate, const TsGeTol& tol, int method)
{
    if ((method != 0 && method != 2) || !interpolate)
        return TsMe::eNotSupported;
    std::map<int, TsGePoint3d> through;
    std::map<int, TsGeVector3d> tangents;
    for (const auto& c : constraints) {
        if (const auto* t = dynamic_cast<const GKRSplineThroughConstraint*>(c.get())) {
            if (!finite(t->point()) || !inRange(t->point()) || !through.emplace(t->index(), t->point()).second)
                return TsMe::eFail;
        } else if (const auto* d = dynamic_cast<const GKRSplineTangentConstraint*>(c.get())) {
            if (!finite(d->derivative()) || d->derivative().length() > kMaxCoordinate ||
                !tangents.emplace(d->index(), d->derivative()).second)
                return TsMe::eFail;
        } else {
            return TsMe::eNotSupported;
        }
    }
    if (through.size() > static_cast<std::size_t>(GKRFitMaxPoints))
        return TsMe::eFail;
    // Through points numbered 0..m-1 without gaps, consecutive ones distinct.
    std::vector<TsGePoint3d> q;
    for (const auto& [index, p] : through) {
        if (index != static_cast<int>(q.size()))
            return TsMe::eFail;
        if (!q.empty() && q.back().isEqualTo(p, tol))
            return TsMe::eFail;
        q.push_back(p);
    }
    const int given = static_cast<int>(q.size());
    if (given < 2)
        return TsMe::eFail;
    for (const auto& [index, d] : tangents)
        if (index < 0 || index >= given)
            return TsMe::eFail;
    // A closed curve returns to its first point; the caller may or may not repeat it.
    if (closed) {
        if (given < 3 && !q.back().isEqualTo(q.front(), tol))
            return TsMe::eFail;
        if (!q.back().isEqualTo(q.front(), tol))
            q.push_back(q.front());
        else
            q.back() = q.front();
    }
    const int m = static_cast<int>(q.size());
    if (closed && m < 4)
        return TsMe::eFail;

    // Method 0: chord-length parameters; method 2: centripetal (square roots of the
    // chords), which keeps a fit through unevenly spaced points from overshooting.
    std::vector<double> u(static_cast<std::size_t>(m), 0.0);
    auto step = [&](int i) {
        const double d = q[i].distanceTo(q[i - 1]);
        return method == 2 ? std::sqrt(d) : d;
    };
    double total = 0.0;
    for (int i = 1; i < m; ++i)
        total += step(i);
    if (!(total > 0.0) || !std::isfinite(total))
        return TsMe::eFail;
    for (int i = 1; i < m; ++i)
        u[i] = u[i - 1] + step(i) / total;
    u.back() = 1.0;
    for (int i = 1; i < m; ++i)
        if (!(u[i] > u[i - 1]))
            return TsMe::eFail;

    std::map<int, TsGeVector3d> ders = tangents;
    if (closed) {
        // One derivative at the join: one given at either end serves both, else one from
        // the neighbours across it.
        const bool atStart = ders.count(0) != 0, atEnd = ders.count(m - 1) != 0;
        if (atStart && !atEnd)
            ders[m - 1] = ders[0];
        else if (atEnd && !atStart)
            ders[0] = ders[m - 1];
        else if (!atStart)
            ders[0] = ders[m - 1] = (q[1] - q[m - 2]) / (u[1] + (1.0 - u[m - 2]));
    }

    // Parameters of the rows: each derivative adds its parameter once more, so the
    // averaged knots keep one basis function per condition.
    std::vector<double> ext;
    for (int i = 0; i < m; ++i) {
        ext.push_back(u[i]);
        if (ders.count(i))
            ext.push_back(u[i]);
    }
    const int n = static_cast<int>(ext.size());
    const int p = std::min(3, n - 1);
    std::vector<double> kn(static_cast<std::size_t>(p + 1), 0.0);
    for (int j = 1; j <= n - 1 - p; ++j) {
        double s = 0.0;
        for (int i = j; i <= j + p - 1; ++i)
            s += ext[i];
        kn.push_back(s / p);
    }
    kn.insert(kn.end(), static_cast<std::size_t>(p + 1), 1.0);

    BandSystem a(n, p + 1);
    std::vector<TsGeVector3d> rhs;
    rhs.reserve(static_cast<std::size_t>(n));
    std::vector<double> N, dN;
    auto addRow = [&](double t, bool derivative, const TsGeVector3d& value) -> bool {
        const int r = static_cast<int>(rhs.size());
        const int span = findSpan(kn, n - 1, p, t);
        basis(kn, span, p, t, N, dN);
        for (int k = 0; k <= p; ++k) {
            const int col = span - p + k;
            const double v = derivative ? dN[k] : N[k];
            if (v == 0.0)
                continue;
            if (!a.inBand(r, col))
                return false;
            a.at(r, col) = v;
        }
        rhs.push_back(value);
        return true;
    };
    for (int i = 0; i < m; ++i) {
        const auto d = ders.find(i);
        // At the end the derivative row comes before the point row, so each row keeps
        // its non-zeros near the diagonal.
        if (d != ders.end() && i == m - 1 && !addRow(u[i], true, d->second))
            return TsMe::eFail;
        if (!addRow(u[i], false, q[i].asVector()))
            return TsMe::eFail;
        if (d != ders.end() && i != m - 1 && !addRow(u[i], true, d->second))
            return TsMe::eFail;
    }
    if (!a.solve(rhs))
        return TsMe::eFail;
    std::vector<TsGePoint3d> ctrl;
    ctrl.reserve(rhs.size());
    for (const TsGeVector3d& v : rhs) {
        if (!finite(v))
            return TsMe::eFail;
        ctrl.push_back(TsGePoint3d::kOrigin + v);
    }
    curve.set(p, TsGeKnotVector(kn), ctrl, {});
    if (!curve.isValid())
        return TsMe::eFail;
    u.resize(static_cast<std::size_t>(given));
    params = u;
    return TsMe::eOk;
}

int GKRModifyNURBConstraints(const GKRSplineConstraintList& changed, const std::vector<double>& params,
                             GKRSplineConstraintList& constraints, bool closed, const TsGeTol& tol, int method)
{
    (void)params, (void)closed, (void)tol;
    if (method != 0 && method != 2)
        return TsMe::eNotSupported;
    // A condition of the same kind at the same point is replaced; a new one is added.
    for (const auto& c : changed) {
        const bool isThrough = dynamic_cast<const GKRSplineThroughConstraint*>(c.get()) != nullptr;
        std::unique_ptr<GKRSplineConstraint> copy;
        if (isThrough)
            copy = std::make_unique<GKRSplineThroughConstraint>(
                static_cast<const GKRSplineThroughConstraint&>(*c).point(), c->index());
        else if (const auto* t = dynamic_cast<const GKRSplineTangentConstraint*>(c.get()))
            copy = std::make_unique<GKRSplineTangentConstraint>(t->derivative(), c->index());
        else
            return TsMe::eNotSupported;
        bool replaced = false;
        for (auto& old : constraints) {
            const bool oldThrough = dynamic_cast<const GKRSplineThroughConstraint*>(old.get()) != nullptr;
            if (old->index() == c->index() && oldThrough == isThrough) {
                old = std::move(copy);
                replaced = true;
                break;
            }
        }
        if (!replaced)
            constraints.push_back(std::move(copy));
    }
    return TsMe::eOk;
}

int GKRDerivativeToNaturalTangent(GKRSplineConstraintList& constraints, bool closed, int method)
{
    (void)method;
    // Derivatives are along the parameter normalised to [0, 1]; the natural tangent is
    // the same vector per unit of the through points' chord length.
    std::map<int, TsGePoint3d> through;
    for (const auto& c : constraints)
        if (const auto* t = dynamic_cast<const GKRSplineThroughConstraint*>(c.get()))
            through[t->index()] = t->point();
    double total = 0.0;
    const TsGePoint3d* prev = nullptr;
    for (const auto& [i, p] : through) {
        if (prev)
            total += p.distanceTo(*prev);
        prev = &p;
    }
    if (closed && through.size() > 2)
        total += through.rbegin()->second.distanceTo(through.begin()->second);
    if (!(total > 0.0))
        return TsMe::eFail;
    for (auto& c : constraints)
        if (const auto* t = dynamic_cast<const GKRSplineTangentConstraint*>(c.get()))
            c = std::make_unique<GKRSplineTangentConstraint>(t->derivative() / total, t->index());
    return TsMe::eOk;
}
