// Closed loops and open chains of a sketch: the edges the searches follow
// (points and curves joined through point-on-curve and projection
// constraints only) and what the loops found must satisfy.
#include "sketch/TsFwConstraintGroup.h"

#include "app/msgfile/MessageFile.h"
#include "sketch/TsFwVirtualCircle.h"
#include "sketch/TsFwVirtualDepId.h"
#include "sketch/TsFwVirtualEllipse.h"
#include "sketch/TsFwVirtualSplineDepId.h"
#include "sketch/GroupMembers.h"

#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeStatus.h>
#include <tsrn/TsUtil.h>

#include <unordered_set>

namespace {
// The kinds the searches tell apart, each told once per type: a search asks
// them of every node it passes.
struct PathKinds {
    FwRxKind<TsFwGeomConstraint> constraint;
    FwRxKind<TsFwConstrainedGeometry> geometry;
    FwRxKind<TsFwConstrainedPoint> point;
    FwRxKind<TsFwVirtualGeometry> record;
    FwRxKind<TsFwVirtualPoint> pointRecord;
    FwRxKind<TsFwPointCurveConstr> onCurve;
    FwRxKind<TsFwProjectionConstr> projection;
};

// The cached kinds are kept per thread, so searches running on different threads share no state
// here and need no lock.
PathKinds& pathKinds()
{
    thread_local PathKinds kinds;
    return kinds;
}

// A curve drawn as construction geometry (points never count here).
bool isConstructionCurve(const TsFwConstrainedGeometry& g)
{
    // The answer starts as false and changes only inside the callback, so a node whose record
    // cannot be reached counts as ordinary geometry.
    PathKinds& k = pathKinds();
    if (k.point.cast(&g) != nullptr)
        return false;
    bool construction = false;
    sketchGroup::withMember(g.refTsFwVirtualGeometry().id(), k.record, [&](const TsFwVirtualGeometry& v) {
        construction = k.pointRecord.cast(&v) == nullptr && v.isConstruction() != 0;
    });
    return construction;
}

// Construction geometry of any kind: points by their merged records.
bool isConstructionNode(const TsDbObjectId& id)
{
    // Unlike isConstructionCurve, this also rules out construction points. findPathTerminalNodes
    // relies on that, because getPathAdjacentNodes lets such points through. A node that does not
    // open counts as not construction.
    DbRef<TsFwConstrainedGeometry> g(id, TsDb::kForRead);
    if (!g.isOpen())
        return false;
    if (const auto* p = TsFwConstrainedPoint::cast(g.get()))
        return p->bIsConstructionPointOnly();
    DbRef<TsFwVirtualGeometry> v(g->refTsFwVirtualGeometry().id(), TsDb::kForRead);
    return v.isOpen() && v->isConstruction() != 0;
}

// A curve that closes by itself: a full circle or ellipse that is no
// construction geometry (a model ellipse under an elliptical-arc edge is not
// one), or a model spline whose ends meet.
bool isLoneClosedCurve(const TsDbObjectId& id)
{
    // Decided from the record behind the node, by kind: splines first, then circles and ellipses.
    // Anything else, points included, ends with a null curve and answers false.
    DbRef<TsFwConstrainedGeometry> g(id, TsDb::kForRead);
    if (!g.isOpen())
        return false;
    DbRef<TsFwVirtualGeometry> v(g->refTsFwVirtualGeometry().id(), TsDb::kForRead);
    if (!v.isOpen())
        return false;
    // A spline without bounds needs no end test; a bounded one must start and end at the same
    // point. One treated as a polyline never counts.
    if (const auto* spline = TsFwVirtualSplineDepId::cast(v.get()))
        return spline->treatAsPolyline() == 0 &&
               (spline->isBounded() == 0 || spline->startPoint().isEqualTo(spline->endPoint()));
    const TsFwVirtualCurve* curve = TsFwVirtualCircle::cast(v.get());
    if (curve == nullptr)
        curve = TsFwVirtualEllipse::cast(v.get());
    // Bounds mean an arc, which has two ends and can only close a loop together with other curves.
    if (curve == nullptr || curve->isBounded() != 0 || curve->isConstruction() != 0)
        return false;
    const auto* modelEllipse = TsFwVirtualEllipseDepId::cast(v.get());
    return modelEllipse == nullptr || !modelEllipse->isPartEdgeBounded();
}

// Model ellipses and splines already in a loop are left to it.
bool isModelEllipseOrSpline(const TsDbObjectId& id)
{
    DbRef<TsFwConstrainedGeometry> g(id, TsDb::kForRead);
    if (!g.isOpen())
        return false;
    const TsDbObject* v = tsmePeekObject(g->refTsFwVirtualGeometry().id());
    return TsFwVirtualEllipseDepId::cast(v) != nullptr || TsFwVirtualSplineDepId::cast(v) != nullptr;
}
} // namespace

