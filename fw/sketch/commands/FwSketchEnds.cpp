// The sketch's free ends and the projected edges held at one place: free ends
// found before any edge comes in, tied to the edges that hold them, and each
// edge of a split line closed off at the vertex on the side the user picked.
#include "sketch/commands/FwEdgeProjection.h"

#include "app/TsFwAppl.h"
#include "depid/TsFwCornerId.h"
#include "depid/TsFwDepRefId.h"
#include "feature/TsFwFeature.h"
#include "part/TsFwPart.h"
#include "select/FwModelEdgeRep.h"
#include "sketch/FwNewConstraint.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwGeomConstraint.h"
#include "sketch/TsFwImplicitConstr.h"
#include "sketch/TsFwVirtualDepId.h"
#include "sketch/TsFwVirtualSplineDepId.h"
#include "sketch/commands/FwProjectedEdge.h"
#include "sketch/commands/FwSketchFromSelection.h"

#include <gkr/topology.h>

#include <tsdb/TsDbDatabase.h>

namespace FwEdgeProjectionDetail {
// Both are declared here so that the using-directive further down brings them into scope beside
// the other projection helpers.
TsDbObjectId boundPoint(FwEdgeProjection& p, const FwModelEdgeRep& record, VERTEX* vertex);
void tieToCurve(FwEdgeProjection& p, const TsDbObjectId& point, const TsDbObjectId& curve);
} // namespace FwEdgeProjectionDetail

namespace {

// Drops the height after the transform, so two positions compare equal when they coincide as seen
// on the sketch plane, whatever their distance from it.
TsGePoint3d inSketch(const TsGeMatrix3d& W, const position& p)
{
    TsGePoint3d q = W * TsGePoint3d(p.x(), p.y(), p.z());
    q.z = 0.0;
    return q;
}

// A node that cannot be opened counts as having no constraints, so callers cannot tell the two
// cases apart. The optional list is overwritten, not appended to.
int constraintCount(const TsDbObjectId& node, TsFwGeomConstraintTsMeDbRefArray* out = nullptr)
{
    DbRef<TsFwConstrainedGeometry> g(node, TsDb::kForRead);
    TsFwGeomConstraintTsMeDbRefArray constraints;
    if (g.isOpen())
        g->getConnectedConstraints(constraints);
    if (out != nullptr)
        *out = constraints;
    return constraints.length();
}

// The point a two-node constraint holds: the first node when it is exactly a
// point node, else the second. False when the constraint does not answer.
bool heldPoint(const TsDbObjectId& constraint, TsGePoint3d& at)
{
    DbRef<TsFwGeomConstraint> c(constraint, TsDb::kForRead);
    if (!c.isOpen())
        return false;
    TsFwConstrainedGeometryTsMeDbRefArray nodes;
    c->getConnectedGeometry(nodes);
    c.release();
    if (nodes.length() < 2)
        return false;
    DbRef<TsFwConstrainedGeometry> first(nodes[0].id(), TsDb::kForRead);
    // The test is for the exact class: a first node of a class derived from the point does not
    // pass, and the second node is then tried as the point.
    const bool firstIsPoint = first.isOpen() && first->isA() == TsFwConstrainedPoint::desc();
    DbRef<TsFwConstrainedPoint> point(firstIsPoint ? nodes[0].id() : nodes[1].id(), TsDb::kForRead);
    if (!point.isOpen())
        return false;
    at = point->thePoint();
    at.z = 0.0;
    return true;
}

} // namespace

using namespace FwEdgeProjectionDetail;

