/*
 * Builds sketches for a constraint solver and answers the solver's callbacks from plain records.
 * The Sketch builders append a record, pass its address to dimension_system and keep the node they
 * get back. During a solve the DCM_ functions receive that address again, and G or Dm turns it
 * into the record. Solved placements and radii return through DCM_transform and the set-radius
 * callbacks, which change the record and count the call unless gSolverUpdates is off. The solver
 * keeps these addresses, so records must not move; a deque that grows at its end guarantees that.
 */
#include "TestSketch.h"

#include <gtest/gtest.h>

namespace dcmtest
{

// Shared by all sketches in the process, so a test that turns it off has to turn it on again.
bool gSolverUpdates = true;
// While nonzero, an evaluation gives up and returns 0 without moving the sketch.
int gAbort = 0;

namespace
{

// The cast is unchecked: ag must be the Geo address that was given to DCM_add_g.
Geo& G(void* ag) { return *static_cast<Geo*>(ag); }
Dim& Dm(void* ad) { return *static_cast<Dim*>(ad); }

// Its constructor runs during static initialisation, so the callbacks are in place before a test
// builds a Sketch.
struct Registration {
    Registration() { DCM_register_named_callbacks(); }
} gRegistration;

} // namespace

void Geo::curve(double t, double* pt, double* d1, double* d2) const
{
    // The wrap the sketch code does before it evaluates.
    const double period = t1 - t0;
    // The test keeps a zero period out of the loops, which would never end with it. Over [-1, 1]
    // the period is 2 and t = 1.5 becomes -0.5. A t equal to t1 stays, so the end of a curve is
    // not evaluated as its start.
    if (period > 0) {
        while (t > t1) t -= period;
        while (t < t0) t += period;
    }
    // base writes all three results without looking for null, so it gets local arrays and the
    // caller's optional pointers are tested afterwards.
    double q[2], q1[2], q2[2];
    base(t, q, q1, q2);
    if (pt) {
        pt[0] = M[0][0] * q[0] + M[0][1] * q[1] + M[0][2];
        pt[1] = M[1][0] * q[0] + M[1][1] * q[1] + M[1][2];
    }
    // Derivatives are directions: they take the rotation part of M but not its translation column.
    if (d1) {
        d1[0] = M[0][0] * q1[0] + M[0][1] * q1[1];
        d1[1] = M[1][0] * q1[0] + M[1][1] * q1[1];
    }
    if (d2) {
        d2[0] = M[0][0] * q2[0] + M[0][1] * q2[1];
        d2[1] = M[1][0] * q2[0] + M[1][1] * q2[1];
    }
}

Sketch::Sketch() { ds.DCM_set_non_algebraic(1); }

Geo& Sketch::point(double x, double y)
{
    Geo& g = geos.emplace_back();
    g.type = DCM_POINT;
    g.p[0] = x;
    g.p[1] = y;
    // The record is complete before its address goes out, so a callback made from inside DCM_add_g
    // would read finished values. The other builders keep this order.
    g.node = ds.DCM_add_g(&g);
    return g;
}

// (px, py) is a point on the line and (dx, dy) its direction, stored as given without scaling to
// unit length.
Geo& Sketch::line(double px, double py, double dx, double dy)
{
    Geo& g = geos.emplace_back();
    g.type = DCM_LINE;
    g.p[0] = px;
    g.p[1] = py;
    g.d[0] = dx;
    g.d[1] = dy;
    g.node = ds.DCM_add_g(&g);
    return g;
}

Geo& Sketch::circle(double cx, double cy, double r)
{
    Geo& g = geos.emplace_back();
    g.type = DCM_CIRCLE;
    g.p[0] = cx;
    g.p[1] = cy;
    g.r = r;
    g.node = ds.DCM_add_g(&g);
    return g;
}

Geo& Sketch::ellipse(double cx, double cy, double dx, double dy, double a, double b)
{
    Geo& g = geos.emplace_back();
    g.type = DCM_ELLIPSE;
    g.p[0] = cx;
    g.p[1] = cy;
    g.d[0] = dx;
    g.d[1] = dy;
    g.a = a;
    g.b = b;
    g.node = ds.DCM_add_g(&g);
    return g;
}

Geo& Sketch::cubic(double ox, double oy, double k, double t0, double t1)
{
    Geo& g = geos.emplace_back();
    g.type = DCM_PARAMETRIC;
    g.t0 = t0;
    g.t1 = t1;
    // k is captured by value because the function outlives this call. For k = 0.5 and t = 0.5 it
    // gives y = 0.5625, slope 1.375 and second derivative 1.5.
    g.base = [k](double t, double* pt, double* d1, double* d2) {
        pt[0] = t;
        pt[1] = k * t * t * t + t;
        d1[0] = 1;
        d1[1] = 3 * k * t * t + 1;
        d2[0] = 0;
        d2[1] = 6 * k * t;
    };
    // The placement goes into M, which is what DCM_transform updates for a parametric curve; p
    // stays at zero.
    g.M[0][2] = ox;
    g.M[1][2] = oy;
    g.node = ds.DCM_add_g(&g);
    return g;
}

namespace
{
// Point of the B-spline of `degree` over the knots at t (de Boor).
std::array<double, 2> deBoor(int degree, const std::vector<double>& knots, const std::vector<std::array<double, 2>>& c,
                             double t)
{
    const int n = static_cast<int>(c.size());
    // Finds the knot span that holds t. For five cubic control points the knots are 0 0 0 0 1 2 2
    // 2 2: t = 1 gives k = 4, and t = 2 stops there too, because k may not pass n - 1.
    int k = degree;
    while (k < n - 1 && t >= knots[k + 1]) ++k;
    std::vector<std::array<double, 2>> d(c.begin() + (k - degree), c.begin() + k + 1);
    // j runs downwards because d[j] is overwritten in place and still needs d[j - 1] from the
    // round before.
    for (int r = 1; r <= degree; ++r)
        for (int j = degree; j >= r; --j) {
            const int i = k - degree + j;
            // Repeated knots make the span empty; a is then 0 instead of a division by zero.
            const double den = knots[i + degree - r + 1] - knots[i];
            const double a = den > 0 ? (t - knots[i]) / den : 0;
            for (int x = 0; x < 2; ++x) d[j][x] = (1 - a) * d[j - 1][x] + a * d[j][x];
        }
    return d[degree];
}

// The control points of the derivative curve (one degree lower).
std::vector<std::array<double, 2>> derivative(int degree, const std::vector<double>& knots,
                                              const std::vector<std::array<double, 2>>& c)
{
    std::vector<std::array<double, 2>> q;
    for (std::size_t i = 0; i + 1 < c.size(); ++i) {
        const double den = knots[i + degree + 1] - knots[i + 1];
        // Each result is the step between neighbouring control points times degree over the knot
        // distance. For a cubic with a distance of 1, a step of (1, 2) gives (3, 6).
        const double f = den > 0 ? degree / den : 0;
        q.push_back({f * (c[i + 1][0] - c[i][0]), f * (c[i + 1][1] - c[i][1])});
    }
    return q;
}
} // namespace

Geo& Sketch::bspline(const std::vector<std::array<double, 2>>& controlPoints)
{
    constexpr int kDegree = 3;
    // At least four control points are needed: with fewer, n - kDegree is not positive and the
    // curve has no range.
    const int n = static_cast<int>(controlPoints.size());
    std::vector<double> knots;
    for (int i = 0; i <= kDegree; ++i) knots.push_back(0);
    for (int i = 1; i < n - kDegree; ++i) knots.push_back(i);
    for (int i = 0; i <= kDegree; ++i) knots.push_back(n - kDegree);
    // Each derivative drops one knot at both ends. Five control points have 9 knots, the first
    // derivative 4 points and 7 knots, the second 3 points and 5 knots.
    const std::vector<double> k1(knots.begin() + 1, knots.end() - 1), k2(knots.begin() + 2, knots.end() - 2);
    const auto c1 = derivative(kDegree, knots, controlPoints);
    const auto c2 = derivative(kDegree - 1, k1, c1);
    Geo& g = geos.emplace_back();
    g.type = DCM_PARAMETRIC;
    g.t0 = 0;
    g.t1 = n - kDegree;
    // Everything is captured by value, since the local vectors and perhaps the caller's points are
    // gone when the solver evaluates the curve.
    g.base = [=](double t, double* pt, double* d1, double* d2) {
        const auto p = deBoor(kDegree, knots, controlPoints, t);
        const auto v = deBoor(kDegree - 1, k1, c1, t);
        const auto a = deBoor(kDegree - 2, k2, c2, t);
        pt[0] = p[0], pt[1] = p[1];
        d1[0] = v[0], d1[1] = v[1];
        d2[0] = a[0], d2[1] = a[1];
    };
    g.node = ds.DCM_add_g(&g);
    return g;
}

Dim& Sketch::dim(int type, double value, Geo& g1, Geo& g2)
{
    Dim& d = dims.emplace_back();
    d.type = type;
    d.value = value;
    // DCM_add_d returns null when both nodes are the same; the record then stays in dims with a
    // null node.
    d.node = ds.DCM_add_d(&d, g1.node, g2.node);
    return d;
}

Dim& Sketch::dim3(int type, double value, Geo& g1, Geo& g2, Geo& g3)
{
    Dim& d = dims.emplace_back();
    d.type = type;
    d.value = value;
    d.node = ds.DCM_add_d3(&d, g1.node, g2.node, g3.node);
    return d;
}

Dim& Sketch::dim4(int type, double value, Geo& g1, Geo& g2, Geo& g3, Geo& g4)
{
    Dim& d = dims.emplace_back();
    d.type = type;
    d.value = value;
    d.node = ds.DCM_add_d4(&d, g1.node, g2.node, g3.node, g4.node);
    return d;
}

Dim& Sketch::radius(int type, double value, Geo& g)
{
    Dim& d = dims.emplace_back();
    d.type = type;
    d.value = value;
    // Fills rnode and leaves node null, which is how Sketch::status tells a radius from other
    // dimensions.
    d.rnode = ds.DCM_add_r(&d, g.node);
    return d;
}

Dim& Sketch::directed(double value, double dx, double dy, Geo& g1, Geo& g2)
{
    Dim& d = dims.emplace_back();
    d.type = DCM_DISTANCE;
    d.value = value;
    d.directed = 1;
    d.dir[0] = dx;
    d.dir[1] = dy;
    d.node = ds.DCM_add_d(&d, g1.node, g2.node);
    return d;
}

int Sketch::totalTransforms() const
{
    int n = 0;
    for (const Geo& g : geos) n += g.transforms + g.radiusCalls;
    return n;
}

// On a fresh sketch the datums become geos 0 and 1, which matters to tests that index geos.
Datums addDatums(Sketch& s)
{
    Geo& h = s.line(0, 0, 1, 0);
    Geo& v = s.line(0, 0, 0, 1);
    s.fix(h);
    s.fix(v);
    return {&h, &v};
}

// The distance is signed, positive to the left of the line's direction. For a line through the
// origin along (2, 0) and the point (3, 4) it is 2 * 4 / 2 = 4. A zero direction would divide by
// zero.
double distPointLine(const Geo& p, const Geo& l)
{
    const double n = std::hypot(l.d[0], l.d[1]);
    return (-(l.d[1]) * (p.p[0] - l.p[0]) + l.d[0] * (p.p[1] - l.p[1])) / n;
}

} // namespace dcmtest

