/*
 * Compares points, lines and planes within the kernel tolerances and finds where two edges meet.
 * Edge work starts from a transformed copy of the edge's curve, so points taken from different
 * bodies can be compared directly. A candidate point from the kernel is turned into a parameter on
 * both curves, shifted by whole periods towards the edge's range, tested against that range, and
 * then polished by Newton steps. Points are compared with resnor and plain reals with resabs, so
 * the two tests are not interchangeable.
 */
#include "feature/sweeploft/constrainedbool/CbGeometry.h"

#include "feature/sweeploft/constrainedbool/CbHusk.h"

#include <gkr/intersect.h>

#include <cmath>
#include <memory>

namespace Cb {
namespace {
// The smallest determinant the Newton step accepts; at or below it the tangents are too close to
// parallel to divide by.
constexpr double kResmch = 1e-11;

} // namespace

bool samePoint(const position& p, const position& q) { return (q - p).len() <= resnor; }
bool equalReals(double a, double b) { return std::fabs(a - b) <= resabs; }
// The cross product's length is the product of both lengths and the sine of the angle, so scaling
// the bound makes the test depend on the angle alone. Opposite vectors count as parallel, and a
// zero vector is parallel and perpendicular to everything.
bool parallelVectors(const vector& u, const vector& v) { return (u * v).len() <= u.len() * v.len() * resnor; }
bool perpendicularVectors(const vector& u, const vector& v) { return std::fabs(u % v) <= u.len() * v.len() * resnor; }
bool sameVector(const vector& u, const vector& v) { return equalReals(u.len(), v.len()) && parallelVectors(u, v); }

bool pointOnPlane(const position& p, const Plane& pl)
{
    // The root is tested first because the difference to a point that near has no dependable
    // direction for the angle test.
    return samePoint(p, pl.root) || perpendicularVectors(p - pl.root, pl.normal);
}
bool pointOnLine(const position& p, const Line& l)
{
    return samePoint(p, l.root) || parallelVectors(p - l.root, l.direction);
}
bool coincidentPlanes(const Plane& a, const Plane& b)
{
    return pointOnPlane(a.root, b) && parallelVectors(a.normal, b.normal);
}
bool coincidentLines(const Line& a, const Line& b)
{
    return pointOnLine(a.root, b) && parallelVectors(a.direction, b.direction);
}
bool coplanarLines(const Line& a, const Line& b)
{
    // Coincident lines span no single plane and are answered with false. The next test takes out
    // parallel lines, so the cross product normalised at the end is not zero.
    if (coincidentLines(a, b))
        return false;
    if (pointOnLine(b.root, a) || parallelVectors(a.direction, b.direction))
        return true;
    return pointOnPlane(b.root, Plane{a.root, normalise(a.direction * b.direction)});
}

int intersectLineAndPlane(const Line& l, const Plane& pl, position& out)
{
    cbTrace(30, "intersect line and a plane\n");
    if (perpendicularVectors(l.direction, pl.normal))
        return pointOnPlane(l.root, pl) ? 1 : 2;
    // For a line from the origin along (0,0,1) and a plane through z = 5 this gives 5 / 1 = 5;
    // turning the normal round gives -5 / -1, the same point. The parallel case has returned
    // above, leaving out untouched, so the divisor is not zero.
    const double s = ((pl.root - l.root) % pl.normal) / (l.direction % pl.normal);
    out = l.root + s * l.direction;
    return 0;
}

int intersectPlanes(const Plane& a, const Plane& b, Line& out)
{
    cbTrace(30, "find intersection wires between planes\n");
    if (parallelVectors(a.normal, b.normal))
        return pointOnPlane(a.root, b) ? 1 : 2;
    out.direction = normalise(a.normal * b.normal);
    // A helper line inside plane a, at right angles to the common line. Where it pierces b lies in
    // both planes, so that point becomes the root of the result.
    const Line aux{a.root, normalise(out.direction * a.normal)};
    return intersectLineAndPlane(aux, b, out.root);
}

curve* modelCurve(EDGE* edge)
{
    if (edge == nullptr || edge->geometry() == nullptr)
        return nullptr;
    curve* c = edge->geometry()->equation().make_copy();
    // The transform goes onto the copy, so the edge's own geometry stays as it is.
    if (c != nullptr && edge->body() != nullptr && edge->body()->transform() != nullptr)
        *c *= *edge->body()->transform();
    return c;
}

bool edgeRange(EDGE* edge, double& t0, double& t1)
{
    if (edge == nullptr)
        return false;
    t0 = edge->start_param();
    t1 = edge->end_param();
    if (t0 > t1)
        std::swap(t0, t1);
    return std::isfinite(t0) && std::isfinite(t1);
}

double intoRange(const curve& c, double t, double t0, double t1)
{
    if (!c.periodic())
        return t;
    const double period = c.param_period();
    if (!(period > 0) || !std::isfinite(t))
        return t;
    // Whole periods only, and a bounded number of them.
    const double k = std::floor((t - (t0 - resnor)) / period);
    // Leaves t less than one period above the low end. With t0 = 0 and a period of 6.28, t = -1
    // has k = -1 and becomes 5.28, while t = 13 has k = 2 and becomes 0.44. If the edge covers
    // less than a period the result may still lie beyond t1, so callers test the range afterwards.
    t -= k * period;
    if (t > t1 + resnor && t - period >= t0 - resnor)
        t -= period;
    return t;
}

void refineCurveCurveIntersection(const curve& c2, const curve& c1, CurveInt& rec)
{
    cbTrace(30, "refine curve curve intersection\n");
    double t1 = rec.param1, t2 = rec.param2;
    position p1, p2;
    vector d1, d2;
    c1.eval(t1, p1, &d1);
    c2.eval(t2, p2, &d2);
    for (int i = 0; i < 5 && !samePoint(p1, p2); ++i) {
        const vector d = p2 - p1;
        const vector m2 = -d2;
        // Least-squares step for the two parameters that closes the gap d along both tangents.
        // With p1 = (0,0), d1 = (1,0), p2 = (3,4) and d2 = (0,1), the determinant is 1, t1 grows
        // by 3 and t2 by -4, and both points land on (3,0).
        const double a11 = d1 % d1, a12 = d1 % m2, a22 = d2 % d2;
        const double det = a11 * a22 - a12 * a12;
        if (std::fabs(det) <= kResmch)
            break;
        const double b1 = d1 % d, b2 = m2 % d;
        t1 += (b1 * a22 - b2 * a12) / det;
        t2 += (b2 * a11 - b1 * a12) / det;
        c1.eval(t1, p1, &d1);
        c2.eval(t2, p2, &d2);
    }
    if (samePoint(p1, p2) && std::isfinite(t1) && std::isfinite(t2)) {
        rec.point = p1 + 0.5 * (p2 - p1);
        rec.param1 = t1;
        rec.param2 = t2;
    }
}

outcome intersectTwoEdges(EDGE* e1, EDGE* e2, std::vector<CurveInt>& out)
{
    cbTrace(30, "intersect two edges\n");
    out.clear();
    std::unique_ptr<curve> c1(modelCurve(e1)), c2(modelCurve(e2));
    if (!c1 || !c2)
        return outcome(GKR_NULL_ARGUMENT);
    const auto* s1 = c1->type() == straight_type ? static_cast<const straight*>(c1.get()) : nullptr;
    const auto* s2 = c2->type() == straight_type ? static_cast<const straight*>(c2.get()) : nullptr;
    if (s1 != nullptr && s2 != nullptr) {
        // Parallel or skew lines meet nowhere, whatever their projections do.
        if (parallelVectors(s1->direction, s2->direction))
            return outcome();
        if (!samePoint(s1->root_point, s2->root_point) &&
            !pointOnPlane(s2->root_point, Plane{s1->root_point, normalise(s1->direction * s2->direction)}))
            return outcome();
    }
    std::vector<position> points;
    if (outcome r = sg_inter_ed_ed(e1, e2, points); !r.ok())
        return r;
    double a0 = 0, a1 = 0, b0 = 0, b1 = 0;
    if (!edgeRange(e1, a0, a1) || !edgeRange(e2, b0, b1))
        return outcome(GKR_BAD_ARGUMENT);
    for (const position& p : points) {
        CurveInt rec;
        rec.point = p;
        rec.param1 = intoRange(*c1, c1->param(p), a0, a1);
        rec.param2 = intoRange(*c2, c2->param(p), b0, b1);
        // A hit on the curves but beyond either edge's end is dropped here. The test comes before
        // the refinement, which may still move the parameters slightly.
        if (rec.param1 < a0 - resnor || rec.param1 > a1 + resnor || rec.param2 < b0 - resnor ||
            rec.param2 > b1 + resnor)
            continue;
        refineCurveCurveIntersection(*c2, *c1, rec);
        out.push_back(rec);
    }
    return outcome();
}

bool locOnBoundedEdge(EDGE* edge, const position& p)
{
    cbTrace(30, "loc on bounded edge\n");
    std::unique_ptr<curve> c(modelCurve(edge));
    if (!c)
        return false;
    position foot;
    double t = 0;
    c->point_perp(p, foot, &t);
    if (!samePoint(p, foot))
        return false;
    double t0 = 0, t1 = 0;
    if (!edgeRange(edge, t0, t1))
        return false;
    t = intoRange(*c, t, t0, t1);
    // The curve's own point at the foot's parameter: a curve of two surfaces may
    // give a foot on one of them only.
    return t0 - resnor <= t && t <= t1 + resnor && samePoint(p, c->eval_position(t));
}

int countCoedgesInLoop(COEDGE* c)
{
    cbTrace(30, "extract lateral curves\n");
    if (c == nullptr)
        return 0;
    int n = 1;
    // Bounded by the body's coedges: a ring that does not close is counted once round.
    const int bound = c->edge() && c->edge()->body() ? (int)c->edge()->body()->entities(GK_COEDGE).size() : 1 << 20;
    for (COEDGE* x = c->next(); x != nullptr && x != c && n <= bound; x = x->next())
        ++n;
    return n;
}

} // namespace Cb
