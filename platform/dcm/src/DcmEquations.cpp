#include "DcmEquations.h"

#include "DcmRegistry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dcm {

namespace {

enum Kind {
    K_NONE = 0,
    K_PP_COINC,
    K_PP_DIST,
    K_PP_DDIST,
    K_PL_DIST,
    K_LL_DIST,
    K_PC_DIST,
    K_LC_DIST,
    K_CC_DIST,
    K_LL_ANGLE,
    K_CONC,
    K_RADIUS,
    K_MAJOR,
    K_MINOR,
    K_PAR,
    K_PERP,
    K_PL_ON,
    K_PC_ON,
    K_PCURVE_ON,
    K_LL_COINC,
    K_CC_COINC,
    K_EE_COINC,
    K_LC_TAN,
    K_CC_TAN,
    K_LCURVE_TAN,
    K_CCURVE_TAN,
    K_CURVES_TAN,
    K_SYM_PP,
    K_SYM_LL,
    K_SYM_CC,
    K_SYM_EE,
    K_EQR_CC,
    K_EQR_EE,
    K_EQDIST,
    K_MID
};

constexpr double kTwoPi = 6.283185307179586;

double sgn(double v) { return v < 0 ? -1.0 : 1.0; }

V2 cv(const double* p) { return {D(p[0]), D(p[1])}; }

bool isCurve(int t) { return t == DCM_ELLIPSE || t == DCM_PARAMETRIC; }
bool hasCentre(int t) { return t == DCM_POINT || t == DCM_CIRCLE || t == DCM_ELLIPSE; }
bool hasDirection(int t) { return t == DCM_LINE || t == DCM_ELLIPSE; }

// Point, first and second derivative of an ellipse or parametric curve at t.
void curveAt(const GeoD& g, const D& t, V2& q, V2& q1, V2* q2 = nullptr)
{
    if (g.type == DCM_ELLIPSE) {
        const D c = cos(t), s = sin(t);
        const V2 n = perp(g.d);
        q = g.p + g.d * (g.a * c) + n * (g.b * s);
        q1 = g.d * (-(g.a * s)) + n * (g.b * c);
        if (q2) *q2 = g.d * (-(g.a * c)) - n * (g.b * s);
        return;
    }
    const DCM_callbacks* cb = registeredCallbacks();
    double pt[2]{0, 0}, d1[2]{0, 0}, d2[2]{0, 0};
    // An open curve is continued along its end tangents rather than wrapped,
    // so a contact parameter that runs past an end does not jump.
    double te = t.v, over = 0;
    if (!g.frame->periodic) {
        if (te > g.frame->t1) over = te - g.frame->t1, te = g.frame->t1;
        else if (te < g.frame->t0) over = te - g.frame->t0, te = g.frame->t0;
    }
    if (cb) cb->parametric_evaluator(pt, d1, d2, g.obj, te);
    if (over != 0) {
        pt[0] += d1[0] * over;
        pt[1] += d1[1] * over;
        d2[0] = d2[1] = 0;
    }
    // Chain rule through the helper unknown t.
    D px(pt[0]), py(pt[1]), d1x(d1[0]), d1y(d1[1]);
    for (int i = 0, n = tActive; i < n; ++i) {
        px.g[i] = d1[0] * t.g[i];
        py.g[i] = d1[1] * t.g[i];
        d1x.g[i] = d2[0] * t.g[i];
        d1y.g[i] = d2[1] * t.g[i];
    }
    const D c = cos(g.rot), s = sin(g.rot);
    const V2 p0 = cv(g.frame->p0);
    q = rotate(V2{px, py} - p0, c, s) + p0 + g.off;
    q1 = rotate(V2{d1x, d1y}, c, s);
    if (q2) *q2 = rotate(cv(d2), c, s);
}

void curveAtValue(const GeoD& g, double t, double q[2], double q1[2])
{
    V2 a, b;
    curveAt(g, D(t), a, b);
    q[0] = a.x.v;
    q[1] = a.y.v;
    q1[0] = b.x.v;
    q1[1] = b.y.v;
}

void curveRange(const GeoD& g, double& lo, double& hi)
{
    if (g.type == DCM_ELLIPSE) {
        lo = 0;
        hi = kTwoPi;
    } else {
        lo = g.frame->t0;
        hi = g.frame->t1;
    }
}

double helperScale(const GeoD& g)
{
    if (g.type == DCM_ELLIPSE) return std::max(1e-9, std::max(g.a.v, g.b.v));
    double q[2], q1[2];
    curveAtValue(g, g.frame->tm, q, q1);
    const double s = std::hypot(q1[0], q1[1]);
    return s > 1e-12 ? s : 1.0;
}

constexpr int kSamples = 96;

template <class Metric>
double bestParam(const GeoD& g, Metric metric)
{
    double lo, hi;
    curveRange(g, lo, hi);
    double best = lo, bestVal = std::numeric_limits<double>::max();
    for (int i = 0; i < kSamples; ++i) {
        const double t = lo + (hi - lo) * (i + 0.5) / kSamples;
        double q[2], q1[2];
        curveAtValue(g, t, q, q1);
        const double v = metric(q, q1);
        if (v < bestVal) {
            bestVal = v;
            best = t;
        }
    }
    return best;
}

double norm2(const double* v) { return std::hypot(v[0], v[1]); }

} // namespace

