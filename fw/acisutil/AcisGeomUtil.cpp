/*
 * Computes intersections and closest points in closed form where lines and planes are involved,
 * and hands coplanar curve cases to the kernel as short-lived edges. The overload for general
 * curves chooses a method by curve type, gathers candidate points, polishes them with
 * refineCurveCurveIntersection and drops duplicates. Results come back as status codes, and a
 * point or count has meaning only with kOk. Distances are compared with resabs and directions with
 * resnor; the formulas take line directions and plane normals to be of unit length.
 */
#include "acisutil/AcisGeomUtil.h"

#include <gkr/api.h>
#include <gkr/intersect.h>

#include <cmath>

namespace {

// Smallest determinant the refinement divides by; at or below it the two tangents count as
// parallel.
constexpr double kResMch = 1e-11;
constexpr double kTwoPi = 6.283185307179586476925286766559;

bool pointOnPlane(const position& p, const position& root, const unit_vector& n)
{
    return std::fabs((p - root) % n) <= resabs;
}

bool pointOnLine(const position& p, const straight& line)
{
    const vector r = p - line.root_point;
    return (r * line.direction).len() <= resabs;
}

// For lines that are not parallel, the offset between the root points measured along the common
// normal is the gap between the lines, so a gap within resabs counts as coplanar.
bool linesCoplanar(const straight& a, const straight& b)
{
    const vector n = a.direction * b.direction;
    if (n.len() <= resnor)
        return true; // parallel lines share a plane
    return std::fabs((b.root_point - a.root_point) % normalise(n)) <= resabs;
}

// The first of several points within resabs of one another is kept, so the result depends on the
// order of arrival.
void addOnce(std::vector<position>& points, const position& p)
{
    for (const position& q : points)
        if (same_point(p, q, resabs))
            return;
    points.push_back(p);
}

// Kernel edges made for one intersection and deleted with the holder.
struct TempEdges {
    EDGE* a = nullptr;
    EDGE* b = nullptr;
    ~TempEdges()
    {
        if (a)
            api_del_entity(a);
        if (b)
            api_del_entity(b);
    }
};

outcome fullEllipseEdge(const ellipse& el, EDGE*& edge)
{
    return api_mk_ed_ellipse(el.centre, el.normal, el.major_axis, el.radius_ratio, 0.0, kTwoPi, edge);
}

// A line edge covering the stretch of `line` closest to centre -/+ x.
outcome lineEdgeAround(const straight& line, const position& centre, double x, EDGE*& edge)
{
    position lo, hi;
    AcisGeomUtil::closestPoint(centre - x * line.direction, line, lo);
    AcisGeomUtil::closestPoint(centre + x * line.direction, line, hi);
    return api_curve_line(lo, hi, edge);
}

// Intersects two temporary edges; the points found, in the kernel's order.
std::vector<position> edgePoints(TempEdges& e)
{
    // A missing edge and a failed intersection both give an empty list, which the callers report
    // as kNoIntersection.
    std::vector<position> pts;
    if (e.a && e.b && !sg_inter_ed_ed(e.a, e.b, pts, resabs, resnor).ok())
        pts.clear();
    return pts;
}

} // namespace

int AcisGeomUtil::intersectionPoint(const straight& line, const plane& pl, position& out)
{
    const double dn = line.direction % pl.normal;
    if (std::fabs(dn) <= resnor)
        return pointOnPlane(line.root_point, pl.root_point, pl.normal) ? kCoincident : kNoIntersection;
    // Distance to the plane along its normal, divided by the approach per unit of line. From z = 5
    // heading (0,0,-1) to the plane z = 2 with normal +z: (2 - 5) / -1 = 3.
    const double t = ((pl.root_point - line.root_point) % pl.normal) / dn;
    out = line.root_point + t * line.direction;
    return kOk;
}

int AcisGeomUtil::intersectionPoint(const straight& a, const straight& b, position& out)
{
    if (!linesCoplanar(a, b))
        return kNoIntersection;
    const vector& d1 = a.direction;
    const vector& d2 = b.direction;
    if (biparallel(d1, d2, resnor))
        return pointOnLine(b.root_point, a) ? kCoincident : kNoIntersection;
    const vector r = a.root_point - b.root_point;
    const double c = d1 % d2;
    // d2 - c * d1 is perpendicular to d1, so taking the dot product with it removes the unknown
    // position along a and leaves t alone. With a on the x axis and b from (0,-3,0) along
    // (0.6,0.8,0): c = 0.6, t = 2.4 / 0.64 = 3.75, and the point is (2.25,0,0). The parallel test
    // above keeps 1 - c * c away from zero.
    const double t = perpendicular(d1, d2, resnor) ? r % d2 : (r % (d2 - c * d1)) / (1.0 - c * c);
    out = b.root_point + t * d2;
    return kOk;
}

