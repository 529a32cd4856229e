/*
 * Tests a sketch point against a model edge by finding its foot on the edge's curve and measuring
 * the distance in the sketch plane. The point is lifted into model space with L, the foot is found
 * by a method suited to the curve type, and the inverse of L brings it back with its height
 * dropped. A foot close enough must also fall within the edge's parameter range, unless the edge
 * is closed.
 */
#include "sketch/commands/FwProjectedEdge.h"

#include <gkr/geometry.h>
#include <gkr/tolerances.h>
#include <gkr/topology.h>

#include <cmath>

namespace {

TsGePoint3d toPoint(const position& p) { return TsGePoint3d(p.x(), p.y(), p.z()); }
position toPosition(const TsGePoint3d& p) { return position(p.x, p.y, p.z); }

// The parameter range test of a foot point, periodic curves wrapping round.
bool inRange(double t, double s, double e, bool periodic, bool reversed)
{
    const double r = resabs;
    if (!periodic)
        return s - r <= t && t <= e + r;
    // A reversed edge runs down from s to e. With s = 1 and e = 5 it covers t up to 1 and from 5
    // on, so 0.5 is in and 3 is out. A forward edge with s = 5 and e = 1 wraps past the period, so
    // 6 is in and 3 is out.
    if (s < e)
        return reversed ? (t <= s + r || t >= e - r) : (s - r <= t && t <= e + r);
    return reversed ? (e - r <= t && t <= s + r) : (t >= s - r || t <= e + r);
}

} // namespace

bool isPointOnProjectedEdge(const EDGE* edge, const TsGePoint3d& point, const TsGeMatrix3d& L, double tol)
{
    if (edge == nullptr || edge->start() == nullptr || edge->end() == nullptr)
        return false;
    TsGePoint3d flat(point.x, point.y, 0.0);
    const TsGePoint3d p = L * flat;
    const TsGePoint3d sPos = toPoint(edge->start_pos());
    const TsGePoint3d ePos = toPoint(edge->end_pos());
    // This distance is taken in model space, so the shortcut serves ends that lie near the sketch
    // plane; others depend on the projection below.
    if (p.distanceTo(sPos) < tol || p.distanceTo(ePos) < tol)
        return true;
    const CURVE* geometry = const_cast<EDGE*>(edge)->geometry();
    if (geometry == nullptr)
        return false;
    const curve& c = geometry->equation();
    const double s = c.param(edge->start_pos());
    const double e = c.param(edge->end_pos());
    const TsGeMatrix3d W = L.inverse();
    TsGePoint3d f;
    if (c.type() == straight_type) {
        const auto& line = static_cast<const straight&>(c);
        TsGeVector3d d(line.direction.x(), line.direction.y(), line.direction.z());
        d.transformBy(W);
        // A line along the sketch normal shrinks to a single point in the plane and leaves no
        // direction to find a foot with.
        if (std::fabs(d.z) > 1.0 - resnor)
            return false;
        // Flattened in sketch coordinates, the direction is that of the line as seen in the plane.
        // The height of the root point does not matter, since z is dropped from the foot later.
        d.z = 0.0;
        d.transformBy(L);
        if (d.isZeroLength())
            return false;
        d.normalize();
        const TsGePoint3d root = toPoint(line.root_point);
        f = root + d * (p - root).dotProduct(d);
    } else if (c.type() == ellipse_type) {
        const auto& el = static_cast<const ellipse&>(c);
        TsGeVector3d n(el.normal.x(), el.normal.y(), el.normal.z());
        TsGeVector3d sketchNormal(0.0, 0.0, 1.0);
        sketchNormal.transformBy(L);
        const TsGePoint3d centre = toPoint(el.centre);
        // The ellipse's plane stands upright on the sketch, so the curve is seen as a straight
        // segment. With a major radius of 5, a point whose foot in that plane is 4 from the centre
        // is accepted without a look at the parameter range.
        if (std::fabs(n.dotProduct(sketchNormal.normal())) < resnor) {
            f = p - n * (p - centre).dotProduct(n);
            const double major = TsGeVector3d(el.major_axis.x(), el.major_axis.y(), el.major_axis.z()).length();
            if (p.distanceTo(f) <= tol && f.distanceTo(centre) <= major + resabs)
                return true;
        } else {
            position foot;
            c.point_perp(toPosition(p), foot);
            f = toPoint(foot);
        }
    } else {
        position foot;
        c.point_perp(toPosition(p), foot);
        f = toPoint(foot);
    }
    TsGePoint3d q = W * f;
    q.z = 0.0;
    if (flat.distanceTo(q) > tol)
        return false;
    // One vertex at both ends means a closed edge, which has no range to fall outside of.
    if (edge->start() == edge->end())
        return true;
    const double t = c.param(toPosition(f));
    return inRange(t, s, e, c.periodic(), edge->sense() == REVERSED);
}
