/*
 * Turns geometry and dimensions into the equations the solver drives to zero. initialVars gives
 * the start unknowns, variableGeo rebuilds geometry from a base state and those unknowns, and
 * evalDimension writes one dimension's rows from that geometry; stateFromVars turns solved
 * unknowns back into plain state. Unknowns are read relative to the same base state and L
 * throughout, so both must stay unchanged between these calls. Angular unknowns and direction rows
 * are scaled by L to be comparable with lengths.
 */
#include "DcmForms.h"

#include <cmath>

namespace dcm
{

// The count must agree with the slots initialVars fills and variableGeo reads. An unlisted type
// has no unknowns, and the largest count, 5, sizes the array in stateFromVars.
int varCount(int type)
{
    switch (type) {
    case DCM_POINT:
        return 2;
    case DCM_LINE:
        return 2;
    case DCM_CIRCLE:
        return 3;
    case DCM_ELLIPSE:
        return 5;
    case DCM_PARAMETRIC:
        return 3;
    default:
        return 0;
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
        // Signed angle from the frame's direction to the current one, from their cross and dot
        // products: d0 = (1, 0) and d = (0, 1) give atan2(1, 0), a quarter turn counterclockwise.
        g.rot = D(std::atan2(frame.d0[0] * st.d[1] - frame.d0[1] * st.d[0],
                             frame.d0[0] * st.d[0] + frame.d0[1] * st.d[1]));
        g.off = {D(st.p[0] - frame.p0[0]), D(st.p[1] - frame.p0[1])};
    }
}

void variableGeo(const GeoState& base, const D* v, double L, const CurveFrame& frame, void* obj, GeoD& g)
{
    // Starts from the constant form so that fields without an unknown keep their base value and a
    // zero gradient.
    constantGeo(base, frame, obj, g);
    switch (base.type) {
    case DCM_POINT:
        g.p = {v[0], v[1]};
        break;
    // A line has a turn about base.p and a shift along its turned normal. Sliding along itself
    // leaves the line the same, so that gets no unknown. With L = 100, v[0] = 1 turns it by 0.01
    // radians, which moves a point 100 away by about 1.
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
        // Adds to the rotation and offset constantGeo derived from the base; p and d are moved
        // alike below because stateFromVars reads those, while curveAt reads rot and off.
        g.rot = g.rot + phi;
        g.off = g.off + V2{v[0], v[1]};
        const D c = cos(phi), s = sin(phi);
        g.d = rotate(cv(base.d), c, s);
        g.p = cv(base.p) + V2{v[0], v[1]};
        break;
    }
    default:
        break;
    }
}

void initialVars(const GeoState& base, double* out)
{
    switch (base.type) {
    case DCM_POINT:
        out[0] = base.p[0];
        out[1] = base.p[1];
        break;
    // Zero because turn and shift are measured from the base state; circle and ellipse centres are
    // absolute instead.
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
    default:
        break;
    }
}

GeoState stateFromVars(const GeoState& base, const double* v, double L, const CurveFrame& frame)
{
    // Must precede the values below: with no gradient entries in use, the rebuild computes values
    // only.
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
    // Takes out rounding in the length, so it does not build up over repeated solves; a zero
    // direction stays as it is.
    if (n > 0) {
        st.d[0] /= n;
        st.d[1] /= n;
    }
    st.r = g.r.v;
    st.a = g.a.v;
    st.b = g.b.v;
    return st;
}

namespace
{

// Unit tangent direction of a curve at a point on it; `t` is the point's
// parameter on a parametric curve.
V2 tangentAt(const GeoD& g, const V2& p, const D& t)
{
    switch (g.type) {
    case DCM_LINE:
        return g.d;
    case DCM_CIRCLE: {
        const V2 r = p - g.p;
        return perp(r) * (D(1.0) / length(r));
    }
    case DCM_ELLIPSE: {
        // Uses the gradient of (x/a)² + (y/b)² in the ellipse's own axes, turned a quarter. Its
        // factor of 2 is dropped, since the result is normalised.
        const V2 w = p - g.p;
        const V2 n = perp(g.d);
        const V2 grad = g.d * (dot(w, g.d) / (g.a * g.a)) + n * (dot(w, n) / (g.b * g.b));
        return perp(grad) * (D(1.0) / length(grad));
    }
    default: {
        // The point is not used here; the tangent is taken where t says.
        V2 q, q1;
        curveAt(g, t, q, q1);
        return q1 * (D(1.0) / length(q1));
    }
    }
}

} // namespace

