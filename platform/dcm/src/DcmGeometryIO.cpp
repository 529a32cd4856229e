/*
 * Turns callback answers into GeoState records and works out the rigid motions between them. A
 * state is read first and carries a validity flag. A motion between two states is then a 3x3
 * matrix, which can be applied to a further state. Directions are kept at unit length throughout,
 * since the angle between two of them is the rotation.
 */
#include "DcmGeometryIO.h"

#include <cmath>

namespace dcm
{

namespace
{

bool finite2(const double* v) { return std::isfinite(v[0]) && std::isfinite(v[1]); }

// Leaves d untouched when it fails, so a caller can still try another direction.
bool normalise(double* d)
{
    const double n = std::hypot(d[0], d[1]);
    // The negated comparison also rejects NaN, which a plain n <= 1e-12 would let through.
    if (!(n > 1e-12) || !std::isfinite(n)) return false;
    d[0] /= n;
    d[1] /= n;
    return true;
}

// Signed angle from a to b, counterclockwise positive: (1,0) to (0,1) gives atan2(1, 0), a quarter
// turn.
double angleBetween(const double* a, const double* b)
{
    return std::atan2(a[0] * b[1] - a[1] * b[0], a[0] * b[0] + a[1] * b[1]);
}

bool rotates(int type) { return type == DCM_LINE || type == DCM_ELLIPSE || type == DCM_PARAMETRIC; }

} // namespace

GeoState readGeometry(const DCM_callbacks& cb, void* obj, CurveFrame& frame)
{
    GeoState st;
    st.type = cb.g_identify(obj);
    bool ok = true;
    switch (st.type) {
    case DCM_POINT:
        cb.point_point(st.p, obj);
        ok = finite2(st.p);
        break;
    case DCM_LINE:
        cb.line_point(st.p, obj);
        cb.line_direction(st.d, obj);
        ok = finite2(st.p) && normalise(st.d);
        break;
    case DCM_CIRCLE:
        cb.circle_center(st.p, obj);
        st.r = cb.circle_radius(obj);
        ok = finite2(st.p) && st.r > 0 && std::isfinite(st.r);
        break;
    case DCM_ELLIPSE:
        cb.ellipse_center(st.p, obj);
        cb.ellipse_direction(st.d, obj);
        st.a = cb.ellipse_major_radius(obj);
        st.b = cb.ellipse_minor_radius(obj);
        ok = finite2(st.p) && normalise(st.d) && st.a > 0 && st.b > 0 && std::isfinite(st.a) &&
             std::isfinite(st.b);
        break;
    case DCM_PARAMETRIC: {
        double t0 = 0, t1 = 0;
        frame.periodic = cb.parametric_limits(&t0, &t1, obj);
        const double period = cb.parametric_period(obj);
        ok = std::isfinite(t0) && std::isfinite(t1) && period > 0 && std::isfinite(period) && t1 > t0;
        // Leaves before the evaluator is called with unusable limits; the frame then keeps its
        // earlier limits and reference point.
        if (!ok) break;
        frame.t0 = t0;
        frame.t1 = t1;
        frame.tm = 0.5 * (t0 + t1);
        double d1[2]{0, 0};
        cb.parametric_evaluator(frame.p0, d1, nullptr, obj, frame.tm);
        // Where the tangent vanishes at the middle parameter, the chord between the ends stands
        // in; a closed curve has no chord either, so it gets the x axis.
        if (!normalise(d1)) {
            double a[2], b[2];
            cb.parametric_evaluator(a, nullptr, nullptr, obj, t0);
            cb.parametric_evaluator(b, nullptr, nullptr, obj, t1);
            d1[0] = b[0] - a[0];
            d1[1] = b[1] - a[1];
            if (!normalise(d1)) {
                d1[0] = 1;
                d1[1] = 0;
            }
        }
        frame.d0[0] = d1[0];
        frame.d0[1] = d1[1];
        st.p[0] = frame.p0[0];
        st.p[1] = frame.p0[1];
        st.d[0] = d1[0];
        st.d[1] = d1[1];
        ok = finite2(st.p) && finite2(st.d);
        break;
    }
    default:
        ok = false;
        break;
    }
    st.valid = ok;
    return st;
}

void rigidTransform(const GeoState& from, const GeoState& to, double T[3][3])
{
    const double th = rotates(from.type) ? angleBetween(from.d, to.d) : 0.0;
    const double c = std::cos(th), s = std::sin(th);
    T[0][0] = c;
    T[0][1] = -s;
    // The shift is whatever remains after rotating about the origin. From (1,0) to (5,5) with a
    // quarter turn, the rotated point is (0,1), so the shift is (5,4).
    T[0][2] = to.p[0] - (c * from.p[0] - s * from.p[1]);
    T[1][0] = s;
    T[1][1] = c;
    T[1][2] = to.p[1] - (s * from.p[0] + c * from.p[1]);
    T[2][0] = 0;
    T[2][1] = 0;
    T[2][2] = 1;
}

// Compares placement only: a changed radius alone answers false.
bool movedApart(const GeoState& from, const GeoState& to, double L)
{
    const double eps = 1e-13 * (L > 1 ? L : 1);
    if (std::fabs(to.p[0] - from.p[0]) > eps || std::fabs(to.p[1] - from.p[1]) > eps) return true;
    return rotates(from.type) && std::fabs(angleBetween(from.d, to.d)) > 1e-13;
}

GeoState applyTransform(const GeoState& st, const double T[3][3])
{
    GeoState r = st;
    r.p[0] = T[0][0] * st.p[0] + T[0][1] * st.p[1] + T[0][2];
    r.p[1] = T[1][0] * st.p[0] + T[1][1] * st.p[1] + T[1][2];
    r.d[0] = T[0][0] * st.d[0] + T[0][1] * st.d[1];
    r.d[1] = T[1][0] * st.d[0] + T[1][1] * st.d[1];
    // Normalising again keeps rounding from building up over repeated motions.
    if (!normalise(r.d)) r.valid = false;
    return r;
}

} // namespace dcm
