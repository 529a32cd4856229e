// Model edges and vertices made bound sketch geometry: each item a persistent
// id, a read-only record on it and a solver node on the record, so the group
// holds the node fixed and the item follows the model.
#include "sketch/commands/FwEdgeProjection.h"

#include "app/TsFwAppl.h"
#include "depid/TsFwCornerId.h"
#include "depid/TsFwDepRefId.h"
#include "depid/TsFwEllipseRefId.h"
#include "depid/TsFwSilhouetteCurveId.h"
#include "depid/TsFwSilhouettePointId.h"
#include "depid/TsFwSplineId.h"
#include "depid/TsFwStraightRefId.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "part/TsFwPart.h"
#include "select/FwModelEdgeRep.h"
#include "sketch/FwNewConstraint.h"
#include "sketch/TsFwConstrainedEllipse.h"
#include "sketch/TsFwConstrainedLine.h"
#include "sketch/TsFwConstrainedSpline.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwImplicitConstr.h"
#include "sketch/TsFwVirtualDepId.h"
#include "sketch/TsFwVirtualSplineDepId.h"
#include "sketch/commands/FwProjectedEdge.h"

#include <gkr/geometry.h>
#include <gkr/tolerances.h>
#include <gkr/topology.h>
#include <gkr/transf.h>

#include <tsdb/TsDbDatabase.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace {

// Takes the frame from the matrix columns: column 3 is the origin, columns 0 and 1 the X and Y
// directions. The Z column is not passed on, since the kernel completes the frame from X and Y, so
// m has to be a rigid, right-handed placement; scale or mirroring would be lost here.
transf kernelTransf(const TsGeMatrix3d& m)
{
    return coordinate_transf(position(m.entry[0][3], m.entry[1][3], m.entry[2][3]),
                             unit_vector(m.entry[0][0], m.entry[1][0], m.entry[2][0]),
                             unit_vector(m.entry[0][1], m.entry[1][1], m.entry[2][1]));
}

// Looked up again for each persistent id made, so the ids name the body of the part active at that
// moment. The result is a null id when the application object or the active part does not open.
DbRef__TsFwBodyId activeBodyId()
{
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(tsdbWorkingDatabase());
    if (appl.open(TsDb::kForRead) != Tsrn::eOk)
        return DbRef__TsFwBodyId();
    DbRef<TsFwPart> part(appl->activePart().id(), TsDb::kForRead);
    return DbRef__TsFwBodyId(part.isOpen() ? part->bodyId().id() : TsDbObjectId());
}

// Model point to sketch coordinates, with the height above the plane dropped: a point that W takes
// to (3, 4, 7) becomes (3, 4, 0). Edges at different heights can therefore meet in the sketch when
// their projections do.
TsGePoint3d inSketch(const TsGeMatrix3d& W, const position& p)
{
    TsGePoint3d q = W * TsGePoint3d(p.x(), p.y(), p.z());
    q.z = 0.0;
    return q;
}

} // namespace

namespace FwEdgeProjectionDetail {

// Adds the id, a record of kind Record on it and a node of kind Node on the
// record to the drawing, the node to the group; the node, null when the
// drawing refuses them (what was added stays, as the statuses are not told).
template <class Record, class Base, class Node>
TsDbObjectId makeBound(FwEdgeProjection& p, TsFwDepId* id)
{
    TsDbDatabase* db = tsdbWorkingDatabase();
    // Until the drawing accepts the id it belongs to this function, so both a missing database and
    // a refusal end in deleting it. Callers hand over a newly allocated id and must not use it
    // afterwards.
    if (db == nullptr || id->addToDatabase(1, db, 1, nullptr) == nullptr) {
        delete id;
        return TsDbObjectId();
    }
    // The object id is taken while the pointer is still open; after close() the record refers to
    // the id through it alone.
    const TsDbObjectId idId = id->objectId();
    id->compute(TsFwComputeAsNormalContext::defaultContext());
    id->close();
    auto* record = new Record(TsFwDepRefId(DbRef<TsFwDepId>(idId)));
    TsDbObjectId recordId;
    if (db->addTsDbObject(recordId, record) != Tsrn::eOk) {
        delete record;
        return TsDbObjectId();
    }
    // The cache is filled with the model-to-sketch matrix while the new record is still open. It
    // is then closed before a node is built on its object id.
    record->initCache(p.W, TsGeMatrix3d());
    record->close();
    const TsDbObjectId nodeId = FwSketch::addNewRecord(db, new Node(DbRef<Base>(recordId)));
    if (nodeId.isNull())
        return nodeId;
    // This write open lasts to the end of the function. tieToCurve opens the same group for write
    // again, so the two must follow one another and not nest.
    DbRef<TsFwConstraintGroup> g(p.group.id(), TsDb::kForWrite);
    if (g.isOpen())
        g->addGeometryNode(DbRef<TsFwConstrainedGeometry>(nodeId));
    return nodeId;
}

// Adds one point-on-curve constraint between two nodes already made by makeBound. A corner shared
// by two edges needs two calls, one for each curve.
void tieToCurve(FwEdgeProjection& p, const TsDbObjectId& point, const TsDbObjectId& curve)
{
    const TsDbObjectId c = FwSketch::newConstraint<TsFwPointCurveConstr>(tsdbWorkingDatabase());
    DbRef<TsFwConstraintGroup> g(p.group.id(), TsDb::kForWrite);
    if (c.isNull() || !g.isOpen())
        return;
    const DbRef<TsFwConstrainedGeometry> none{TsDbObjectId()};
    g->addConstraintNode(DbRef<TsFwGeomConstraint>(c), DbRef<TsFwConstrainedGeometry>(point),
                         DbRef<TsFwConstrainedGeometry>(curve), &none, false);
}

// The bound point at a vertex of the record's edge: a silhouette point for a
// silhouette record (seen in the pick's view), else a corner.
TsDbObjectId boundPoint(FwEdgeProjection& p, const FwModelEdgeRep& record, VERTEX* vertex)
{
    TsFwDepId* id = nullptr;
    if (record.isSilhouette())
        id = new TsFwSilhouettePointId(activeBodyId(), record.viewTransf(), record.face(), record.edge(),
                                       record.elist(), vertex->geometry()->coords());
    else
        id = new TsFwCornerId(activeBodyId(), vertex);
    // Both kinds of id end in the same point record and point node, so later steps need not know
    // whether the vertex came from a silhouette.
    return makeBound<TsFwVirtualPointDepId, TsFwVirtualPoint, TsFwConstrainedPoint>(p, id);
}

} // namespace FwEdgeProjectionDetail

