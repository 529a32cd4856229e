// The sketch's side of handing its geometry to a replacing group, circles and
// ellipses taken from picked model edges with their centre points, and the
// class plumbing (profile status, field copy, reference scan).
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/SketchModelSpline.h"

#include "sketch/TsFwConstrainedLine.h"
#include "sketch/TsFwConstrainedSpline.h"
#include "sketch/TsFwVirtualSplineDepId.h"
#include "sketch/TsFwConstraintMgr.h"
#include "sketch/TsFwVirtualDepId.h"

#include "depid/TsFwCircleRefId.h"
#include "depid/TsFwCornerId.h"
#include "depid/TsFwHVRefId.h"
#include "depid/TsFwRayRefId.h"
#include "depid/TsFwStraightRefId.h"
#include "depid/TsFwSilhouettePointId.h"
#include "depid/TsFwDepRefId.h"
#include "depid/TsFwEllipseRefId.h"
#include "depid/TsFwSilhouetteCurveId.h"
#include "depid/TsFwSplineId.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "part/TsFwPart.h"

#include <gkr/entity_list.h>
#include <gkr/geometry.h>
#include <gkr/tolerances.h>
#include <gkr/topology.h>
#include <gkr/transf.h>

#include <tsdb/TsDbDatabase.h>

#include <cmath>

namespace {
// Turns edges and vertices picked on a part's model into constrained geometry of the sketch's
// group. The getters test the pick, then build a dependency id: a silhouette id for an outline
// seen in a view, otherwise one naming the edge or vertex. They hand it to bindModelCurve, which
// owns it from then on, reuses a node already bound to an equal id or stores id, record and node
// in that order, and then connects the id to the sketch. The group is held open in short scopes,
// so a read is closed before the same group is opened for write.
constexpr Fw::Status kWrongItemType = static_cast<Fw::Status>(5042);

// The kernel form of the sketch-to-world matrix.
transf kernelTransf(const TsGeMatrix3d& m)
{
    // Column 3 holds the origin and columns 0 and 1 the x and y axes in world space. The third
    // axis is not passed, so a mirrored third column leaves no trace in the result.
    return coordinate_transf(position(m.entry[0][3], m.entry[1][3], m.entry[2][3]),
                             unit_vector(m.entry[0][0], m.entry[1][0], m.entry[2][0]),
                             unit_vector(m.entry[0][1], m.entry[1][1], m.entry[2][1]));
}

// A circular cylinder whose axis runs along the sketch normal.
bool isCylinderAlong(const FACE* face, const TsGeVector3d& normal)
{
    // A null face or a face without a surface answers false, so callers can pass what they find
    // beside an edge without testing it first.
    const SURFACE* s = face != nullptr ? face->geometry() : nullptr;
    if (s == nullptr || s->equation().type() != cone_type)
        return false;
    // The kernel keeps cylinders as cones, so the type test above also lets tapered and elliptic
    // ones through; the two tests below turn them away.
    const auto& c = static_cast<const cone&>(s->equation());
    if (!c.circular() || !c.cylinder())
        return false;
    const vector& a = c.base.normal;
    const double dot = a.x() * normal.x + a.y() * normal.y + a.z() * normal.z;
    // The dot product of two unit vectors is the cosine of their angle, and fabs accepts an axis
    // pointing either way. With the normal (0,0,1), an axis (0,0,-1) gives 1 and passes, while one
    // tilted by 60 degrees gives 0.5 and fails. Near 1 the cosine changes with the square of the
    // angle, so the tilt let through is about the square root of twice resnor, not resnor itself.
    return std::fabs(dot) > 1.0 - resnor;
}

// The result points into the edge's own curve and must not be deleted or kept longer than the
// edge. Circles come back too, since the kernel stores them as ellipses with a radius ratio of 1.
const ellipse* ellipseOf(const EDGE* edge)
{
    const CURVE* c = edge != nullptr ? edge->geometry() : nullptr;
    return c != nullptr && c->equation().type() == ellipse_type ? &static_cast<const ellipse&>(c->equation()) : nullptr;
}
} // namespace