using dcmtest::Dm;
using dcmtest::G;
using dcmtest::gSolverUpdates;

// ---- the callbacks, answered from the test records ----

int DCM_g_identify(void* ag) { return G(ag).type; }
void DCM_point_point(double pt[2], void* ag) { pt[0] = G(ag).p[0], pt[1] = G(ag).p[1]; }
void DCM_line_point(double pt[2], void* ag) { pt[0] = G(ag).p[0], pt[1] = G(ag).p[1]; }
void DCM_line_direction(double dir[2], void* ag) { dir[0] = G(ag).d[0], dir[1] = G(ag).d[1]; }
void DCM_circle_center(double pt[2], void* ag) { pt[0] = G(ag).p[0], pt[1] = G(ag).p[1]; }
double DCM_circle_radius(void* ag) { return G(ag).r; }
void DCM_ellipse_center(double pt[2], void* ag) { pt[0] = G(ag).p[0], pt[1] = G(ag).p[1]; }
void DCM_ellipse_direction(double dir[2], void* ag) { dir[0] = G(ag).d[0], dir[1] = G(ag).d[1]; }
double DCM_ellipse_major_radius(void* ag) { return G(ag).a; }
double DCM_ellipse_minor_radius(void* ag) { return G(ag).b; }
int DCM_parametric_limits(double* start, double* end, void* ag)
{
    *start = G(ag).t0;
    *end = G(ag).t1;
    return G(ag).periodic;
}
double DCM_parametric_period(void* ag) { return G(ag).t1 - G(ag).t0; }
void DCM_parametric_evaluator(double pt[2], double d1[2], double d2[2], void* ag, double t)
{
    G(ag).curve(t, pt, d1, d2);
}
void DCM_parametric_direction(double dir[2], void*) { dir[0] = 1, dir[1] = 0; }