int AcisGeomUtil::intersectionPoint(const straight& line, const ellipse& el, int& count, position out[2])
{
    count = 0;
    // The line runs parallel to the ellipse's plane here, so it either lies in that plane, with up
    // to two hits, or misses it. Otherwise it pierces the plane in a single point, which needs
    // only the test against the curve.
    if (perpendicular(line.direction, el.normal, resnor)) {
        if (!pointOnPlane(line.root_point, el.centre, el.normal))
            return kNoIntersection;
        TempEdges e;
        fullEllipseEdge(el, e.a);
        // Ellipse points project onto the line within one major radius of the centre's foot, so
        // ten radii either way cover every hit.
        lineEdgeAround(line, el.centre, 10.0 * el.major_axis.len(), e.b);
        const std::vector<position> pts = edgePoints(e);
        for (const position& p : pts)
            if (count < 2)
                out[count++] = p;
        return count ? kOk : kNoIntersection;
    }
    position p;
    intersectionPoint(line, plane(el.centre, el.normal), p);
    if (!test_point(el, p, resabs))
        return kNoIntersection;
    out[count++] = p;
    return kOk;
}

int AcisGeomUtil::intersectionPoint(const ellipse& a, const ellipse& b, int& count, position out[4])
{
    count = 0;
    const bool parallelPlanes = biparallel(a.normal, b.normal, resnor);
    if (parallelPlanes && pointOnPlane(b.centre, a.centre, a.normal)) {
        // A circle, with ratio 1, looks the same whichever way its major axis points, so the axis
        // direction is compared only for true ellipses.
        const bool same = same_point(a.centre, b.centre, resabs) && a.radius_ratio == b.radius_ratio &&
                          std::fabs(a.major_axis.len() - b.major_axis.len()) <= resabs &&
                          (a.radius_ratio == 1.0 || biparallel(a.major_axis, b.major_axis, resnor));
        if (same)
            return kCoincident;
        TempEdges e;
        fullEllipseEdge(a, e.a);
        fullEllipseEdge(b, e.b);
        for (const position& p : edgePoints(e))
            if (count < 4)
                out[count++] = p;
        return count ? kOk : kNoIntersection;
    }
    if (parallelPlanes)
        return kNoIntersection;
    // Points common to both ellipses must lie on the line where their planes meet. That line is
    // cut with b, and the hits that also lie on a are kept. The line's root may be far from b, so
    // the segment is laid around b's centre.
    straight meet;
    intersectionCurve(plane(a.centre, a.normal), plane(b.centre, b.normal), meet);
    TempEdges e;
    lineEdgeAround(meet, b.centre, 10.0 * b.major_axis.len(), e.a);
    fullEllipseEdge(b, e.b);
    for (const position& p : edgePoints(e))
        if (count < 2 && test_point(a, p, resabs))
            out[count++] = p;
    return count ? kOk : kNoIntersection;
}

int AcisGeomUtil::intersectionPoint(const curve& a, const curve& b, std::vector<position>& out)
{
    // Cleared first, so any status other than kOk leaves the caller with an empty list.
    out.clear();
    std::vector<position> candidates;
    // A general curve on either side sends the pair to the kernel's intersector; the branches
    // below rely on their type tests to make the static casts valid.
    if (a.type() == intcurve_type || b.type() == intcurve_type) {
        std::vector<position> found;
        if (!int_cur_cur(a, b, found, resabs).ok() || found.empty())
            return kNoIntersection;
        for (const position& p : found)
            addOnce(candidates, p);
    } else if (a.type() == straight_type && b.type() == straight_type) {
        position p;
        const int s = intersectionPoint(static_cast<const straight&>(a), static_cast<const straight&>(b), p);
        if (s != kOk)
            return s;
        candidates.push_back(p);
    } else if (a.type() == straight_type || b.type() == straight_type) {
        const bool aLine = a.type() == straight_type;
        const curve& other = aLine ? b : a;
        if (other.type() != ellipse_type)
            return kFailed; // only lines, ellipses and general curves are known here
        int n = 0;
        position pts[2];
        const int s = intersectionPoint(static_cast<const straight&>(aLine ? a : b),
                                        static_cast<const ellipse&>(other), n, pts);
        if (s != kOk)
            return s;
        for (int i = 0; i < n; ++i)
            addOnce(candidates, pts[i]);
    } else {
        if (a.type() != ellipse_type || b.type() != ellipse_type)
            return kFailed;
        int n = 0;
        position pts[4];
        const int s = intersectionPoint(static_cast<const ellipse&>(a), static_cast<const ellipse&>(b), n, pts);
        if (s != kOk)
            return s;
        for (int i = 0; i < n; ++i)
            addOnce(candidates, pts[i]);
    }
    for (position p : candidates) {
        refineCurveCurveIntersection(a, b, p);
        // Filtered a second time because refinement can draw two separate candidates onto the same
        // point.
        addOnce(out, p);
    }
    return out.empty() ? kNoIntersection : kOk;
}