int varCount(int type)
{
    switch (type) {
    case DCM_POINT: return 2;
    case DCM_LINE: return 2;
    case DCM_CIRCLE: return 3;
    case DCM_ELLIPSE: return 5;
    case DCM_PARAMETRIC: return 3;
    default: return 0;
    }
}

GeoD constantGeo(const GeoState& st, const CurveFrame& frame, void* obj)
{
    GeoD g;
    constantGeo(st, frame, obj, g);
    return g;
}

void constantGeo(const GeoState& st, const CurveFrame& frame, void* obj, GeoD& g)
{
    g.type = st.type;
    g.p = cv(st.p);
    g.d = cv(st.d);
    g.r = D(st.r);
    g.a = D(st.a);
    g.b = D(st.b);
    g.frame = &frame;
    g.obj = obj;
    if (st.type == DCM_PARAMETRIC) {
        g.rot = D(std::atan2(frame.d0[0] * st.d[1] - frame.d0[1] * st.d[0],
                             frame.d0[0] * st.d[0] + frame.d0[1] * st.d[1]));
        g.off = {D(st.p[0] - frame.p0[0]), D(st.p[1] - frame.p0[1])};
    }
}

void variableGeo(const GeoState& base, const D* v, double L, const CurveFrame& frame, void* obj, GeoD& g)
{
    constantGeo(base, frame, obj, g);
    switch (base.type) {
    case DCM_POINT:
        g.p = {v[0], v[1]};
        break;
    case DCM_LINE: {
        const D phi = v[0] * (1.0 / L);
        g.d = rotate(cv(base.d), cos(phi), sin(phi));
        g.p = cv(base.p) + perp(g.d) * v[1];
        break;
    }
    case DCM_CIRCLE:
        g.p = {v[0], v[1]};
        g.r = v[2];
        break;
    case DCM_ELLIPSE: {
        g.p = {v[0], v[1]};
        const D phi = v[2] * (1.0 / L);
        g.d = rotate(cv(base.d), cos(phi), sin(phi));
        g.a = v[3];
        g.b = v[4];
        break;
    }
    case DCM_PARAMETRIC: {
        const D phi = v[2] * (1.0 / L);
        g.rot = g.rot + phi;
        g.off = g.off + V2{v[0], v[1]};
        const D c = cos(phi), s = sin(phi);
        g.d = rotate(cv(base.d), c, s);
        g.p = cv(base.p) + V2{v[0], v[1]};
        break;
    }
    default: break;
    }
}

void initialVars(const GeoState& base, double* out)
{
    switch (base.type) {
    case DCM_POINT:
        out[0] = base.p[0];
        out[1] = base.p[1];
        break;
    case DCM_LINE:
        out[0] = out[1] = 0;
        break;
    case DCM_CIRCLE:
        out[0] = base.p[0];
        out[1] = base.p[1];
        out[2] = base.r;
        break;
    case DCM_ELLIPSE:
        out[0] = base.p[0];
        out[1] = base.p[1];
        out[2] = 0;
        out[3] = base.a;
        out[4] = base.b;
        break;
    case DCM_PARAMETRIC:
        out[0] = out[1] = out[2] = 0;
        break;
    default: break;
    }
}