using namespace FwEdgeProjectionDetail;

// The curve's kind chooses the persistent id and the matching record and node types. Silhouettes
// get a silhouette curve id for each of the three kinds; other edges get a straight, ellipse or
// spline reference.
void addEdgeGeometryToGroup(FwEdgeProjection& p, const FwModelEdgeRepPtrArray& picked)
{
    // The sketch's Z axis in model space, brought to unit length so that its product with a kernel
    // unit normal is a plain cosine, comparable with resnor.
    TsGeVector3d sketchNormal(0.0, 0.0, 1.0);
    sketchNormal.transformBy(p.L);
    sketchNormal.normalize();
    const transf sketchToModel = kernelTransf(p.L);
    for (FwModelEdgeRep* record : picked) {
        EDGE* edge = record != nullptr ? record->edge() : nullptr;
        const CURVE* geometry = edge != nullptr ? edge->geometry() : nullptr;
        // A null record, edge or curve is carried as kind 0 instead of being tested apart; the
        // message below then names the curve "none".
        const int kind = geometry != nullptr ? geometry->equation().type() : 0;
        TsDbObjectId node;
        // Shared by straight edges and by ellipses seen edge-on, as both become sketch lines. It
        // allocates a new id on each call, which makeBound then owns.
        const auto lineId = [&]() -> TsFwDepId* {
            if (record->isSilhouette())
                return new TsFwSilhouetteCurveId(activeBodyId(), sketchToModel, record->face(), edge, record->elist());
            return new TsFwStraightRefId(activeBodyId(), edge, sketchToModel);
        };
        if (kind == straight_type) {
            TsGeVector3d d;
            const unit_vector& u = static_cast<const straight&>(geometry->equation()).direction;
            d.set(u.x(), u.y(), u.z());
            d.transformBy(p.W);
            // d is the edge direction in sketch axes, so only x and y show in the plane. A
            // direction of (0, 0, 1) is skipped, while (0.6, 0, 0.8) still projects to a line
            // along X.
            if (std::fabs(d.x) < resnor && std::fabs(d.y) < resnor)
                continue; // along the sketch normal: it projects to a point
            node = makeBound<TsFwVirtualLineDepId, TsFwVirtualLine, TsFwConstrainedLine>(p, lineId());
        } else if (kind == ellipse_type) {
            const unit_vector& n = static_cast<const ellipse&>(geometry->equation()).normal;
            // Cosine of the angle between the ellipse's plane and the sketch plane, sign dropped.
            // At 1 the planes are parallel and the ellipse keeps its shape; at 0 it is seen
            // edge-on and flattens to a line. The silhouette case is decided first, whatever this
            // value is.
            const double across = std::fabs(n.x() * sketchNormal.x + n.y() * sketchNormal.y + n.z() * sketchNormal.z);
            if (record->isSilhouette())
                node = makeBound<TsFwVirtualEllipseDepId, TsFwVirtualEllipse, TsFwConstrainedEllipse>(
                    p, new TsFwSilhouetteCurveId(activeBodyId(), sketchToModel, record->face(), edge, record->elist()));
            else if (across < resnor)
                node = makeBound<TsFwVirtualLineDepId, TsFwVirtualLine, TsFwConstrainedLine>(p, lineId());
            else
                node = makeBound<TsFwVirtualEllipseDepId, TsFwVirtualEllipse, TsFwConstrainedEllipse>(
                    p, new TsFwEllipseRefId(activeBodyId(), edge));
        } else if (kind == intcurve_type) {
            // The cast gives the two branches a common pointer type, which the conditional
            // operator needs for two different id classes.
            TsFwDepId* id = record->isSilhouette()
                                ? static_cast<TsFwDepId*>(new TsFwSilhouetteCurveId(activeBodyId(), sketchToModel,
                                                                                   record->face(), edge, record->elist()))
                                : new TsFwSplineId(activeBodyId(), edge);
            node = makeBound<TsFwVirtualSplineDepId, TsFwVirtualSpline, TsFwConstrainedSpline>(p, id);
        } else {
            // No curve a sketch can follow: told, never dereferenced.
            tsutPrintf("\nEdge of unsupported curve type skipped: %s",
                       geometry != nullptr ? geometry->equation().type_name() : "none");
            continue;
        }
        if (node.isNull())
            continue;
        // edges, records and edgeNodes are read by a shared index later, so they grow together,
        // and only once the node exists. Every skip above leaves all of them untouched.
        p.entities->add(edge);
        p.edges.push_back(edge);
        p.records.push_back(record);
        p.edgeNodes.append(DbRef<TsFwConstrainedGeometry>(node));
        p.geometry->append(DbRef<TsFwConstrainedGeometry>(node));
    }
}