int AcisGeomUtil::intersectionCurve(const plane& a, const plane& b, straight& out)
{
    if (biparallel(a.normal, b.normal, resnor))
        return pointOnPlane(a.root_point, b.root_point, b.normal) ? kCoincident : kNoIntersection;
    const unit_vector dir = normalise(a.normal * b.normal);
    // This line lies in plane a and is perpendicular to the wanted direction, so its hit with b is
    // on both planes. For z = 0 with root at the origin and normal +z, and x = 3 with normal +x:
    // dir is +y, across runs along -x, and t = -3 gives the root (3,0,0).
    const straight across(a.root_point, normalise(a.normal * dir));
    position root;
    intersectionPoint(across, b, root);
    out = straight(root, dir);
    return kOk;
}

void AcisGeomUtil::closestPoint(const position& p, const straight& line, position& out)
{
    out = line.root_point + ((p - line.root_point) % line.direction) * line.direction;
}

void AcisGeomUtil::closestPoint(const straight& a, const straight& b, position& onA, position& onB)
{
    // Parallel lines have no unique closest pair, so a's root point and its foot on b stand for
    // them.
    if (biparallel(a.direction, b.direction, resnor)) {
        onA = a.root_point;
        closestPoint(a.root_point, b, onB);
        return;
    }
    if (linesCoplanar(a, b)) {
        intersectionPoint(a, b, onA);
        onB = onA;
        return;
    }
    // n is the common normal of two skew lines. The plane through b that contains n cuts a at its
    // point nearest b, and the second call does the same with the roles swapped.
    const unit_vector n = normalise(a.direction * b.direction);
    intersectionPoint(a, plane(b.root_point, normalise(b.direction * n)), onA);
    intersectionPoint(b, plane(a.root_point, normalise(a.direction * n)), onB);
}

double AcisGeomUtil::distanceToLine(const position& p, const straight& line)
{
    return ((p - line.root_point) * line.direction).len();
}

int AcisGeomUtil::getConeApex(const cone& c, position& apex)
{
    // Without a slope the surface is a cylinder, which has no apex.
    if (std::fabs(c.sine_angle) <= resabs)
        return kFailed;
    const double r = c.base.major_axis.len();
    // The radius shrinks to zero at r * cosine / sine from the base: for r = 2, sine 0.6 and
    // cosine 0.8 that is about 2.67 against the normal. Opposite signs of sine and cosine put the
    // apex on the other side.
    apex = c.base.centre - (r * c.cosine_angle / c.sine_angle) * c.base.normal;
    return kOk;
}

int AcisGeomUtil::circleThreePoints(const position& p1, const position& p2, const position& p3, position& centre,
                                    double& radius, unit_vector& normal)
{
    // Equal or collinear points are turned away first, since they would leave a zero vector to
    // normalise below.
    if (same_point(p1, p2, resabs) || same_point(p2, p3, resabs) || same_point(p1, p3, resabs))
        return 0;
    if (pointOnLine(p2, straight(p1, normalise(p3 - p1))))
        return 0;
    // The factor order makes the points run clockwise about the normal. For (0,0,0), (2,0,0),
    // (0,2,0) the normal is (0,0,-1), and the bisectors x = 1 and y = 1 meet at the centre
    // (1,1,0), with radius about 1.414.
    const unit_vector n = normalise((p3 - p1) * (p2 - p1));
    const position m12 = p1 + 0.5 * (p2 - p1);
    const position m13 = p1 + 0.5 * (p3 - p1);
    const straight bis12(m12, normalise(n * (p2 - p1)));
    const straight bis13(m13, normalise(n * (p3 - p1)));
    position c;
    if (intersectionPoint(bis12, bis13, c) != kOk)
        return 0;
    centre = c;
    radius = (p1 - c).len();
    normal = n;
    return 1;
}

// Newton iteration on both curve parameters, started from the feet of p on the curves. Each step
// solves dA * stepA - dB * stepB = pB - pA in the least-squares sense through a 2x2 system. It
// stops after five steps, on nearly parallel tangents or once the points agree within resabs; p
// moves to their midpoint only if they agree, and otherwise keeps its value.
void AcisGeomUtil::refineCurveCurveIntersection(const curve& a, const curve& b, position& p)
{
    position pA, pB;
    double tA = 0, tB = 0;
    a.point_perp(p, pA, &tA);
    b.point_perp(p, pB, &tB);
    vector dA = a.eval_direction(tA), dB = b.eval_direction(tB);
    a.eval(tA, pA, &dA);
    b.eval(tB, pB, &dB);
    for (int step = 0; step < 5 && !same_point(pA, pB, resabs); ++step) {
        const vector r = pB - pA;
        const double aa = dA % dA, bb = dA % (-dB), cc = dB % dB;
        const double det = aa * cc - bb * bb;
        if (std::fabs(det) <= kResMch)
            break;
        const double e = dA % r, f = (-dB) % r;
        tA += (e * cc - f * bb) / det;
        tB += (f * aa - e * bb) / det;
        a.eval(tA, pA, &dA);
        b.eval(tB, pB, &dB);
    }
    if (same_point(pA, pB, resabs))
        p = pA + 0.5 * (pB - pA);
}