int TsFwConstrainedSketch::migrate(const DbRef<TsFwConstraintGroup>&, FwSketchLoopList&)
{
    // The sketch must already be open for write. Neither argument is read: the call clears
    // mAllEntitiesErased and reports 1 every time. backup() stands ahead of the assignment so that
    // it still sees the old value.
    assertWriteEnabled();
    backup();
    mAllEntitiesErased = 0;
    return 1;
}

Fw::Status TsFwConstrainedSketch::selectProfileWithStatus(const DbRef<TsFwConstraintGroup>& group, FwSketchLoopList& out)
{
    // selectProfile signals failure with 0. Any other value becomes eOk, and a failure carries no
    // more detail than eGenericError.
    return selectProfile(group, out) != 0 ? Fw::eOk : Fw::eGenericError;
}

Tsrn::ErrorStatus TsFwConstrainedSketch::copyFields(const TsFwConstrainedSketch& other)
{
    // This level adds no field of its own to the copy; mGroup in particular is left as it was.
    TsFwSketchFeat::copyFields(other);
    return Tsrn::eOk;
}

void TsFwConstrainedSketch::scanRefs(std::vector<TsDbObjectId>& refs) const
{
    // Null ids are left out, so the list gains only real references. It is appended to, not
    // cleared, which lets one vector gather the references of several objects.
    if (!sketchPlane().isNull())
        refs.push_back(sketchPlane());
    if (!mGroup.isNull())
        refs.push_back(mGroup.id());
}

namespace {
// Finds or makes the node of kind Node on a record of kind Record bound to id
// (which is deleted unsaved when the group already has such a node).
template <class Record, class Base, class Node>
Fw::Status bindModelCurve(TsFwConstrainedSketch& sketch, TsFwDepId* id, DbRef<TsFwConstrainedGeometry>& out,
                          bool connect = true)
{
    // Ownership of id passes to this function. It is deleted on each way out before addToDatabase
    // succeeds; after that the database owns it and it may only be closed.
    const DbRef<TsFwConstraintGroup>& groupRef = sketch.refConstraintGroup();
    TsDbDatabase* db = sketch.database();
    TsGeMatrix3d sketchToWorld;
    {
        DbRef<TsFwConstraintGroup> g(groupRef.id(), TsDb::kForRead);
        if (!g.isOpen() || db == nullptr) {
            delete id;
            return Fw::eGenericError;
        }
        // The matrix is copied out because it is needed further down, after this read of the group
        // has been closed.
        sketchToWorld = g->matLocalToWorldTrans();
        TsFwConstrainedGeometryTsMeDbRefArray nodes;
        g->getGeometryNodes(nodes);
        for (int i = 0; i < nodes.length(); ++i) {
            DbRef<TsFwConstrainedGeometry> n(nodes[i].id(), TsDb::kForRead);
            // A node that does not open yields a null record id, so r stays closed, dep stays null
            // and the loop moves on without a separate test.
            DbRef<TsFwVirtualGeometry> r(n.isOpen() ? n->refTsFwVirtualGeometry().id() : TsDbObjectId(),
                                         TsDb::kForRead);
            const auto* dep = r.isOpen() ? TsFwDepRefId::cast(&r->getGeometryID()) : nullptr;
            // An equal id is not enough: the circle, ellipse and straight getters can each build a
            // TsFwSilhouetteCurveId for an edge, so the node must also be of the kind asked for.
            // Otherwise a request for a line could be answered with a circle node.
            if (dep != nullptr && Node::cast(n.get()) != nullptr && id->isEqual(DbRef<TsFwDepId>(dep->ref().id())) != 0) {
                delete id; // the same edge picked again
                // A reused node is returned without another connectDepNode call, whatever connect
                // says.
                out = DbRef<TsFwConstrainedGeometry>(nodes[i].id());
                return Fw::eOk;
            }
        }
    }
    // The id goes in first because the record refers to it by object id, just as the node below
    // refers to the record.
    if (id->addToDatabase(1, db, 1, nullptr) == nullptr) {
        delete id;
        return Fw::eGenericError;
    }
    const TsDbObjectId idId = id->objectId();
    // The id is computed while it is still open from being added, and before the record that
    // refers to it fills its cache.
    id->compute(TsFwComputeAsNormalContext());
    id->close();
    auto* record = new Record(TsFwDepRefId(DbRef<TsFwDepId>(idId)));
    TsDbObjectId recordId;
    if (db->addTsDbObject(recordId, record) != Tsrn::eOk) {
        delete record;
        return Fw::eGenericError;
    }
    // The inverse of sketch-to-world takes model geometry into sketch coordinates. With an
    // unrotated sketch whose origin lies at world (10,0,0), the world point (12,0,0) becomes
    // (2,0,0).
    record->initCache(sketchToWorld.inverse(), TsGeMatrix3d());
    record->close();
    auto* node = new Node(DbRef<Base>(recordId));
    TsDbObjectId nodeId;
    if (db->addTsDbObject(nodeId, node) != Tsrn::eOk) {
        delete node;
        return Fw::eGenericError;
    }
    node->close();
    {
        // The group is opened a second time, now for write; the read above ended with its scope.
        DbRef<TsFwConstraintGroup> g(groupRef.id(), TsDb::kForWrite);
        if (!g.isOpen())
            return Fw::eGenericError;
        g->addGeometryNode(DbRef<TsFwConstrainedGeometry>(nodeId));
    }
    // The node is handed out before the connection is tried, so a failed connect returns an error
    // together with a node that is already in the group. The spline, straight and ray getters look
    // at out for this case.
    out = DbRef<TsFwConstrainedGeometry>(nodeId);
    return connect ? sketch.connectDepNode(DbRef__TsFwDepNode(idId)) : Fw::eOk;
}

DbRef__TsFwBodyId bodyIdOf(const TsFwConstrainedSketch& sketch)
{
    // When the part cannot be opened the body id is made from a null object id; no error is raised
    // here.
    DbRef<TsFwPart> part(sketch.part().id(), TsDb::kForRead);
    return DbRef__TsFwBodyId(part.isOpen() ? part->bodyId().id() : TsDbObjectId());
}
} // namespace

