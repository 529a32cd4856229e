// Which way a loop closed by model edges runs along each projected curve: the
// reversed-arc bit of the descriptor item tells the wire builder to take the
// curve against its own direction.
#include "sketch/commands/FwEdgeProjection.h"

#include "select/FwModelEdgeRep.h"
#include "sketch/TsFwConstrainedLine.h"

#include <gkr/geometry.h>
#include <tsme/TsMeDGrNode.h>
#include <gkr/tolerances.h>
#include <gkr/topology.h>

#include <cmath>
#include <vector>

namespace {

TsGePoint3d toPoint(const position& p) { return TsGePoint3d(p.x(), p.y(), p.z()); }
TsGeVector3d toVector(const vector& v) { return TsGeVector3d(v.x(), v.y(), v.z()); }

// Model point put on the sketch plane (along its normal).
TsGePoint3d onPlane(const FwEdgeProjection& p, const TsGePoint3d& at)
{
    TsGePoint3d q = p.W * at;
    q.z = 0.0;
    return p.L * q;
}

// A zero vector is passed through, as it has no direction; the cross products made with it are
// then zero too.
TsGeVector3d unit(const TsGeVector3d& v) { return v.isZeroLength() ? v : v.normal(); }

// Centre and turning axis of a curved edge; false when they cannot be formed.
bool centreAndAxis(const EDGE* edge, const TsGeVector3d& sketchNormal, TsGePoint3d& O, TsGeVector3d& A)
{
    const CURVE* geometry = const_cast<EDGE*>(edge)->geometry();
    if (geometry == nullptr)
        return false;
    const curve& c = geometry->equation();
    if (c.type() == ellipse_type) {
        O = toPoint(static_cast<const ellipse&>(c).centre);
        // The axis is the sketch normal and not the ellipse's own, so the turning sense is judged
        // as the sketch sees it.
        A = sketchNormal;
        return true;
    }
    const TsGePoint3d S = toPoint(edge->start_pos());
    const TsGePoint3d E = toPoint(edge->end_pos());
    const TsGePoint3d M = toPoint(edge_mid_pos(const_cast<EDGE*>(edge)));
    TsGeVector3d d1AtS;
    TsGeVector3d sum;
    int count = 0;
    for (const TsGePoint3d& at : {S, M, E}) {
        position pos;
        vector d1;
        vector d2;
        c.eval(c.param(position(at.x, at.y, at.z)), pos, &d1, &d2);
        if (&at == &S)
            d1AtS = toVector(d1);
        const TsGeVector3d second = toVector(d2);
        const double len = second.length();
        // Where the second derivative vanishes the curve does not bend, and the point says nothing
        // about a centre.
        if (!(len > resabs))
            continue;
        // Steps from the point along its second derivative by one over that derivative's length.
        // On an arc of radius 4 measured by length, the derivative is 0.25 long and the step is 4,
        // which lands on the centre. The estimates are averaged below.
        sum += (at + (second / len) / len).asVector();
        ++count;
    }
    if (count == 0)
        return false;
    O = TsGePoint3d() + sum / count;
    // For an open edge the axis is the one its start, middle and end turn about. S (1,0), M (0,1)
    // and E (-1,0) give (-1,1) x (-1,-1) = 2 along +z. Three points in line give no axis and are
    // refused by the length test.
    A = edge->start() == edge->end() ? d1AtS.crossProduct(M - S) : (M - S).crossProduct(E - M);
    if (A.length() < resnor)
        return false;
    A.normalize();
    return true;
}

} // namespace