int evalDimension(const d_node& dn, const GeoD* const* gIn, const D* help, double L, D* out,
                  const D* contactHelp)
{
    // Handled before the reordering below: the contact point sits after the dn.ng curves in gIn,
    // outside the range dn.order covers. The contact parameters are used as given, without
    // helpScale.
    if (dn.kind == K_TAN_AT_POINT) {
        const V2& p = gIn[dn.ng]->p;
        const D none(0.0);
        const V2 ta = tangentAt(*gIn[0], p, contactHelp ? contactHelp[0] : none);
        const V2 tb = tangentAt(*gIn[1], p, contactHelp ? contactHelp[1] : none);
        out[0] = cross(ta, tb) * L;
        return 1;
    }
    const GeoD* g[4];
    // Puts the geometry in the sequence the cases expect, such as the point before the line,
    // whatever order it was given in.
    for (int i = 0; i < dn.ng; ++i) g[i] = gIn[dn.order[i]];
    const double v = dn.value;
    const double s0 = dn.branch[0], s1 = dn.branch[1];
    V2 u{D(dn.dir[0]), D(dn.dir[1])};
    // A directed dimension needs a direction of non-zero length, as it is divided by that length.
    if (dn.directed) {
        const double n = std::hypot(dn.dir[0], dn.dir[1]);
        u = {D(dn.dir[0] / n), D(dn.dir[1] / n)};
    }
    // Signed distance, positive to the left of the line's direction: for a line through the origin
    // along (1, 0), the point (2, 3) gives 3. The branch signs choose the side.
    auto sideOf = [](const GeoD& line, const V2& q) { return dot(perp(line.d), q - line.p); };
    D t0, t1;
    // Helper unknowns are stored as lengths, so dividing by the scale recovers the curve
    // parameter.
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
        // When directed, the value is measured along u, and only its share across the line counts:
        // for a line along (1, 0), u = (0.6, 0.8) and a value of 10, h must reach 8.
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
        // s0 is 1 outside the circle and -1 inside: a point 3 from the centre of a circle of
        // radius 5 gives (3 - 5) * -1 = 2.
        out[0] = (length(g[0]->p - g[1]->p) - g[1]->r) * s0 - v;
        return 1;
    case K_LC_DIST:
        // s0 picks the centre's side of the line and s1 the side of the rim: a centre 8 away with
        // radius 3 leaves a gap of 5 when both are 1.
        out[0] = (sideOf(*g[0], g[1]->p) * s0 - g[1]->r) * s1 - v;
        return 1;
    case K_CC_DIST: {
        const D dc = length(g[0]->p - g[1]->p);
        // Apart, this is the gap between the rims. Nested, s1 says which circle is larger: radii
        // 10 and 4 with centres 2 apart leave 10 - 4 - 2 = 4.
        out[0] = s0 > 0 ? dc - g[0]->r - g[1]->r - v : (g[0]->r - g[1]->r) * s1 - dc - v;
        return 1;
    }
    case K_LL_ANGLE:
        // For unit directions at angle a this is sin(a - v) * L, smooth with no jump at a full
        // turn. It is also zero half a turn away from v, so the start values decide which solution
        // is reached.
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
        // Two rows share one helper unknown, so together they normally take away one freedom, as a
        // single on-curve equation would.
        V2 q, q1;
        curveAt(*g[1], t0, q, q1);
        out[0] = q.x - g[0]->p.x;
        out[1] = q.y - g[0]->p.y;
        return 2;
    }
    case K_LL_COINC:
        // The cross product is also zero for opposite directions, so lines pointing either way can
        // coincide.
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
        // Inside: whichever circle is larger holds the other, so a change of
        // radii that swaps their sizes keeps them touching.
        const D dr = g[0]->r - g[1]->r;
        out[0] = s0 > 0 ? dc - g[0]->r - g[1]->r : dc - (dr.v < 0 ? -dr : dr);
        return 1;
    }
    case K_LCURVE_TAN: {
        V2 q, q1;
        curveAt(*g[1], t0, q, q1);
        out[0] = sideOf(*g[0], q);
        // Dividing by the tangent's length keeps the row a sine times L, independent of how fast
        // the curve is parametrised.
        out[1] = cross(g[0]->d, q1) / length(q1) * L;
        return 2;
    }
    case K_CCURVE_TAN: {
        V2 q, q1;
        curveAt(*g[1], t0, q, q1);
        // Unit normal to the left of the curve's tangent; the circle's centre must lie one radius
        // along it from the contact, on the side s0 gives.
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
        // The first two rows bring the contact points together and the third aligns the tangents
        // there; the two helpers leave a net loss of one freedom.
        out[0] = q.x - w.x;
        out[1] = q.y - w.y;
        out[2] = cross(q1, w1) / (length(q1) * length(w1)) * L;
        return 3;
    }
    case K_SYM_PP: {
        const GeoD& ax = *g[2];
        const V2 mid = (g[0]->p + g[1]->p) * 0.5;
        // The midpoint must lie on the axis and the joining segment be perpendicular to it;
        // neither row alone makes the points mirror images.
        out[0] = sideOf(ax, mid);
        out[1] = dot(ax.d, g[1]->p - g[0]->p);
        return 2;
    }
    case K_SYM_LL:
    case K_SYM_CC:
    case K_SYM_EE: {
        const GeoD& ax = *g[2];
        // Mirrors a vector in the axis, which needs a unit ax.d: with the axis along (1, 0), (3,
        // 4) becomes (6, 0) - (3, 4) = (3, -4). Points are mirrored relative to a point on the
        // axis.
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
        // Compares the mirrored major axis as a line, so a half turn between the two ellipses is
        // accepted.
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
        // The third geometry is the midpoint of the first two.
        out[0] = (g[0]->p.x + g[1]->p.x) * 0.5 - g[2]->p.x;
        out[1] = (g[0]->p.y + g[1]->p.y) * 0.5 - g[2]->p.y;
        return 2;
    default:
        // An unlisted kind adds no rows and leaves out untouched.
        return 0;
    }
}

} // namespace dcm