Fw::Status TsFwConstrainedSketch::getCircleGeometry(const FwModelEdgeRep& edge, DbRef<TsFwConstrainedGeometry>& out)
{
    TsGeMatrix3d sketchToWorld;
    {
        DbRef<TsFwConstraintGroup> g(mGroup.id(), TsDb::kForRead);
        if (!g.isOpen())
            return Fw::eGenericError;
        sketchToWorld = g->matLocalToWorldTrans();
    }
    // The third column is the sketch's z axis in world space, the direction the cylinder test
    // compares with.
    const TsGeVector3d normal(sketchToWorld.entry[0][2], sketchToWorld.entry[1][2], sketchToWorld.entry[2][2]);
    const ellipse* e = ellipseOf(edge.edge());
    // The comparison is exact. An ellipse with a ratio of 0.999 is no circle here, and passes only
    // if a cylinder along the normal lies beside it. The tilt of a true circle against the sketch
    // plane is not tested.
    bool usable = e != nullptr && e->radius_ratio == 1.0;
    // An edge on a cylinder seen along its axis shows as a circle in the sketch, whatever its own
    // curve is. A slanted cut through a round hole leaves an elliptic edge, yet its view along the
    // hole is round. The faces on both sides of the edge are tried, and a missing partner is
    // simply skipped.
    if (!usable && edge.edge() != nullptr) {
        const COEDGE* first = edge.edge()->coedge();
        usable = first != nullptr && isCylinderAlong(first->loop() != nullptr ? first->loop()->face() : nullptr, normal);
        const COEDGE* partner = first != nullptr ? first->partner() : nullptr;
        usable = usable ||
                 (partner != nullptr && isCylinderAlong(partner->loop() != nullptr ? partner->loop()->face() : nullptr,
                                                        normal));
    }
    if (!usable)
        return kWrongItemType;
    TsFwDepId* id = nullptr;
    // An outline depends on the view, so its id takes the view transform, the face and the entity
    // list. The circle id takes the edge and the sketch placement instead.
    if (edge.isSilhouette())
        id = new TsFwSilhouetteCurveId(bodyIdOf(*this), edge.viewTransf(), edge.face(), edge.edge(), edge.elist());
    else
        id = new TsFwCircleRefId(bodyIdOf(*this), edge.edge(), kernelTransf(sketchToWorld));
    return bindModelCurve<TsFwVirtualCircleDepId, TsFwVirtualCircle, TsFwConstrainedCircle>(*this, id, out);
}

