#include "GKRFitNURB.h"

#include "TsMeStatus.h"

#include <tsge/TsGeKnotVector.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

bool finite(const TsGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
bool finite(const TsGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Gaussian elimination with partial pivoting; the right-hand sides become the solution.
bool solve(std::vector<std::vector<double>>& a, std::vector<TsGeVector3d>& b)
{
    const std::size_t n = a.size();
    for (std::size_t c = 0; c < n; ++c) {
        std::size_t piv = c;
        for (std::size_t r = c + 1; r < n; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[piv][c]))
                piv = r;
        if (std::fabs(a[piv][c]) < 1e-14)
            return false;
        std::swap(a[c], a[piv]);
        std::swap(b[c], b[piv]);
        for (std::size_t r = 0; r < n; ++r) {
            if (r == c || a[r][c] == 0.0)
                continue;
            const double f = a[r][c] / a[c][c];
            for (std::size_t k = c; k < n; ++k)
                a[r][k] -= f * a[c][k];
            b[r] = b[r] - b[c] * f;
        }
    }
    for (std::size_t r = 0; r < n; ++r)
        b[r] = b[r] / a[r][r];
    return true;
}

} // namespace

int GKRFitNURB(const GKRSplineConstraintList& constraints, TsGeNurbCurve3d& curve, std::vector<double>& params,
               bool closed, bool interpolate, const TsGeTol& tol, int method)
{
    if (method != 0 || !interpolate)
        return TsMe::eNotSupported;
    std::map<int, TsGePoint3d> through;
    std::map<int, TsGeVector3d> tangents;
    for (const auto& c : constraints) {
        if (const auto* t = dynamic_cast<const GKRSplineThroughConstraint*>(c.get())) {
            if (!finite(t->point()) || !through.emplace(t->index(), t->point()).second)
                return TsMe::eFail;
        } else if (const auto* d = dynamic_cast<const GKRSplineTangentConstraint*>(c.get())) {
            if (!finite(d->derivative()) || !tangents.emplace(d->index(), d->derivative()).second)
                return TsMe::eFail;
        } else {
            return TsMe::eNotSupported;
        }
    }
    // Through points numbered 0..m-1 without gaps, consecutive ones distinct.
    std::vector<TsGePoint3d> q;
    for (const auto& [index, p] : through) {
        if (index != static_cast<int>(q.size()))
            return TsMe::eFail;
        if (!q.empty() && q.back().isEqualTo(p, tol))
            return TsMe::eFail;
        q.push_back(p);
    }
    const int m = static_cast<int>(q.size());
    if (m < 2)
        return TsMe::eFail;
    for (const auto& [index, d] : tangents)
        if (index != 0 && index != m - 1)
            return TsMe::eNotSupported;

    std::vector<double> u(static_cast<std::size_t>(m), 0.0);
    double total = 0.0;
    for (int i = 1; i < m; ++i)
        total += q[i].distanceTo(q[i - 1]);
    if (!(total > 0.0) || !std::isfinite(total))
        return TsMe::eFail;
    for (int i = 1; i < m; ++i)
        u[i] = u[i - 1] + q[i].distanceTo(q[i - 1]) / total;
    u.back() = 1.0;

    const TsGeVector3d* d0 = tangents.count(0) ? &tangents.at(0) : nullptr;
    const TsGeVector3d* d1 = tangents.count(m - 1) ? &tangents.at(m - 1) : nullptr;
    TsGeVector3d shared;
    if (closed && !d0 && !d1 && m > 2) {
        // One derivative at the join, from the neighbours across it.
        shared = (q[1] - q[m - 2]) / (u[1] + (1.0 - u[m - 2]));
        d0 = d1 = &shared;
    }

    std::vector<double> ext;
    if (d0)
        ext.push_back(0.0);
    ext.insert(ext.end(), u.begin(), u.end());
    if (d1)
        ext.push_back(1.0);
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
    const TsGeKnotVector knots(kn);

    // Column j holds basis function j and its derivative: a curve whose only non-zero
    // control point is j evaluates to them.
    auto basis = [&](double t, int deriv) {
        std::vector<double> row(static_cast<std::size_t>(n), 0.0);
        std::vector<TsGePoint3d> unit(static_cast<std::size_t>(n), TsGePoint3d::kOrigin);
        for (int j = 0; j < n; ++j) {
            unit[j] = TsGePoint3d(1, 0, 0);
            TsGeNurbCurve3d c(p, knots, unit);
            std::vector<TsGeVector3d> ders;
            const TsGePoint3d at = c.evalPoint(t, deriv, ders);
            row[j] = deriv == 0 ? at.x : ders[0].x;
            unit[j] = TsGePoint3d::kOrigin;
        }
        return row;
    };
    std::vector<std::vector<double>> a;
    std::vector<TsGeVector3d> rhs;
    a.push_back(basis(0.0, 0));
    rhs.push_back(q.front().asVector());
    if (d0) {
        a.push_back(basis(0.0, 1));
        rhs.push_back(*d0);
    }
    for (int i = 1; i + 1 < m; ++i) {
        a.push_back(basis(u[i], 0));
        rhs.push_back(q[i].asVector());
    }
    if (d1) {
        a.push_back(basis(1.0, 1));
        rhs.push_back(*d1);
    }
    a.push_back(basis(1.0, 0));
    rhs.push_back(q.back().asVector());
    if (!solve(a, rhs))
        return TsMe::eFail;
    std::vector<TsGePoint3d> ctrl;
    for (const TsGeVector3d& v : rhs) {
        if (!finite(v))
            return TsMe::eFail;
        ctrl.push_back(TsGePoint3d::kOrigin + v);
    }
    curve.set(p, knots, ctrl, {});
    if (!curve.isValid())
        return TsMe::eFail;
    params = u;
    return TsMe::eOk;
}