// Compares, for each projected curve in the loop, the way from the point before it to the point
// after it with the curve's own turning about its axis, and sets the bit when the two do not
// agree. Curves that cannot be judged are skipped with their index value unchanged, and the result
// is still eOk.
Fw::Status markReversedArcs(const FwEdgeProjection& p, TsFwProfileDescriptor& descriptor)
{
    const TsFwConstrainedGeometryTsMeDbRefArray& items = descriptor.geometry();
    TsGeVector3d N(0.0, 0.0, 1.0);
    N.transformBy(p.L);
    N = unit(N);
    for (int f = 0; f < p.edgeNodes.length(); ++f) {
        const TsDbObject* node = tsmePeekObject(p.edgeNodes[f].id());
        if (node == nullptr || TsFwConstrainedPoint::cast(node) != nullptr || TsFwConstrainedLine::cast(node) != nullptr)
            continue;
        // Finds the curve's place in this descriptor by id, as edgeNodes and the loop's items are
        // ordered independently.
        int l = -1;
        for (int k = 0; k < items.length() && l < 0; ++k)
            if (items[k].id() == p.edgeNodes[f].id())
                l = k;
        // Not in this loop, or first (a loop without points): no item before it.
        if (l <= 0)
            continue;
        // The records and edges are read with the index of the edge node, so the three lists must
        // stay in the same order.
        const FwModelEdgeRep& record = *p.records[static_cast<std::size_t>(f)];
        const EDGE* edge = p.edges[static_cast<std::size_t>(f)];
        TsGePoint3d O;
        TsGeVector3d A;
        if (!centreAndAxis(edge, N, O, A))
            continue;
        O = onPlane(p, O);
        // The loop closes on itself: for the last item, the point that follows is item 0.
        const int next = l + 1 < items.length() ? l + 1 : 0;
        DbRef<TsFwConstrainedPoint> before(items[l - 1].id(), TsDb::kForRead);
        DbRef<TsFwConstrainedPoint> after(items[next].id(), TsDb::kForRead);
        if (!before.isOpen() || !after.isOpen())
            continue;
        const TsGeVector3d u1 = unit(p.L * before->thePoint() - O);
        const TsGeVector3d u2 = unit(p.L * after->thePoint() - O);
        bool clear = false;
        if (edge->start() == edge->end()) {
            // A closed edge has no midpoint that tells which of its two arcs is wanted, so the
            // place where the user picked it decides.
            const position pick = record.pickPosition();
            const TsGePoint3d at(pick.x(), pick.y(), pick.z());
            const vector view = vector(0.0, 0.0, 1.0) * record.viewTransf();
            TsGeVector3d v = toVector(view);
            const TsGePoint3d origin = p.L * TsGePoint3d();
            const double along = v.dotProduct(N);
            // Carries the pick along the view direction onto the sketch plane. A pick at (2,3,10)
            // seen along z, with the plane at z = 0, gives (2,3,0). When the view runs parallel to
            // the plane that line would not meet it, so the pick is dropped along the normal.
            const TsGePoint3d K = std::fabs(along) > resnor ? at + v * ((origin - at).dotProduct(N) / along)
                                                            : at - N * (at - origin).dotProduct(N);
            const TsGeVector3d uk = unit(K - O);
            // The pick must lie ahead of the first point and behind the second, turning about A.
            // With the points at 0 and 180 degrees and the pick at 90, the products are 1 and -1
            // and the curve keeps its direction; with the pick at 270 both signs change.
            clear = u1.crossProduct(uk).dotProduct(A) > 0.0 && u2.crossProduct(uk).dotProduct(A) < 0.0;
        } else {
            const TsGeVector3d u3 = unit(onPlane(p, toPoint(edge_mid_pos(const_cast<EDGE*>(edge)))) - O);
            const TsGeVector3d a = u1.crossProduct(u3);
            const TsGeVector3d b = u3.crossProduct(u2);
            // Going by way of the midpoint keeps long arcs right. For directions at 0, 135 and 270
            // degrees both partial turns are positive, about 0.7 each, so the arc runs forward,
            // although the direct product of 0 and 270 is -1. The direct product serves when the
            // two partial turns do not agree.
            const double s = a.dotProduct(b) > 0.0 ? a.dotProduct(A) + b.dotProduct(A) : u1.crossProduct(u2).dotProduct(A);
            clear = s > 0.0;
        }
        if (!clear)
            descriptor.setIndex(l, descriptor.indexValue(l) | TsFwProfileDescriptor::kReversedPeriodic);
    }
    return Fw::eOk;
}