// Neighbour callback for the graph searches. Constraint and geometry nodes alternate along a path:
// from a line L with end point P the search goes L, the point-on-curve constraint, then P. A
// constraint also lists the node the search came from, so the search itself must avoid stepping
// back. A node of any other kind gets an empty list, and the return value is 0 in every case.
int TsFwConstraintGroup::getPathAdjacentNodes(DbRef<TsMeUGrNode> node, TsMeUGrNodeTsMeDbRefArray& out)
{
    out.removeAll();
    PathKinds& k = pathKinds();
    const TsDbObject* peek = tsmePeekObject(node.id());
    // The constraint's own kind is not tested here. The geometry branch filters it, so a search
    // that starts from geometry meets only the two path kinds.
    if (k.constraint.cast(peek) != nullptr) {
        TsFwConstrainedGeometryTsMeDbRefArray geometry;
        sketchGroup::withMember(node.id(), k.constraint,
                                [&](const TsFwGeomConstraint& c) { c.getConnectedGeometry(geometry); });
        for (int i = 0; i < geometry.length(); ++i)
            sketchGroup::withMember(geometry[i].id(), k.geometry, [&](const TsFwConstrainedGeometry& g) {
                // Construction curves are dropped on this side and also give no neighbours of
                // their own below, so no path can run through one.
                if (!isConstructionCurve(g))
                    out.append(geometry[i].id());
            });
    } else if (k.geometry.cast(peek) != nullptr) {
        TsFwGeomConstraintTsMeDbRefArray constraints;
        // Starts as true so that a node that cannot be read ends the path instead of extending it.
        bool construction = true;
        sketchGroup::withMember(node.id(), k.geometry, [&](const TsFwConstrainedGeometry& g) {
            construction = isConstructionCurve(g);
            if (!construction)
                g.getConnectedConstraints(constraints);
        });
        if (construction)
            return 0;
        for (int i = 0; i < constraints.length(); ++i) {
            const TsDbObject* c = tsmePeekObject(constraints[i].id());
            if (k.onCurve.cast(c) != nullptr || k.projection.cast(c) != nullptr)
                out.append(constraints[i].id());
        }
    }
    return 0;
}