// A point is free when exactly one of its two-node constraints leads to non-construction geometry
// and that one is a point-on-curve constraint. A point on one real line and one construction line
// has kept == 1 and is collected; a point on two real lines has kept == 2 and is not. On an error
// return the array may already hold some ends.
Fw::Status collectFreeSketchEnds(const DbRef<TsFwConstraintGroup>& groupRef, TsFwConstrainedPointArray& freeEnds)
{
    TsFwConstrainedGeometryTsMeDbRefArray nodes;
    {
        // The group is open just long enough to copy its node list, and is closed again before the
        // nodes are opened one by one.
        DbRef<TsFwConstraintGroup> g(groupRef.id(), TsDb::kForRead);
        if (!g.isOpen())
            return Fw::eGenericError;
        g->getGeometryNodes(nodes);
    }
    for (int i = 0; i < nodes.length(); ++i) {
        DbRef<TsFwConstrainedPoint> point(nodes[i].id(), TsDb::kForRead);
        // Curve nodes come in the same list; whatever does not open as a point is skipped here,
        // together with points that serve construction alone.
        if (!point.isOpen() || point->bIsConstructionPointOnly())
            continue;
        TsFwGeomConstraintTsMeDbRefArray constraints;
        point->getConnectedConstraints(constraints);
        point.release();
        int kept = 0;
        TsDbObjectId keptId;
        for (int k = 0; k < constraints.length(); ++k) {
            DbRef<TsFwGeomConstraint> c(constraints[k].id(), TsDb::kForRead);
            if (!c.isOpen())
                return Fw::eGenericError;
            TsFwConstrainedGeometryTsMeDbRefArray connected;
            c->getConnectedGeometry(connected);
            c.release();
            // Constraints with one node or more than two do not count for or against the point
            // being free.
            if (connected.length() != 2)
                continue;
            // Either position may hold the point, so the other node is found by comparing ids.
            const TsDbObjectId other = connected[0].id() == nodes[i].id() ? connected[1].id() : connected[0].id();
            DbRef<TsFwConstrainedGeometry> o(other, TsDb::kForRead);
            DbRef<TsFwVirtualGeometry> record(o.isOpen() ? o->refTsFwVirtualGeometry().id() : TsDbObjectId(),
                                              TsDb::kForRead);
            // A node without a geometry record gives a null id above, the record does not open,
            // and the constraint is not counted.
            if (record.isOpen() && record->isConstruction() == 0) {
                ++kept;
                keptId = constraints[k].id();
            }
        }
        // With kept == 1, keptId is the single counted constraint, so checking its class alone is
        // enough.
        if (kept == 1 && TsFwPointCurveConstr::cast(tsmePeekObject(keptId)) != nullptr)
            freeEnds.push_back(DbRef<TsFwConstrainedPoint>(nodes[i].id()));
    }
    return Fw::eOk;
}

// Ties each free end to the first projected edge it lies on within the sketch tolerance, and
// returns how many ends met an edge.
int projectSketchEndsOntoEdges(FwEdgeProjection& p, const TsFwConstrainedPointArray& freeEnds)
{
    const double tol = getSketchDistanceTolerance();
    int count = 0;
    for (const DbRef<TsFwConstrainedPoint>& end : freeEnds) {
        TsGePoint3d at;
        {
            DbRef<TsFwConstrainedPoint> e(end.id(), TsDb::kForRead);
            if (!e.isOpen())
                continue;
            at = e->thePoint();
        }
        // The height is dropped so that the end is tested as a point of the sketch plane.
        at.z = 0.0;
        for (std::size_t i = 0; i < p.edges.size(); ++i) {
            if (!isPointOnProjectedEdge(p.edges[i], at, p.L, tol))
                continue;
            const TsDbObjectId c = FwSketch::newConstraint<TsFwProjectionConstr>(tsdbWorkingDatabase());
            DbRef<TsFwConstraintGroup> g(p.group.id(), TsDb::kForWrite);
            // Edge i and edge node i belong together: p.edges and p.edgeNodes are parallel arrays
            // and must keep the same order.
            if (!c.isNull() && g.isOpen()) {
                const DbRef<TsFwConstrainedGeometry> none{TsDbObjectId()};
                g->addConstraintNode(DbRef<TsFwGeomConstraint>(c), DbRef<TsFwConstrainedGeometry>(end.id()),
                                     DbRef<TsFwConstrainedGeometry>(p.edgeNodes[static_cast<int>(i)].id()), &none,
                                     false);
            }
            ++count;
            // One edge per end. Where two edges meet at the end's position, the one with the lower
            // index gets it.
            break;
        }
    }
    return count;
}

// Acts on a lone edge in two commands. An edge whose start and end are the same vertex is closed
// and has no separate start to mark.
void addSingleEdgeStartPoint(FwEdgeProjection& p, const TsFwConstrainedPointArray&)
{
    if (p.edges.size() != 1 || p.edges[0]->start() == p.edges[0]->end())
        return;
    const std::string command = currentCommandName();
    if (command != "KVSPLITLINE" && command != "KV2DPATH")
        return;
    // An edge that something already holds is left as it is; this start point is for an edge with
    // no constraint at all.
    if (constraintCount(p.edgeNodes[0].id()) != 0)
        return;
    // A corner even for a silhouette record: the start is a real vertex.
    FwModelEdgeRep plain;
    plain.set(p.edges[0]);
    addVertexPointOnCurve(p, plain, p.edgeNodes[0], p.edges[0]->start());
}

