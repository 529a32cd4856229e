/*
 * Gives points and derivatives of ellipses and parametric curves as values with gradients. The
 * closed form or the registered evaluator supplies the curve, and the chain rule adds the
 * parameter's gradient. Dimension equations call curveAt with a contact parameter, while the range
 * and scale functions prepare such a parameter as an unknown.
 */
#include "DcmForms.h"

#include "DcmRegistry.h"

#include <algorithm>
#include <cmath>

namespace dcm
{

namespace
{
constexpr double kTwoPi = 6.283185307179586;
}

void curveAt(const GeoD& g, const D& t, V2& q, V2& q1, V2* q2)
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
        if (te > g.frame->t1)
            over = te - g.frame->t1, te = g.frame->t1;
        else if (te < g.frame->t0)
            over = te - g.frame->t0, te = g.frame->t0;
    }
    // With no callbacks registered, the point and derivatives stay zero.
    if (cb) cb->parametric_evaluator(pt, d1, d2, g.obj, te);
    if (over != 0) {
        // With t1 = 2 and t = 2.5, the point is the end plus 0.5 times d1; a straight continuation
        // has no second derivative.
        pt[0] += d1[0] * over;
        pt[1] += d1[1] * over;
        d2[0] = d2[1] = 0;
    }
    // Chain rule through the helper unknown t.
    D px(pt[0]), py(pt[1]), d1x(d1[0]), d1y(d1[1]);
    for (int i = 0, n = tActive; i < n; ++i) {
        px.g[i] = d1[0] * t.g[i];
        py.g[i] = d1[1] * t.g[i];
        // The tangent changes with t at the rate d2, so its gradient needs the second derivative.
        d1x.g[i] = d2[0] * t.g[i];
        d1y.g[i] = d2[1] * t.g[i];
    }
    const D c = cos(g.rot), s = sin(g.rot);
    const V2 p0 = cv(g.frame->p0);
    q = rotate(V2{px, py} - p0, c, s) + p0 + g.off;
    q1 = rotate(V2{d1x, d1y}, c, s);
    // This carries the rotation's gradient but none through t, which would take a third
    // derivative.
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
    // Speed at tm: at 50, a helper step of 1 moves t by 0.02 and the point by about 1.
    const double s = std::hypot(q1[0], q1[1]);
    return s > 1e-12 ? s : 1.0;
}

} // namespace dcm