// Collects the cycles of the graph, adds each curve that closes by itself as a loop of one node,
// then rejects the set if two loops share a point. The arrays stay in loops on the error return
// too, so the caller has to deal with them in either case.
Fw::Status TsFwConstraintGroup::findProfiles(TsMeUGrNodeTsMeDbRefArrayTsMePtrArray* loops, bool report) const
{
    if (loops == nullptr)
        return Fw::eBadInput;
    auto result = static_cast<Fw::Status>(findCycles(&getPathAdjacentNodes, *loops));
    // A full circle or ellipse on its own is a loop too (model-bound ellipses
    // and closed splines already in a cycle are left to their cycle).
    std::unordered_set<TsDbObjectId> inCycles;
    // Only model ellipses and splines are remembered. A full circle that lies in a cycle is
    // therefore still added as a loop of its own below.
    for (const TsMeUGrNodeTsMeDbRefArray* loop : *loops)
        for (int k = 0; loop != nullptr && k < loop->length(); ++k)
            if (isModelEllipseOrSpline((*loop)[k].id()))
                inCycles.insert((*loop)[k].id());
    const auto& nodes = getGraphNodes();
    for (int i = 0; i < nodes.length(); ++i) {
        if (inCycles.count(nodes[i].id()) != 0 || !isLoneClosedCurve(nodes[i].id()))
            continue;
        auto* own = new TsMeUGrNodeTsMeDbRefArray;
        own->append(nodes[i].id());
        loops->push_back(own);
        // One closed curve is enough for a profile, so this replaces whatever status findCycles
        // gave.
        result = Fw::eOk;
    }
    // A clash needs two loops; with one or none the status stands as it is.
    if (loops->size() <= 1)
        return result;
    std::unordered_set<TsDbObjectId> seen;
    for (const TsMeUGrNodeTsMeDbRefArray* loop : *loops) {
        for (int k = 0; loop != nullptr && k < loop->length(); ++k) {
            const TsDbObjectId id = (*loop)[k].id();
            // The insert fails when the point was already met. With loops P1-L1-P2-L2 and
            // P1-L3-P3-L4, the second P1 is refused and the set counts as self-intersecting.
            // Curves are not compared, and the one-curve loops added above hold no points.
            if (TsFwConstrainedPoint::cast(tsmePeekObject(id)) == nullptr || seen.insert(id).second)
                continue;
            // The flag decides only whether the user is told; the status is the same either way.
            if (report)
                tsutPrintf("%s", messageOrDefault(" This would create a sketch that is self-intersecting.\n", 151, 1));
            return Fw::eGenericError;
        }
    }
    return result;
}

// Finds the ends of open chains: points or curves with exactly one live neighbour. In the chain
// P1-L1-P2-L2-P3, the nodes L1, P2 and L2 each have two, so P1 and P3 are returned. A node joined
// to nothing has none and is not an end. On an inconsistent constraint the array keeps the ends
// found so far.
Fw::Status TsFwConstraintGroup::findPathTerminalNodes(TsMeUGrNodeTsMeDbRefArray* terminals) const
{
    if (terminals == nullptr)
        return Fw::eBadInput;
    terminals->removeAll();
    const auto& nodes = getGraphNodes();
    for (int i = 0; i < nodes.length(); ++i) {
        const TsDbObjectId id = nodes[i].id();
        if (TsFwConstrainedGeometry::cast(tsmePeekObject(id)) == nullptr || isConstructionNode(id))
            continue;
        TsMeUGrNodeTsMeDbRefArray adjacent;
        getPathAdjacentNodes(DbRef<TsMeUGrNode>(id), adjacent);
        int live = 0;
        for (int k = 0; k < adjacent.length(); ++k) {
            DbRef<TsFwGeomConstraint> c(adjacent[k].id(), TsDb::kForRead);
            if (!c.isOpen())
                return Fw::eInconsistent;
            TsFwConstrainedGeometryTsMeDbRefArray geometry;
            c->getConnectedGeometry(geometry);
            // A path constraint joins a pair. With more than two members there would be no single
            // other side to follow.
            if (geometry.length() > 2)
                return Fw::eInconsistent;
            // A constraint with one member left leads nowhere, so it does not count as a
            // connection.
            if (geometry.length() < 2)
                continue;
            const TsDbObjectId other = geometry[0].id() == id ? geometry[1].id() : geometry[0].id();
            // Construction points pass getPathAdjacentNodes, so the far side is tested again here.
            // A line held only by construction points has no live neighbour.
            if (!isConstructionNode(other))
                ++live;
        }
        if (live == 1)
            terminals->append(id);
    }
    return Fw::eOk;
}

Fw::Status TsFwConstraintGroup::findAllPaths(const DbRef<TsMeUGrNode>& from, const DbRef<TsMeUGrNode>& to,
                                             TsMeUGrNodeTsMeDbRefArrayTsMePtrArray* paths) const
{
    if (paths == nullptr)
        return Fw::eBadInput;
    // Uses the same neighbour rule as findProfiles, so paths and loops run over the same edges.
    return static_cast<Fw::Status>(TsMeUGraph::findAllPaths(&getPathAdjacentNodes, from, to, *paths));
}