GeoState stateFromVars(const GeoState& base, const double* v, double L, const CurveFrame& frame)
{
    ActiveSlots values(0);
    D vars[5];
    for (int i = 0; i < varCount(base.type); ++i) vars[i] = D(v[i]);
    GeoD g;
    variableGeo(base, vars, L, frame, nullptr, g);
    GeoState st = base;
    st.p[0] = g.p.x.v;
    st.p[1] = g.p.y.v;
    st.d[0] = g.d.x.v;
    st.d[1] = g.d.y.v;
    const double n = std::hypot(st.d[0], st.d[1]);
    if (n > 0) {
        st.d[0] /= n;
        st.d[1] /= n;
    }
    st.r = g.r.v;
    st.a = g.a.v;
    st.b = g.b.v;
    return st;
}

bool prepareDimension(d_node& dn, const GeoState* const* stIn, const CurveFrame* const* frIn,
                      void* const* objIn, double L)
{
    ActiveSlots values(0);
    dn.kind = K_NONE;
    dn.nrows = 0;
    dn.nhelp = 0;
    for (int i = 0; i < 4; ++i) dn.order[i] = i;
    // Two-geometry dimensions are handled with the simpler kind first.
    if (dn.ng == 2 && stIn[0]->type > stIn[1]->type) {
        dn.order[0] = 1;
        dn.order[1] = 0;
    }
    const GeoState* st[4];
    GeoD geo[4];
    for (int i = 0; i < dn.ng; ++i) {
        st[i] = stIn[dn.order[i]];
        constantGeo(*st[i], *frIn[dn.order[i]], objIn[dn.order[i]], geo[i]);
    }
    const int t0 = dn.ng > 0 ? st[0]->type : -1;
    const int t1 = dn.ng > 1 ? st[1]->type : -1;
    const bool pair = dn.ng == 2;
    auto set = [&](int kind, int rows, int help = 0) {
        dn.kind = kind;
        dn.nrows = rows;
        dn.nhelp = help;
    };
    double u[2]{dn.dir[0], dn.dir[1]};
    const double un = norm2(u);
    if (dn.directed) {
        if (!(un > 1e-12)) return false; // a zero direction cannot be measured along
        u[0] /= un;
        u[1] /= un;
    }
    const bool newBranch = !dn.branchSet;
    auto branch = [&](int i, double v) {
        if (newBranch) dn.branch[i] = v;
    };

    switch (dn.type) {
    case DCM_DISTANCE:
        if (!pair) return false;
        if (t0 == DCM_POINT && t1 == DCM_POINT) {
            const double dx = st[1]->p[0] - st[0]->p[0], dy = st[1]->p[1] - st[0]->p[1];
            if (dn.directed) {
                set(K_PP_DDIST, 1);
                branch(0, sgn(dx * u[0] + dy * u[1]));
            } else if (dn.value == 0) {
                set(K_PP_COINC, 2);
            } else {
                set(K_PP_DIST, 1);
            }
        } else if (t0 == DCM_POINT && t1 == DCM_LINE) {
            const double h = -st[1]->d[1] * (st[0]->p[0] - st[1]->p[0]) +
                             st[1]->d[0] * (st[0]->p[1] - st[1]->p[1]);
            double nu = 1;
            if (dn.directed) {
                nu = -st[1]->d[1] * u[0] + st[1]->d[0] * u[1];
                if (std::fabs(nu) < 1e-12) return false;
            }
            set(K_PL_DIST, 1);
            branch(0, sgn(h / nu));
        } else if (t0 == DCM_LINE && t1 == DCM_LINE) {
            const double h = -st[0]->d[1] * (st[1]->p[0] - st[0]->p[0]) +
                             st[0]->d[0] * (st[1]->p[1] - st[0]->p[1]);
            double nu = 1;
            if (dn.directed) {
                nu = -st[0]->d[1] * u[0] + st[0]->d[0] * u[1];
                if (std::fabs(nu) < 1e-12) return false;
            }
            set(K_LL_DIST, 1);
            branch(0, sgn(h / nu));
        } else if (dn.directed) {
            return false;
        } else if (t0 == DCM_POINT && t1 == DCM_CIRCLE) {
            const double dc = std::hypot(st[0]->p[0] - st[1]->p[0], st[0]->p[1] - st[1]->p[1]);
            set(K_PC_DIST, 1);
            branch(0, dc >= st[1]->r ? 1 : -1);
        } else if (t0 == DCM_LINE && t1 == DCM_CIRCLE) {
            const double h = -st[0]->d[1] * (st[1]->p[0] - st[0]->p[0]) +
                             st[0]->d[0] * (st[1]->p[1] - st[0]->p[1]);
            set(K_LC_DIST, 1);
            branch(0, sgn(h));
            branch(1, std::fabs(h) >= st[1]->r ? 1 : -1);
        } else if (t0 == DCM_CIRCLE && t1 == DCM_CIRCLE) {
            const double dc = std::hypot(st[0]->p[0] - st[1]->p[0], st[0]->p[1] - st[1]->p[1]);
            set(K_CC_DIST, 1);
            branch(0, dc >= std::max(st[0]->r, st[1]->r) ? 1 : -1);
            branch(1, sgn(st[0]->r - st[1]->r));
        } else {
            return false;
        }
        break;
    case DCM_ANGLE:
        if (!pair || !hasDirection(t0) || !hasDirection(t1)) return false;
        set(K_LL_ANGLE, 1);
        break;
    case DCM_CONCENTRIC:
        if (!pair || !hasCentre(t0) || !hasCentre(t1)) return false;
        set(K_CONC, 2);
        break;
    case DCM_RADIUS:
        if (dn.ng != 1 || t0 != DCM_CIRCLE) return false;
        set(K_RADIUS, 1);
        break;
    case DCM_MAJOR_RADIUS:
    case DCM_MINOR_RADIUS:
        if (dn.ng != 1 || t0 != DCM_ELLIPSE) return false;
        set(dn.type == DCM_MAJOR_RADIUS ? K_MAJOR : K_MINOR, 1);
        break;
    case DCM_PARALLEL:
    case DCM_PERPENDICULAR:
        if (!pair || !hasDirection(t0) || !hasDirection(t1)) return false;
        set(dn.type == DCM_PARALLEL ? K_PAR : K_PERP, 1);
        break;
    case DCM_COINCIDENT:
    case DCM_IDENTICAL:
        if (!pair) return false;
        if (t0 == DCM_POINT && t1 == DCM_POINT) set(K_PP_COINC, 2);
        else if (t0 == DCM_POINT && t1 == DCM_LINE) set(K_PL_ON, 1);
        else if (t0 == DCM_POINT && t1 == DCM_CIRCLE) set(K_PC_ON, 1);
        else if (t0 == DCM_POINT && isCurve(t1)) {
            set(K_PCURVE_ON, 2, 1);
            const double* p = st[0]->p;
            dn.help[0] = bestParam(geo[1], [&](const double* q, const double*) {
                return std::hypot(q[0] - p[0], q[1] - p[1]);
            });
            dn.helpScale[0] = helperScale(geo[1]);
        } else if (t0 == DCM_LINE && t1 == DCM_LINE) set(K_LL_COINC, 2);
        else if (t0 == DCM_CIRCLE && t1 == DCM_CIRCLE) set(K_CC_COINC, 3);
        else if (t0 == DCM_ELLIPSE && t1 == DCM_ELLIPSE) set(K_EE_COINC, 5);
        else return false;
        break;
    case DCM_TANGENT:
        if (!pair) return false;
        if (t0 == DCM_LINE && t1 == DCM_CIRCLE) {
            const double h = -st[0]->d[1] * (st[1]->p[0] - st[0]->p[0]) +
                             st[0]->d[0] * (st[1]->p[1] - st[0]->p[1]);
            set(K_LC_TAN, 1);
            branch(0, sgn(h));
        } else if (t0 == DCM_CIRCLE && t1 == DCM_CIRCLE) {
            const double dc = std::hypot(st[0]->p[0] - st[1]->p[0], st[0]->p[1] - st[1]->p[1]);
            const double ext = std::fabs(dc - (st[0]->r + st[1]->r));
            const double in = std::fabs(dc - std::fabs(st[0]->r - st[1]->r));
            set(K_CC_TAN, 1);
            branch(0, ext <= in ? 1 : -1);
            branch(1, sgn(st[0]->r - st[1]->r));
        } else if (t0 == DCM_LINE && isCurve(t1)) {
            set(K_LCURVE_TAN, 2, 1);
            const double* lp = st[0]->p;
            const double* ld = st[0]->d;
            dn.help[0] = bestParam(geo[1], [&](const double* q, const double* q1) {
                const double n1 = norm2(q1);
                const double c = n1 > 0 ? std::fabs(ld[0] * q1[1] - ld[1] * q1[0]) / n1 : 1;
                return std::fabs(-ld[1] * (q[0] - lp[0]) + ld[0] * (q[1] - lp[1])) + L * c;
            });
            dn.helpScale[0] = helperScale(geo[1]);
        } else if (t0 == DCM_CIRCLE && isCurve(t1)) {
            set(K_CCURVE_TAN, 2, 1);
            const double* c = st[0]->p;
            const double r = st[0]->r;
            dn.help[0] = bestParam(geo[1], [&](const double* q, const double*) {
                return std::fabs(std::hypot(q[0] - c[0], q[1] - c[1]) - r);
            });
            dn.helpScale[0] = helperScale(geo[1]);
            double q[2], q1[2];
            curveAtValue(geo[1], dn.help[0], q, q1);
            branch(0, sgn(-q1[1] * (c[0] - q[0]) + q1[0] * (c[1] - q[1])));
        } else if (isCurve(t0) && isCurve(t1)) {
            set(K_CURVES_TAN, 3, 2);
            double lo0, hi0, lo1, hi1;
            curveRange(geo[0], lo0, hi0);
            curveRange(geo[1], lo1, hi1);
            constexpr int n = 48;
            double s0[n][2], s1[n][2];
            for (int i = 0; i < n; ++i) {
                double q1[2];
                curveAtValue(geo[0], lo0 + (hi0 - lo0) * (i + 0.5) / n, s0[i], q1);
                curveAtValue(geo[1], lo1 + (hi1 - lo1) * (i + 0.5) / n, s1[i], q1);
            }
            double best = std::numeric_limits<double>::max();
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    const double dd = std::hypot(s0[i][0] - s1[j][0], s0[i][1] - s1[j][1]);
                    if (dd < best) {
                        best = dd;
                        dn.help[0] = lo0 + (hi0 - lo0) * (i + 0.5) / n;
                        dn.help[1] = lo1 + (hi1 - lo1) * (j + 0.5) / n;
                    }
                }
            dn.helpScale[0] = helperScale(geo[0]);
            dn.helpScale[1] = helperScale(geo[1]);
        } else {
            return false;
        }
        break;
    case DCM_SYMMETRIC:
        if (dn.ng != 3 || st[2]->type != DCM_LINE || t0 != t1) return false;
        if (t0 == DCM_POINT) set(K_SYM_PP, 2);
        else if (t0 == DCM_LINE) set(K_SYM_LL, 2);
        else if (t0 == DCM_CIRCLE) set(K_SYM_CC, 3);
        else if (t0 == DCM_ELLIPSE) set(K_SYM_EE, 5);
        else return false;
        break;
    case DCM_EQUAL_RADIUS:
        if (!pair || t0 != t1) return false;
        if (t0 == DCM_CIRCLE) set(K_EQR_CC, 1);
        else if (t0 == DCM_ELLIPSE) set(K_EQR_EE, 2);
        else return false;
        break;
    case DCM_EQUAL_DISTANCE:
        if (dn.ng != 4) return false;
        for (int i = 0; i < 4; ++i)
            if (st[i]->type != DCM_POINT) return false;
        set(K_EQDIST, 1);
        break;
    case DCM_MIDPOINT:
        if (dn.ng != 3) return false;
        for (int i = 0; i < 3; ++i)
            if (st[i]->type != DCM_POINT) return false;
        set(K_MID, 2);
        break;
    default:
        return false;
    }
    for (int i = 0; i < dn.nhelp; ++i) dn.help[i] *= dn.helpScale[i];
    dn.branchSet = true;
    return true;
}