Fw::Status TsFwConstrainedSketch::getEllipseGeometry(const FwModelEdgeRep& edge, DbRef<TsFwConstrainedGeometry>& out)
{
    // Circles pass this test as well, because their curve type is also ellipse_type, and no radius
    // ratio is checked.
    if (ellipseOf(edge.edge()) == nullptr)
        return kWrongItemType;
    TsFwDepId* id = nullptr;
    if (edge.isSilhouette())
        id = new TsFwSilhouetteCurveId(bodyIdOf(*this), edge.viewTransf(), edge.face(), edge.edge(), edge.elist());
    else
        id = new TsFwEllipseRefId(bodyIdOf(*this), edge.edge());
    return bindModelCurve<TsFwVirtualEllipseDepId, TsFwVirtualEllipse, TsFwConstrainedEllipse>(*this, id, out);
}

Fw::Status getSplineGeometry(const FwModelEdgeRep& edge, const DbRef<TsFwConstrainedSketch>& sketchRef,
                             DbRef<TsFwConstrainedGeometry>* outPtr)
{
    // A caller that does not want the node may pass null; the scratch reference then takes it, so
    // the rest of the function can write to out without testing.
    DbRef<TsFwConstrainedGeometry> scratch;
    DbRef<TsFwConstrainedGeometry>& out = outPtr != nullptr ? *outPtr : scratch;
    // An outline moves with the view it was seen in: no curve of the model to follow.
    if (edge.edge() == nullptr || edge.isSilhouette())
        return Fw::eGenericError;
    DbRef<TsFwConstrainedSketch> sketch(sketchRef.id(), TsDb::kForWrite);
    if (!sketch.isOpen())
        return Fw::eGenericError;
    // Only an interpolated curve gets a TsFwSplineId. Other curve types, and an edge without a
    // curve, go to TsFwCurveId.
    const CURVE* c = edge.edge()->geometry();
    TsFwDepId* id = c != nullptr && c->equation().type() == intcurve_type
                        ? new TsFwSplineId(bodyIdOf(*sketch.get()), edge.edge())
                        : new TsFwCurveId(bodyIdOf(*sketch.get()), edge.edge());
    const Fw::Status st =
        bindModelCurve<TsFwVirtualSplineDepId, TsFwVirtualSpline, TsFwConstrainedSpline>(*sketch.get(), id, out);
    // An error with a node in out comes from a step after the node was made, the connection. It is
    // reported as eGenericError, whereas earlier failures keep their own status.
    return st == Fw::eOk || out.isNull() ? st : Fw::eGenericError;
}

namespace {
// A silhouette picked in a view stands for its point at the pick.
TsFwDepId* silhouettePoint(const TsFwConstrainedSketch& sketch, const FwModelEdgeRep& edge)
{
    return new TsFwSilhouettePointId(bodyIdOf(sketch), edge.viewTransf(), edge.face(), edge.edge(), edge.elist(),
                                     edge.pickPosition());
}
} // namespace

