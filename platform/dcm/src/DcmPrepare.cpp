/*
 * Turns a dimension into the form the solver works on: an equation kind, its number of rows, the
 * side it keeps to and starting values for helper parameters along curves. prepareDimension puts a
 * pair's simpler geometry first, then picks the form from the dimension's type and the types of
 * its geometry. Where a contact place on a general curve is unknown, bestParam samples the curve
 * for a start, and refineFoot sharpens it for a point on a curve. Type, value, direction and
 * contact must already be in the node, since they steer the choice.
 */
#include "DcmForms.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dcm
{

namespace
{

constexpr int kSamples = 96;

// Samples the middles of equal cells, so the ends themselves are not tried: a range of 0 to 96
// gives 0.5, 1.5 and so on up to 95.5. The comparison is strict, so the first of equal samples
// wins, and lo comes back if no sample compares as smaller.
template <class Metric> double bestParam(const GeoD& g, Metric metric)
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

// The foot of the perpendicular from p on the curve near the sampled t:
// Newton steps on (q(t) - p) . q'(t) = 0. An open parametric curve keeps t in
// its range. A point already on the curve then starts with nothing to meet.
double refineFoot(const GeoD& g, const double* p, double t)
{
    double lo, hi;
    curveRange(g, lo, hi);
    // On other curves t may run past the range, as stopping it there could cut the search off from
    // a foot just across the seam.
    const bool bounded = g.type == DCM_PARAMETRIC && !g.frame->periodic;
    for (int it = 0; it < 30; ++it) {
        V2 q, q1, q2;
        curveAt(g, D(t), q, q1, &q2);
        const double ex = q.x.v - p[0], ey = q.y.v - p[1];
        const double f = ex * q1.x.v + ey * q1.y.v;
        // The derivative of f is |q'|^2 + (q - p) . q''. It is positive around a nearest point;
        // where it is not, a step would divide by zero or head for a farthest point, so the search
        // keeps the t it has.
        const double df = q1.x.v * q1.x.v + q1.y.v * q1.y.v + ex * q2.x.v + ey * q2.y.v;
        if (!(df > 0) || !std::isfinite(df)) break;
        double next = t - f / df;
        if (bounded) next = std::clamp(next, lo, hi);
        if (!std::isfinite(next)) break;
        const double step = std::fabs(next - t);
        t = next;
        // The tolerance is relative for large parameters: 1e-15 up to |t| = 1, but 1e-13 at t =
        // 100. A step clamped at an end of the range becomes zero and stops here too.
        if (step <= 1e-15 * std::max(1.0, std::fabs(t))) break;
    }
    return t;
}

} // namespace

// Returns false when the types do not fit the dimension or its direction cannot be used; kind is
// then K_NONE with no rows or helpers. The input arrays are in the dimension's own order, and at
// most four geometries fit.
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
        // order maps the handled position to the given one, so a circle and a point given in that
        // order are read as point, circle. Frames and objects must be looked up through it as
        // well. Threes and fours keep their given order.
        dn.order[0] = 1;
        dn.order[1] = 0;
    }
    const GeoState* st[4];
    for (int i = 0; i < dn.ng; ++i) st[i] = stIn[dn.order[i]];
    // Only the forms that sample a curve read it as a GeoD, made in their own
    // branch: a GeoD is large, and most dimensions are between points and lines.
    auto curveGeo = [&](int i) {
        GeoD g;
        constantGeo(*st[i], *frIn[dn.order[i]], objIn[dn.order[i]], g);
        return g;
    };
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
    // Sides are chosen from the geometry once and then kept. Choosing again after the geometry has
    // moved could flip a dimension to its mirror solution.
    const bool newBranch = !dn.branchSet;
    auto branch = [&](int i, double v) {
        if (newBranch) dn.branch[i] = v;
    };

    switch (dn.type) {
    case DCM_DISTANCE:
        if (!pair) return false;
        // An undirected distance of zero takes two rows because both coordinates must agree. A
        // directed one stays at one row even at zero, since the points may still differ across the
        // direction.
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
            // The signed offset of the point along the line's normal (-d[1], d[0]). For a line
            // through the origin along (1, 0) and the point (2, 3) it is 3.
            const double h =
                -st[1]->d[1] * (st[0]->p[0] - st[1]->p[0]) + st[1]->d[0] * (st[0]->p[1] - st[1]->p[1]);
            double nu = 1;
            if (dn.directed) {
                // The part of the measuring direction that lies along the normal. With u = (0.6,
                // 0.8) and the line along (1, 0), nu is 0.8, so an offset of 3 measures 3.75 along
                // u. Measured parallel to the line, nu is zero and the line is never reached.
                nu = -st[1]->d[1] * u[0] + st[1]->d[0] * u[1];
                if (std::fabs(nu) < 1e-12) return false;
            }
            set(K_PL_DIST, 1);
            branch(0, sgn(h / nu));
        } else if (t0 == DCM_LINE && t1 == DCM_LINE) {
            const double h =
                -st[0]->d[1] * (st[1]->p[0] - st[0]->p[0]) + st[0]->d[0] * (st[1]->p[1] - st[0]->p[1]);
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
            // 1 keeps the point outside the circle, -1 inside: a point 3 from the centre of a
            // circle of radius 5 gives -1.
            branch(0, dc >= st[1]->r ? 1 : -1);
        } else if (t0 == DCM_LINE && t1 == DCM_CIRCLE) {
            const double h =
                -st[0]->d[1] * (st[1]->p[0] - st[0]->p[0]) + st[0]->d[0] * (st[1]->p[1] - st[0]->p[1]);
            set(K_LC_DIST, 1);
            // Two independent choices: the side of the line the centre is on, and whether the line
            // misses the circle or cuts it. An offset of -2 with radius 5 gives -1 and -1.
            branch(0, sgn(h));
            branch(1, std::fabs(h) >= st[1]->r ? 1 : -1);
        } else if (t0 == DCM_CIRCLE && t1 == DCM_CIRCLE) {
            const double dc = std::hypot(st[0]->p[0] - st[1]->p[0], st[0]->p[1] - st[1]->p[1]);
            set(K_CC_DIST, 1);
            // Circles count as apart once neither centre is inside the larger one, even if they
            // overlap. Radii 5 and 2 with centres 6 apart give 1, with centres 1 apart -1; the
            // second sign records which circle is larger.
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
        if (t0 == DCM_POINT && t1 == DCM_POINT)
            set(K_PP_COINC, 2);
        else if (t0 == DCM_POINT && t1 == DCM_LINE)
            set(K_PL_ON, 1);
        else if (t0 == DCM_POINT && t1 == DCM_CIRCLE)
            set(K_PC_ON, 1);
        else if (t0 == DCM_POINT && isCurve(t1)) {
            set(K_PCURVE_ON, 2, 1);
            // Two rows less one helper take away one freedom, as for a point on a circle. The
            // nearest sample decides which of several feet the refinement settles on.
            const GeoD curve = curveGeo(1);
            const double* p = st[0]->p;
            dn.help[0] = refineFoot(curve, p, bestParam(curve, [&](const double* q, const double*) {
                                        return std::hypot(q[0] - p[0], q[1] - p[1]);
                                    }));
            dn.helpScale[0] = helperScale(curve);
        } else if (t0 == DCM_LINE && t1 == DCM_LINE)
            set(K_LL_COINC, 2);
        else if (t0 == DCM_CIRCLE && t1 == DCM_CIRCLE)
            set(K_CC_COINC, 3);
        else if (t0 == DCM_ELLIPSE && t1 == DCM_ELLIPSE)
            set(K_EE_COINC, 5);
        else
            return false;
        break;
    case DCM_TANGENT:
        if (!pair) return false;
        // With the contact point known, no side has to be chosen and no helper searched for, even
        // on general curves.
        if (dn.contact && t0 != DCM_POINT && !(t0 == DCM_LINE && t1 == DCM_LINE)) {
            // Stated at the shared point, where the curves' directions must agree.
            set(K_TAN_AT_POINT, 1);
            break;
        }
        if (t0 == DCM_LINE && t1 == DCM_CIRCLE) {
            const double h =
                -st[0]->d[1] * (st[1]->p[0] - st[0]->p[0]) + st[0]->d[0] * (st[1]->p[1] - st[0]->p[1]);
            set(K_LC_TAN, 1);
            branch(0, sgn(h));
        } else if (t0 == DCM_CIRCLE && t1 == DCM_CIRCLE) {
            const double dc = std::hypot(st[0]->p[0] - st[1]->p[0], st[0]->p[1] - st[1]->p[1]);
            // Compares how far the circles are from touching outside and inside. Radii 5 and 2
            // with centres 6.5 apart give 0.5 against 3.5, so outside; with centres 4 apart, 3
            // against 1, so inside. A tie goes to outside.
            const double ext = std::fabs(dc - (st[0]->r + st[1]->r));
            const double in = std::fabs(dc - std::fabs(st[0]->r - st[1]->r));
            set(K_CC_TAN, 1);
            branch(0, ext <= in ? 1 : -1);
        } else if (t0 == DCM_LINE && isCurve(t1)) {
            set(K_LCURVE_TAN, 2, 1);
            const GeoD curve = curveGeo(1);
            const double* lp = st[0]->p;
            const double* ld = st[0]->d;
            dn.help[0] = bestParam(curve, [&](const double* q, const double* q1) {
                const double n1 = norm2(q1);
                // Proportional to the sine of the angle between curve and line. Without this term
                // a plain crossing would win with distance zero; with L = 10 a square crossing
                // scores 10 and a parallel stretch 0.5 away scores 0.5. A vanishing tangent counts
                // as square.
                const double c = n1 > 0 ? std::fabs(ld[0] * q1[1] - ld[1] * q1[0]) / n1 : 1;
                return std::fabs(-ld[1] * (q[0] - lp[0]) + ld[0] * (q[1] - lp[1])) + L * c;
            });
            dn.helpScale[0] = helperScale(curve);
        } else if (t0 == DCM_CIRCLE && isCurve(t1)) {
            set(K_CCURVE_TAN, 2, 1);
            const GeoD curve = curveGeo(1);
            const double* c = st[0]->p;
            const double r = st[0]->r;
            dn.help[0] = bestParam(curve, [&](const double* q, const double*) {
                return std::fabs(std::hypot(q[0] - c[0], q[1] - c[1]) - r);
            });
            dn.helpScale[0] = helperScale(curve);
            double q[2], q1[2];
            // help[0] is still a plain curve parameter here, as needed to evaluate the curve. The
            // sign tells on which side of the tangent the circle's centre lies.
            curveAtValue(curve, dn.help[0], q, q1);
            branch(0, sgn(-q1[1] * (c[0] - q[0]) + q1[0] * (c[1] - q[1])));
        } else if (isCurve(t0) && isCurve(t1)) {
            set(K_CURVES_TAN, 3, 2);
            const GeoD first = curveGeo(0), second = curveGeo(1);
            double lo0, hi0, lo1, hi1;
            curveRange(first, lo0, hi0);
            curveRange(second, lo1, hi1);
            // Both curves are sampled before the pairs are compared, so 2304 pairs cost only 96
            // curve evaluations.
            constexpr int n = 48;
            double s0[n][2], s1[n][2];
            for (int i = 0; i < n; ++i) {
                double q1[2];
                curveAtValue(first, lo0 + (hi0 - lo0) * (i + 0.5) / n, s0[i], q1);
                curveAtValue(second, lo1 + (hi1 - lo1) * (i + 0.5) / n, s1[i], q1);
            }
            double best = std::numeric_limits<double>::max();
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    const double dd = std::hypot(s0[i][0] - s1[j][0], s0[i][1] - s1[j][1]);
                    if (dd < best) {
                        best = dd;
                        // Must be the same formula as in the sampling loop, so that the index
                        // gives back the parameter of the stored point.
                        dn.help[0] = lo0 + (hi0 - lo0) * (i + 0.5) / n;
                        dn.help[1] = lo1 + (hi1 - lo1) * (j + 0.5) / n;
                    }
                }
            dn.helpScale[0] = helperScale(first);
            dn.helpScale[1] = helperScale(second);
        } else {
            return false;
        }
        break;
    case DCM_SYMMETRIC:
        // Triples are not reordered, so the axis must be given third. The rows match the freedoms
        // of the mirrored geometry: 2 for a point or line, 3 for a circle, 5 for an ellipse.
        if (dn.ng != 3 || st[2]->type != DCM_LINE || t0 != t1) return false;
        if (t0 == DCM_POINT)
            set(K_SYM_PP, 2);
        else if (t0 == DCM_LINE)
            set(K_SYM_LL, 2);
        else if (t0 == DCM_CIRCLE)
            set(K_SYM_CC, 3);
        else if (t0 == DCM_ELLIPSE)
            set(K_SYM_EE, 5);
        else
            return false;
        break;
    case DCM_EQUAL_RADIUS:
        if (!pair || t0 != t1) return false;
        if (t0 == DCM_CIRCLE)
            set(K_EQR_CC, 1);
        else if (t0 == DCM_ELLIPSE)
            set(K_EQR_EE, 2);
        else
            return false;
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
    // From here on helpers are held multiplied by their scale: parameter 0.5 with scale 20 is
    // stored as 10. The searches above use plain parameters, so this comes last.
    for (int i = 0; i < dn.nhelp; ++i) dn.help[i] *= dn.helpScale[i];
    // Reached only on success, so a refused dimension still chooses its sides the next time.
    dn.branchSet = true;
    return true;
}

} // namespace dcm