int evalDimension(const d_node& dn, const GeoD* const* gIn, const D* help, double L, D* out)
{
    const GeoD* g[4];
    for (int i = 0; i < dn.ng; ++i) g[i] = gIn[dn.order[i]];
    const double v = dn.value;
    const double s0 = dn.branch[0], s1 = dn.branch[1];
    V2 u{D(dn.dir[0]), D(dn.dir[1])};
    if (dn.directed) {
        const double n = std::hypot(dn.dir[0], dn.dir[1]);
        u = {D(dn.dir[0] / n), D(dn.dir[1] / n)};
    }
    auto sideOf = [](const GeoD& line, const V2& q) { return dot(perp(line.d), q - line.p); };
    D t0, t1;
    if (dn.nhelp > 0) t0 = help[0] * (1.0 / dn.helpScale[0]);
    if (dn.nhelp > 1) t1 = help[1] * (1.0 / dn.helpScale[1]);

    switch (dn.kind) {
    case K_PP_COINC:
        out[0] = g[0]->p.x - g[1]->p.x;
        out[1] = g[0]->p.y - g[1]->p.y;
        return 2;
    case K_PP_DIST:
        out[0] = length(g[1]->p - g[0]->p) - v;
        return 1;
    case K_PP_DDIST:
        out[0] = dot(g[1]->p - g[0]->p, u) - s0 * v;
        return 1;
    case K_PL_DIST: {
        const D h = sideOf(*g[1], g[0]->p);
        out[0] = dn.directed ? h - dot(perp(g[1]->d), u) * (s0 * v) : h - s0 * v;
        return 1;
    }
    case K_LL_DIST: {
        // Measured from the first line to the second's point; parallelism is
        // left to the parallel, horizontal and vertical constraints that go with it.
        const D h = sideOf(*g[0], g[1]->p);
        out[0] = dn.directed ? h - dot(perp(g[0]->d), u) * (s0 * v) : h - s0 * v;
        return 1;
    }
    case K_PC_DIST:
        out[0] = (length(g[0]->p - g[1]->p) - g[1]->r) * s0 - v;
        return 1;
    case K_LC_DIST:
        out[0] = (sideOf(*g[0], g[1]->p) * s0 - g[1]->r) * s1 - v;
        return 1;
    case K_CC_DIST: {
        const D dc = length(g[0]->p - g[1]->p);
        out[0] = s0 > 0 ? dc - g[0]->r - g[1]->r - v : (g[0]->r - g[1]->r) * s1 - dc - v;
        return 1;
    }
    case K_LL_ANGLE:
        out[0] = (cross(g[0]->d, g[1]->d) * std::cos(v) - dot(g[0]->d, g[1]->d) * std::sin(v)) * L;
        return 1;
    case K_CONC:
        out[0] = g[0]->p.x - g[1]->p.x;
        out[1] = g[0]->p.y - g[1]->p.y;
        return 2;
    case K_RADIUS:
        out[0] = g[0]->r - v;
        return 1;
    case K_MAJOR:
        out[0] = g[0]->a - v;
        return 1;
    case K_MINOR:
        out[0] = g[0]->b - v;
        return 1;
    case K_PAR:
        out[0] = cross(g[0]->d, g[1]->d) * L;
        return 1;
    case K_PERP:
        out[0] = dot(g[0]->d, g[1]->d) * L;
        return 1;
    case K_PL_ON:
        out[0] = sideOf(*g[1], g[0]->p);
        return 1;
    case K_PC_ON:
        out[0] = length(g[0]->p - g[1]->p) - g[1]->r;
        return 1;
    case K_PCURVE_ON: {
        V2 q, q1;
        curveAt(*g[1], t0, q, q1);
        out[0] = q.x - g[0]->p.x;
        out[1] = q.y - g[0]->p.y;
        return 2;
    }
    case K_LL_COINC:
        out[0] = cross(g[0]->d, g[1]->d) * L;
        out[1] = sideOf(*g[0], g[1]->p);
        return 2;
    case K_CC_COINC:
        out[0] = g[0]->p.x - g[1]->p.x;
        out[1] = g[0]->p.y - g[1]->p.y;
        out[2] = g[0]->r - g[1]->r;
        return 3;
    case K_EE_COINC:
        out[0] = g[0]->p.x - g[1]->p.x;
        out[1] = g[0]->p.y - g[1]->p.y;
        out[2] = cross(g[0]->d, g[1]->d) * L;
        out[3] = g[0]->a - g[1]->a;
        out[4] = g[0]->b - g[1]->b;
        return 5;
    case K_LC_TAN:
        out[0] = sideOf(*g[0], g[1]->p) * s0 - g[1]->r;
        return 1;
    case K_CC_TAN: {
        const D dc = length(g[0]->p - g[1]->p);
        out[0] = s0 > 0 ? dc - g[0]->r - g[1]->r : dc - (g[0]->r - g[1]->r) * s1;
        return 1;
    }
    case K_LCURVE_TAN: {
        V2 q, q1;
        curveAt(*g[1], t0, q, q1);
        out[0] = sideOf(*g[0], q);
        out[1] = cross(g[0]->d, q1) / length(q1) * L;
        return 2;
    }
    case K_CCURVE_TAN: {
        V2 q, q1;
        curveAt(*g[1], t0, q, q1);
        const V2 m = perp(q1) * (D(1.0) / length(q1));
        const V2 c = q + m * (g[0]->r * s0);
        out[0] = c.x - g[0]->p.x;
        out[1] = c.y - g[0]->p.y;
        return 2;
    }
    case K_CURVES_TAN: {
        V2 q, q1, w, w1;
        curveAt(*g[0], t0, q, q1);
        curveAt(*g[1], t1, w, w1);
        out[0] = q.x - w.x;
        out[1] = q.y - w.y;
        out[2] = cross(q1, w1) / (length(q1) * length(w1)) * L;
        return 3;
    }
    case K_SYM_PP: {
        const GeoD& ax = *g[2];
        const V2 mid = (g[0]->p + g[1]->p) * 0.5;
        out[0] = sideOf(ax, mid);
        out[1] = dot(ax.d, g[1]->p - g[0]->p);
        return 2;
    }
    case K_SYM_LL:
    case K_SYM_CC:
    case K_SYM_EE: {
        const GeoD& ax = *g[2];
        auto reflectV = [&](const V2& w) { return ax.d * (dot(w, ax.d) * 2.0) - w; };
        auto reflectP = [&](const V2& q) { return ax.p + reflectV(q - ax.p); };
        if (dn.kind == K_SYM_LL) {
            out[0] = cross(reflectV(g[0]->d), g[1]->d) * L;
            out[1] = sideOf(*g[1], reflectP(g[0]->p));
            return 2;
        }
        const V2 c = reflectP(g[0]->p);
        out[0] = c.x - g[1]->p.x;
        out[1] = c.y - g[1]->p.y;
        if (dn.kind == K_SYM_CC) {
            out[2] = g[0]->r - g[1]->r;
            return 3;
        }
        out[2] = cross(reflectV(g[0]->d), g[1]->d) * L;
        out[3] = g[0]->a - g[1]->a;
        out[4] = g[0]->b - g[1]->b;
        return 5;
    }
    case K_EQR_CC:
        out[0] = g[0]->r - g[1]->r;
        return 1;
    case K_EQR_EE:
        out[0] = g[0]->a - g[1]->a;
        out[1] = g[0]->b - g[1]->b;
        return 2;
    case K_EQDIST:
        out[0] = length(g[0]->p - g[1]->p) - length(g[2]->p - g[3]->p);
        return 1;
    case K_MID:
        out[0] = (g[0]->p.x + g[1]->p.x) * 0.5 - g[2]->p.x;
        out[1] = (g[0]->p.y + g[1]->p.y) * 0.5 - g[2]->p.y;
        return 2;
    default:
        return 0;
    }
}

} // namespace dcm