void DCM_transform(double mat[3][3], void* ag)
{
    // Leaves before the counter, so a trial solve does not show in transforms.
    if (!gSolverUpdates) return;
    dcmtest::Geo& g = G(ag);
    ++g.transforms;
    if (g.type == DCM_PARAMETRIC) {
        // The new transform multiplies from the left because it acts after those already in M. R
        // is needed since M is read until the whole product is formed.
        double R[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                R[i][j] = 0;
                for (int k = 0; k < 3; ++k) R[i][j] += mat[i][k] * g.M[k][j];
            }
        std::copy(&R[0][0], &R[0][0] + 9, &g.M[0][0]);
        return;
    }
    // Both old coordinates are saved first, because p[0] is overwritten before p[1] is computed
    // from it.
    const double x = g.p[0], y = g.p[1];
    g.p[0] = mat[0][0] * x + mat[0][1] * y + mat[0][2];
    g.p[1] = mat[1][0] * x + mat[1][1] * y + mat[1][2];
    const double dx = g.d[0], dy = g.d[1];
    g.d[0] = mat[0][0] * dx + mat[0][1] * dy;
    g.d[1] = mat[1][0] * dx + mat[1][1] * dy;
}
void DCM_set_radius(double r, void* ag)
{
    if (!gSolverUpdates) return;
    G(ag).r = r;
    ++G(ag).radiusCalls;
}
void DCM_set_major_radius(double r, void* ag)
{
    if (!gSolverUpdates) return;
    G(ag).a = r;
    ++G(ag).radiusCalls;
}
void DCM_set_minor_radius(double r, void* ag)
{
    if (!gSolverUpdates) return;
    G(ag).b = r;
    ++G(ag).radiusCalls;
}

int DCM_dimension_type(void* ad) { return Dm(ad).type; }
double DCM_dimension_value(void* ad) { return Dm(ad).value; }
int DCM_directed_distance(void* ad, double dir[2], void** ref)
{
    // No reference geometry is offered, so a direction is meant in sketch coordinates. When the
    // dimension is not directed, dir is left unwritten.
    if (ref) *ref = nullptr;
    if (!Dm(ad).directed) return 0;
    dir[0] = Dm(ad).dir[0];
    dir[1] = Dm(ad).dir[1];
    return 1;
}

// Status changes are not recorded; the tests ask the solver through Sketch::status instead.
void DCM_g_status(g_node_status, g_node_status, void*) {}
void DCM_d_status(d_node_status, d_node_status, void*) {}
int DCM_abort() { return dcmtest::gAbort; }