// Sorts each edge by how many constraints hold it: two means closed off, one means the missing
// vertex is added here, none passes just for some split-line curves, and more than two is an
// error. The first error ends the loop, and points added to earlier edges are not taken back here.
Fw::Status boundProjectedEdges(FwEdgeProjection& p)
{
    TsGeMatrix3d toPart;
    {
        DbRef<TsFwConstraintGroup> g(p.group.id(), TsDb::kForRead);
        if (!g.isOpen())
            return Fw::eGenericError;
        // Needed for the pick position, which is first taken through this inverse and then through
        // W, while the edge's own end positions go through W alone.
        toPart = g->matPartInstanceTrans().inverse();
    }
    const bool splitLine = currentCommandName() == "KVSPLITLINE";
    for (int i = 0; i < p.edgeNodes.length(); ++i) {
        TsFwGeomConstraintTsMeDbRefArray constraints;
        const int k = constraintCount(p.edgeNodes[i].id(), &constraints);
        EDGE* edge = p.edges[static_cast<std::size_t>(i)];
        if (k == 0) {
            bool accepted = false;
            if (splitLine) {
                DbRef<TsFwConstrainedGeometry> n(p.edgeNodes[i].id(), TsDb::kForRead);
                DbRef<TsFwVirtualGeometry> r(n.isOpen() ? n->refTsFwVirtualGeometry().id() : TsDbObjectId(),
                                             TsDb::kForRead);
                // An edge held by nothing is accepted if its curve has no bounds to close: an
                // ellipse that is unbounded or not bounded by the part edge, or an unbounded
                // spline. Any other kind of record fails.
                if (const auto* e = r.isOpen() ? TsFwVirtualEllipseDepId::cast(r.get()) : nullptr)
                    accepted = e->isBounded() == 0 || !e->isPartEdgeBounded();
                else if (const auto* s = r.isOpen() ? TsFwVirtualSplineDepId::cast(r.get()) : nullptr)
                    accepted = s->isBounded() == 0;
            }
            if (!accepted)
                return Fw::eGenericError;
            continue;
        }
        if (k > 2)
            return Fw::eGenericError;
        if (k == 2)
            continue;
        const TsDbObjectId c = constraints[0].id();
        const TsDbObject* peek = tsmePeekObject(c);
        // Exact classes again: the two kinds of constraint lead to different ways of choosing the
        // vertex, and a third kind has no rule.
        const bool projection = peek != nullptr && peek->isA() == TsFwProjectionConstr::desc();
        const bool onCurve = peek != nullptr && peek->isA() == TsFwPointCurveConstr::desc();
        if (!projection && !onCurve)
            return Fw::eGenericError;
        TsGePoint3d P;
        if (!heldPoint(c, P))
            return Fw::eGenericError;
        // A point bound to a vertex off the sketch plane keeps its height: the
        // ends are compared as the sketch sees them.
        P.z = 0.0;
        const TsGePoint3d S = inSketch(p.W, edge->start_pos());
        VERTEX* vertex = nullptr;
        if (projection) {
            const position pick = p.records[static_cast<std::size_t>(i)]->pickPosition();
            TsGePoint3d K = toPart * TsGePoint3d(pick.x(), pick.y(), pick.z());
            K = p.W * K;
            K.z = 0.0;
            // The sign tells whether the pick K lies on the same side of the held point P as the
            // start S. With P at x = 4 and S at x = 0, a pick at x = 1 gives (-3)(-4) = 12 and the
            // start vertex; a pick at x = 7 gives (3)(-4) = -12 and the end. Zero also gives the
            // end.
            vertex = (K - P).dotProduct(S - P) > 0.0 ? edge->start() : edge->end();
        } else {
            const TsGePoint3d E = inSketch(p.W, edge->end_pos());
            // The point already sits on one end of the edge, so the vertex still to be bound is
            // the opposite one.
            if (S.isEqualTo(P))
                vertex = edge->end();
            else if (E.isEqualTo(P))
                vertex = edge->start();
            else
                return Fw::eGenericError; // held at neither end: no vertex to bind
        }
        addVertexPointOnCurve(p, *p.records[static_cast<std::size_t>(i)], p.edgeNodes[i], vertex);
    }
    return Fw::eOk;
}

// Adds to the caller's array without clearing it and skips ids already there, so one array can be
// passed for several curves and a shared point appears once.
void collectPointOnCurveGeometry(const DbRef<TsFwConstrainedGeometry>& node, TsFwConstrainedGeometryTsMeDbRefArray& points)
{
    TsFwGeomConstraintTsMeDbRefArray constraints;
    constraintCount(node.id(), &constraints);
    TsFwConstrainedGeometryTsMeDbRefArray gathered;
    for (int k = 0; k < constraints.length(); ++k) {
        if (TsFwPointCurveConstr::cast(tsmePeekObject(constraints[k].id())) == nullptr)
            continue;
        DbRef<TsFwGeomConstraint> c(constraints[k].id(), TsDb::kForRead);
        if (c.isOpen())
            c->getConnectedGeometry(gathered);
    }
    for (int i = 0; i < gathered.length(); ++i) {
        // The constraints list the curve itself among their nodes; this cast keeps the points and
        // drops the rest.
        if (TsFwConstrainedPoint::cast(tsmePeekObject(gathered[i].id())) == nullptr)
            continue;
        bool present = false;
        for (int j = 0; j < points.length() && !present; ++j)
            present = points[j].id() == gathered[i].id();
        if (!present)
            points.append(gathered[i]);
    }
}