void joinProjectedEdges(FwEdgeProjection& p, const TsFwConstrainedPointArray& freeEnds)
{
    const int n = static_cast<int>(p.edges.size());
    std::set<std::pair<int, int>> handled;
    // Ordered pairs are walked because only the ends of edge i are tested against edge j. If an
    // end of edge 1 touches the middle of edge 0, pass (0, 1) may find nothing and pass (1, 0)
    // finds the corner.
    for (int i = 0; i < n; ++i) {
        EDGE* a = p.edges[i];
        // An edge without vertices has no end to offer as a corner, but it can still be edge j and
        // receive another edge's end.
        if (a->start() == nullptr || a->end() == nullptr)
            continue;
        const TsGePoint3d S = inSketch(p.W, a->start_pos());
        const TsGePoint3d E = inSketch(p.W, a->end_pos());
        for (int j = 0; j < n; ++j) {
            if (j == i)
                continue;
            EDGE* b = p.edges[j];
            const std::pair<int, int> pair(std::min(i, j), std::max(i, j));
            if (handled.count(pair) != 0) {
                // Two open edges that share both ends close a loop of their
                // own: the pair's second pass gives it its second corner.
                const bool bothOpen = a->start() != a->end() && b->start() != b->end();
                const auto onB = [b](const VERTEX* v) { return v == b->start() || v == b->end(); };
                if (!(n == 2 && bothOpen && onB(a->start()) && onB(a->end()) && freeEnds.empty()))
                    continue;
            }
            VERTEX* corner = nullptr;
            if (isPointOnProjectedEdge(b, S, p.L, resabs))
                corner = a->start();
            else if (isPointOnProjectedEdge(b, E, p.L, resabs))
                corner = a->end();
            else
                continue;
            // Marked only after a meeting is found, so a pair that fails in one order is still
            // tried in the other. It is marked before the point is made, so a refused point does
            // not bring the pair back.
            handled.insert(pair);
            // The corner is a vertex of edge i, so it is record i that decides between a
            // silhouette point and a corner id.
            const TsDbObjectId point = boundPoint(p, *p.records[i], corner);
            if (point.isNull())
                continue;
            tieToCurve(p, point, p.edgeNodes[i].id());
            tieToCurve(p, point, p.edgeNodes[j].id());
            p.geometry->append(DbRef<TsFwConstrainedGeometry>(point));
            p.entities->add(corner);
        }
    }
}

void addVertexPointOnCurve(FwEdgeProjection& p, const FwModelEdgeRep& record,
                           const DbRef<TsFwConstrainedGeometry>& edgeNode, VERTEX* vertex)
{
    // A null vertex or a refused point leaves the output lists as they were. Unlike a joined
    // corner, the point gets one tie here, to the given edge node.
    if (vertex == nullptr)
        return;
    const TsDbObjectId point = boundPoint(p, record, vertex);
    if (point.isNull())
        return;
    tieToCurve(p, point, edgeNode.id());
    p.geometry->append(DbRef<TsFwConstrainedGeometry>(point));
    p.entities->add(vertex);
}