Fw::Status TsFwConstrainedSketch::getHVRefGeometry(const FwModelEdgeRep& edge, const VERTEX* vertex, int kind,
                                                   DbRef<TsFwConstrainedGeometry>& out)
{
    TsGeMatrix3d sketchToWorld;
    {
        DbRef<TsFwConstraintGroup> g(mGroup.id(), TsDb::kForRead);
        // The vertex is required even for a silhouette, although the id is then built from the
        // pick position.
        if (!g.isOpen() || vertex == nullptr)
            return Fw::eGenericError;
        sketchToWorld = g->matLocalToWorldTrans();
    }
    TsFwDepId* id = nullptr;
    if (edge.isSilhouette()) {
        id = silhouettePoint(*this, edge);
    } else {
        // A mirrored part names the vertex's counterpart in its model body.
        const VERTEX* at = vertex;
        {
            // If the part does not open, or toPhysical returns null, the picked vertex itself is
            // used. The part is closed again before bodyIdOf opens it below.
            DbRef<TsFwPart> part(this->part().id(), TsDb::kForRead);
            if (part.isOpen())
                if (ENTITY* physical = part->toPhysical(const_cast<VERTEX*>(vertex)))
                    at = static_cast<const VERTEX*>(physical);
        }
        // Only kind 1 means vertical; any other value is taken as horizontal and is not refused.
        id = new TsFwHVRefId(bodyIdOf(*this), at, kernelTransf(sketchToWorld),
                             kind == 1 ? TsFwHVRefId::kVertical : TsFwHVRefId::kHorizontal);
    }
    // The node made here is a point, not a line, for horizontal and vertical references alike.
    return bindModelCurve<TsFwVirtualPointDepId, TsFwVirtualPoint, TsFwConstrainedPoint>(*this, id, out);
}

Fw::Status TsFwConstrainedSketch::getCornerGeometry(const FwModelEdgeRep& edge, const VERTEX* vertex,
                                                    DbRef<TsFwConstrainedGeometry>& out)
{
    // The vertex is tested before the silhouette case, so an outline picked without a vertex is
    // refused too.
    if (vertex == nullptr)
        return Fw::eGenericError;
    TsFwDepId* id = edge.isSilhouette() ? silhouettePoint(*this, edge) : new TsFwCornerId(bodyIdOf(*this), vertex);
    return bindModelCurve<TsFwVirtualPointDepId, TsFwVirtualPoint, TsFwConstrainedPoint>(*this, id, out);
}

namespace {
// A plane standing edge-on to the sketch plane (its normal across the sketch normal).
bool isPlaneAcross(const FACE* face, const TsGeVector3d& normal)
{
    const SURFACE* s = face != nullptr ? face->geometry() : nullptr;
    if (s == nullptr || s->equation().type() != plane_type)
        return false;
    const vector& n = static_cast<const plane&>(s->equation()).normal;
    // Here a cosine near 0 is wanted. With the sketch normal (0,0,1), a wall with normal (1,0,0)
    // gives 0 and passes, while a plane parallel to the sketch gives 1 and fails.
    return std::fabs(n.x() * normal.x + n.y() * normal.y + n.z() * normal.z) < resnor;
}

const FACE* faceOf(const COEDGE* coedge)
{
    // Every link may be null, so the partner of an edge with a face on one side only can be passed
    // straight in.
    return coedge != nullptr && coedge->loop() != nullptr ? coedge->loop()->face() : nullptr;
}
} // namespace

Fw::Status TsFwConstrainedSketch::getStraightGeometry(const FwModelEdgeRep& edge, DbRef<TsFwConstrainedGeometry>& out,
                                                      int connect)
{
    TsGeMatrix3d sketchToWorld;
    {
        DbRef<TsFwConstraintGroup> g(mGroup.id(), TsDb::kForRead);
        if (!g.isOpen() || edge.edge() == nullptr)
            return Fw::eGenericError;
        sketchToWorld = g->matLocalToWorldTrans();
    }
    const TsGeVector3d normal(sketchToWorld.entry[0][2], sketchToWorld.entry[1][2], sketchToWorld.entry[2][2]);
    // A straight edge that does not run along the sketch normal, or an edge
    // with a plane beside it seen edge-on (its trace is the line).
    bool usable = false;
    const CURVE* c = edge.edge()->geometry();
    if (c != nullptr && c->equation().type() == straight_type) {
        const vector& d = static_cast<const straight&>(c->equation()).direction;
        // A line along the normal would shrink to a point in the sketch. With the normal (0,0,1),
        // a direction at 45 degrees gives about 0.707 and is usable, while (0,0,1) gives 1 and is
        // not.
        usable = std::fabs(d.x() * normal.x + d.y() * normal.y + d.z() * normal.z) < 1.0 - resnor;
    }
    const COEDGE* first = edge.edge()->coedge();
    // A curved edge can still pass here through a plane beside it. The test of first guards the
    // call to partner(); faceOf copes with a null result.
    usable = usable || isPlaneAcross(faceOf(first), normal) ||
             (first != nullptr && isPlaneAcross(faceOf(first->partner()), normal));
    if (!usable)
        return kWrongItemType;
    TsFwDepId* id = nullptr;
    if (edge.isSilhouette())
        id = new TsFwSilhouetteCurveId(bodyIdOf(*this), edge.viewTransf(), edge.face(), edge.edge(), edge.elist());
    else
        id = new TsFwStraightRefId(bodyIdOf(*this), edge.edge(), kernelTransf(sketchToWorld));
    // With connect 0 the node is made but its id is left unconnected; connectNewDepIDs can connect
    // it later from the list of nodes.
    const Fw::Status st =
        bindModelCurve<TsFwVirtualLineDepId, TsFwVirtualLine, TsFwConstrainedLine>(*this, id, out, connect != 0);
    return st == Fw::eOk || out.isNull() ? st : Fw::eGenericError;
}

Fw::Status TsFwConstrainedSketch::getRayGeometry(const FwModelEdgeRep& edge, const VERTEX* vertex,
                                                 DbRef<TsFwConstrainedGeometry>& out)
{
    TsGeMatrix3d sketchToWorld;
    {
        DbRef<TsFwConstraintGroup> g(mGroup.id(), TsDb::kForRead);
        if (!g.isOpen() || edge.edge() == nullptr || vertex == nullptr)
            return Fw::eGenericError;
        sketchToWorld = g->matLocalToWorldTrans();
    }
    // A straight silhouette is its own ray: the line record reads the
    // silhouette's line (a silhouette point would leave it unplaced).
    TsFwDepId* id = edge.isSilhouette()
                        ? static_cast<TsFwDepId*>(new TsFwSilhouetteCurveId(bodyIdOf(*this), edge.viewTransf(),
                                                                            edge.face(), edge.edge(), edge.elist()))
                        : new TsFwRayRefId(bodyIdOf(*this), edge.edge(), vertex, kernelTransf(sketchToWorld));
    // As with straight edges the result is a line node, but the connection is always made.
    const Fw::Status st = bindModelCurve<TsFwVirtualLineDepId, TsFwVirtualLine, TsFwConstrainedLine>(*this, id, out);
    return st == Fw::eOk || out.isNull() ? st : Fw::eGenericError;
}

DbRef<TsFwConstrainedGeometry> TsFwConstrainedSketch::getCenterForConstraint(const DbRef<TsFwConstrainedGeometry>& node,
                                                                             const FwModelEdgeRep& edge)
{
    // A node given by the caller wins, and the edge is looked at only when the node is null.
    DbRef<TsFwConstrainedGeometry> curve = node;
    if (curve.isNull()) {
        if (edge.edge() == nullptr)
            return {};
        // The circle must be tried first. getEllipseGeometry accepts circles too, so the reverse
        // order would bind a round edge as an ellipse.
        if (getCircleGeometry(edge, curve) != Fw::eOk && getEllipseGeometry(edge, curve) != Fw::eOk)
            return {};
    }
    DbRef<TsFwConstrainedPoint> centre;
    // The centre belongs to the sketch's own group. A failure at any step gives a null reference,
    // with no status to tell which step it was.
    if (!TsFwConstraintMgr::ensureCenterPoint(curve, mGroup, centre))
        return {};
    return DbRef<TsFwConstrainedGeometry>(centre.id());
}
