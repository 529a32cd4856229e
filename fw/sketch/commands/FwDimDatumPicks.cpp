/*
 * Makes lines and points in a sketch for work features and sketched work points, and puts two
 * picked items in the order a dimension needs. New geometry takes one path: sketchFrame finds the
 * group, matrix and drawing, addRecord stores the record that describes the shape, and addNode
 * wraps it in a node of the group. dependOn ties the sketch to the work feature; the makers for
 * datum lines and points call it before they add anything, so that a refused dependency leaves no
 * geometry behind. Model edges are passed on to the sketch itself.
 */
#include "sketch/commands/FwDimDatumPicks.h"

#include "app/msgfile/MessageFile.h"
#include "feature/FwFeatureIdMatch.h"
#include "feature/work/TsFwDatumAxis.h"
#include "feature/work/TsFwDatumPlane.h"
#include "feature/work/TsFwDatumPoint.h"
#include "profile/TsFwProfile2d.h"
#include "sketch/FwNewConstraint.h"
#include "sketch/TsFwConstrainedLine.h"
#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwImplicitConstr.h"
#include "sketch/TsFwVirtualDatumId.h"
#include "sketch/TsFwVirtualPoint.h"
#include "sketch/TsFwVirtualPointWorkPoint.h"
#include "sketch/TsFwWorkPointSketch.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsGiRecordingDraw.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <utility>

namespace {
// Given back by getFreeGeometry when a sketched work point does not stand before the profile that
// would take it in.
constexpr Fw::Status kBadOrder = static_cast<Fw::Status>(5039);
// Given back by getWorkPointFromSketch when the group does not open or holds no point of the kind
// it looks for.
constexpr Fw::Status kWrongItemType = static_cast<Fw::Status>(5042);

// The sketch's group, its sketch-to-part matrix and its drawing; false when
// the sketch or group does not open.
bool sketchFrame(const DbRef<TsFwConstrainedSketch>& sketch, DbRef<TsFwConstraintGroup>& group,
                 TsGeMatrix3d& localToWorld, TsDbDatabase*& db)
{
    DbRef<TsFwConstrainedSketch> s(sketch.id(), TsDb::kForRead);
    if (!s.isOpen())
        return false;
    db = s->database();
    // The caller's reference gets an id only and is not opened here; addNode later opens the group
    // itself, for write.
    group.setId(s->refConstraintGroup().id());
    DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForRead);
    if (!g.isOpen() || db == nullptr)
        return false;
    localToWorld = g->matLocalToWorldTrans();
    return true;
}

// The record (taken over) added to the drawing, its cache read in the
// sketch's coordinates; a null id when the drawing refuses it.
template <class R>
TsDbObjectId addRecord(TsDbDatabase* db, R* record, const TsGeMatrix3d& localToWorld)
{
    TsDbObjectId id;
    // Ownership turns on this result: a record the drawing refuses is still held here and must be
    // deleted, one it accepts belongs to the drawing and is only closed.
    if (db->addTsDbObject(id, record) != Tsrn::eOk) {
        delete record;
        return {};
    }
    // The matrix leads from the sketch to the part, so its inverse is what brings positions into
    // the sketch's coordinates.
    record->initCache(localToWorld.inverse(), TsGeMatrix3d());
    record->close();
    return id;
}

// A node (taken over) added to the drawing and to the group; null on refusal.
DbRef<TsFwConstrainedGeometry> addNode(TsDbDatabase* db, TsFwConstrainedGeometry* node,
                                       const DbRef<TsFwConstraintGroup>& group)
{
    // The node needs its id before the group can refer to it, so it goes into the drawing first.
    const TsDbObjectId id = FwSketch::addNewRecord(db, node);
    if (id.isNull())
        return {};
    DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForWrite);
    if (!g.isOpen() || g->addGeometryNode(DbRef<TsFwConstrainedGeometry>(id)) != Fw::eOk)
        return {};
    return DbRef<TsFwConstrainedGeometry>(id);
}

// The sketch made to depend on the node (once: a second item of the same work
// feature finds it an input already); 5000 when refused (a cycle).
Fw::Status dependOn(const DbRef<TsFwConstrainedSketch>& sketch, const TsDbObjectId& input)
{
    DbRef<TsFwConstrainedSketch> s(sketch.id(), TsDb::kForWrite);
    if (!s.isOpen())
        return Fw::eGenericError;
    if (s->hasPredecessor(input))
        return Fw::eOk;
    // A feature built on the sketch cannot be one of its inputs: the graph says
    // so (cyclic dependency) and the caller tells the user.
    const Fw::Status st = s->connectDepNode(DbRef__TsFwDepNode(input));
    // The cyclic status passes through unchanged, so that callers can tell it from other refusals,
    // which become eGenericError.
    return st == Fw::eOk || st == Fw::eCyclicDependency ? st : Fw::eGenericError;
}

// A fixed copy of the sketched work point's point in the sketch; null on failure.
DbRef<TsFwConstrainedGeometry> fixedWorkPoint(const TsFwWorkPtRefId& id, const TsGePoint3d& stored,
                                              const DbRef<TsFwConstrainedSketch>& sketch)
{
    DbRef<TsFwConstraintGroup> group;
    TsGeMatrix3d localToWorld;
    TsDbDatabase* db = nullptr;
    if (!sketchFrame(sketch, group, localToWorld, db))
        return {};
    // No dependency is made here. Both callers, getPointDatumGeometry and getFreeGeometry, call
    // dependOn for the same sketch themselves; without it the sketch would not follow the work
    // point.
    const TsDbObjectId record = addRecord(db, new TsFwVirtualPointWorkPointFixed(id, stored), localToWorld);
    if (record.isNull())
        return {};
    return addNode(db, new TsFwConstrainedPoint(DbRef<TsFwVirtualPoint>(record)), group);
}

// The id and stored position of the record behind a sketched work point's own point.
bool workPointRecord(const DbRef<TsFwConstrainedGeometry>& node, TsFwWorkPtRefId& id, TsGePoint3d& stored)
{
    DbRef<TsFwConstrainedGeometry> n(node.id(), TsDb::kForRead);
    // A node that does not open gives a null id, so the record does not open either and the result
    // is false. The outputs are written only on success.
    DbRef<TsFwVirtualGeometry> r(n.isOpen() ? n->refTsFwVirtualGeometry().id() : TsDbObjectId(), TsDb::kForRead);
    const auto* record = r.isOpen() ? TsFwVirtualPointWorkPoint::cast(r.get()) : nullptr;
    if (record == nullptr)
        return false;
    id = record->workPointId();
    stored = record->thePoint();
    return true;
}

// Leaves z out, so that points are compared as they lie in the plane of the sketch.
double distance2d(const TsGePoint3d& a, const TsGePoint3d& b) { return std::hypot(a.x - b.x, a.y - b.y); }
} // namespace

// The rule for the line is the sketch's own. What is added here is the opening for write, and
// eGenericError for a sketch that does not open or a null out.
Fw::Status getStraightGeometry(const FwModelEdgeRep& edge, const DbRef<TsFwConstrainedSketch>& sketch,
                               DbRef<TsFwConstrainedGeometry>* out, int connect)
{
    DbRef<TsFwConstrainedSketch> s(sketch.id(), TsDb::kForWrite);
    if (!s.isOpen() || out == nullptr)
        return Fw::eGenericError;
    return s->getStraightGeometry(edge, *out, connect);
}

// Works like getStraightGeometry, with the vertex handed on as well and no choice about the
// connection.
Fw::Status getRayGeometry(const FwModelEdgeRep& edge, const VERTEX* vertex, const DbRef<TsFwConstrainedSketch>& sketch,
                          DbRef<TsFwConstrainedGeometry>* out)
{
    DbRef<TsFwConstrainedSketch> s(sketch.id(), TsDb::kForWrite);
    if (!s.isOpen() || out == nullptr)
        return Fw::eGenericError;
    return s->getRayGeometry(edge, vertex, *out);
}

// Axis and plane share one path, because the record is built from the work feature alone. No
// coordinates are passed in; the position is worked out when addRecord fills the record's cache,
// which is why the sketch's matrix is needed.
Fw::Status getStraightDatumGeometry(const DbRef__TsFwFeature& workFeature, const DbRef<TsFwConstrainedSketch>& sketch,
                                    DbRef<TsFwConstrainedGeometry>* out, int connect)
{
    if (out == nullptr)
        return Fw::eGenericError;
    bool straight = false;
    {
        // The kind is settled before anything is made, so another work feature adds nothing to the
        // drawing.
        DbRef<TsDbObject> f(workFeature.id(), TsDb::kForRead);
        straight = f.isOpen() && (TsFwDatumAxis::cast(f.get()) != nullptr || TsFwDatumPlane::cast(f.get()) != nullptr);
    }
    if (straight) {
        DbRef<TsFwConstraintGroup> group;
        TsGeMatrix3d localToWorld;
        TsDbDatabase* db = nullptr;
        if (!sketchFrame(sketch, group, localToWorld, db))
            return Fw::eGenericError;
        // The dependency first: a refused one leaves no node behind.
        if (connect != 0)
            if (const Fw::Status st = dependOn(sketch, workFeature.id()); st != Fw::eOk)
                return st;
        const TsDbObjectId record = addRecord(db, new TsFwVirtualBoundedLineDatumId(workFeature), localToWorld);
        if (record.isNull())
            return Fw::eGenericError;
        *out = addNode(db, new TsFwConstrainedLine(DbRef<TsFwVirtualLine>(record)), group);
    }
    return out->isNull() ? Fw::eGenericError : Fw::eOk;
}

// The two kinds differ in how they are bound. A work point gets a record that refers to the
// feature, and depends on it only with connect; a sketched work point is found through its own
// group and copied with its id and stored position.
Fw::Status getPointDatumGeometry(const DbRef__TsFwFeature& workFeature, const DbRef<TsFwConstrainedSketch>& sketch,
                                 DbRef<TsFwConstrainedGeometry>* out, int connect)
{
    if (out == nullptr)
        return Fw::eGenericError;
    bool datumPoint = false, sketched = false;
    {
        DbRef<TsDbObject> f(workFeature.id(), TsDb::kForRead);
        datumPoint = f.isOpen() && TsFwDatumPoint::cast(f.get()) != nullptr;
        sketched = f.isOpen() && TsFwWorkPointSketch::cast(f.get()) != nullptr;
    }
    if (datumPoint) {
        DbRef<TsFwConstraintGroup> group;
        TsGeMatrix3d localToWorld;
        TsDbDatabase* db = nullptr;
        if (!sketchFrame(sketch, group, localToWorld, db))
            return Fw::eGenericError;
        if (connect != 0)
            if (const Fw::Status st = dependOn(sketch, workFeature.id()); st != Fw::eOk)
                return st;
        const TsDbObjectId record = addRecord(db, new TsFwVirtualPointDatumId(workFeature), localToWorld);
        if (record.isNull())
            return Fw::eGenericError;
        *out = addNode(db, new TsFwConstrainedPoint(DbRef<TsFwVirtualPoint>(record)), group);
    } else if (sketched) {
        // The point is searched for in the work point's own group, not in the target sketch, and
        // its record then supplies the id and position for the copy.
        DbRef<TsFwConstrainedGeometry> own;
        {
            DbRef<TsFwWorkPointSketch> w(workFeature.id(), TsDb::kForRead);
            if (!w.isOpen() || getWorkPointFromSketch(w->refConstraintGroup(), &own) != Fw::eOk)
                return Fw::eGenericError;
        }
        TsFwWorkPtRefId id;
        TsGePoint3d stored;
        if (!workPointRecord(own, id, stored))
            return Fw::eGenericError;
        // The copy is read from the work point: the sketch follows it whatever
        // the caller asked.
        if (const Fw::Status st = dependOn(sketch, workFeature.id()); st != Fw::eOk)
            return st;
        *out = fixedWorkPoint(id, stored, sketch);
    }
    return out->isNull() ? Fw::eGenericError : Fw::eOk;
}

// The points of the recorded primitives go into one list in drawing order, each moved by the
// matrix as a copy. A closed square recorded as five points comes back as four; an axis with two
// points keeps both, because the closing test needs more than two.
std::vector<TsGePoint3d> workFeatureDrawnPoints(const DbRef__TsFwFeature& workFeature, const TsGeMatrix3d& toWorld)
{
    std::vector<TsGePoint3d> out;
    DbRef<TsFwFeature> f(workFeature.id(), TsDb::kForRead);
    if (!f.isOpen() || (TsFwDatumAxis::cast(f.get()) == nullptr && TsFwDatumPlane::cast(f.get()) == nullptr))
        return out;
    // What the feature's display draws is what the user sees and picks.
    TsGiRecordingDraw draw;
    f->drawDisplay(&draw);
    for (const TsGiPrimitive& p : draw.primitives())
        for (TsGePoint3d q : p.points) {
            q.transformBy(toWorld);
            out.push_back(q);
        }
    // A square is drawn closed: its first corner once.
    if (out.size() > 2 && out.front().isEqualTo(out.back()))
        out.pop_back();
    return out;
}

// Settles first which end of the curve is meant, then goes through the curve's constraints for a
// point at that end. Nothing is created, and a null result tells the caller that it has to make
// the point.
DbRef<TsFwConstrainedGeometry> getPointOnCurve(const DbRef<TsFwConstrainedGeometry>& curve, const TsGePoint3d& p)
{
    TsGePoint3d end;
    TsFwGeomConstraintTsMeDbRefArray constraints;
    {
        DbRef<TsFwConstrainedGeometry> c(curve.id(), TsDb::kForRead);
        if (!c.isOpen())
            return {};
        DbRef<TsFwVirtualGeometry> r(c->refTsFwVirtualGeometry().id(), TsDb::kForRead);
        const auto* record = r.isOpen() ? TsFwVirtualCurve::cast(r.get()) : nullptr;
        if (record == nullptr)
            return {};
        const TsGePoint3d start = record->startPoint();
        end = record->endPoint();
        // With start (0,0), end (10,0) and p (2,0) the distances are 8 and 2, so the start is
        // taken. With p (5,0) both are 5 and the end stays.
        if (distance2d(end, p) > distance2d(start, p))
            end = start;
        c->getConnectedConstraints(constraints);
    }
    DbRef<TsFwConstrainedGeometry> found;
    for (int i = 0; i < constraints.length(); ++i) {
        DbRef<TsFwGeomConstraint> k(constraints[i].id(), TsDb::kForRead);
        // A point that merely lies at the end without a point-on-curve constraint is not found.
        if (!k.isOpen() || TsFwPointCurveConstr::cast(k.get()) == nullptr)
            continue;
        TsFwConstrainedGeometryTsMeDbRefArray joined;
        k->getConnectedGeometry(joined);
        for (int j = 0; j < joined.length(); ++j) {
            // The constraint lists the curve itself among its geometry; only the other members can
            // be the point.
            if (joined[j].id() == curve.id())
                continue;
            DbRef<TsFwConstrainedGeometry> g(joined[j].id(), TsDb::kForRead);
            const auto* point = g.isOpen() ? TsFwConstrainedPoint::cast(g.get()) : nullptr;
            // The position is compared within 1e-6 in x and y. The loops run on after a match, so
            // of several points at this end the last one met is returned.
            if (point != nullptr && distance2d(point->thePoint(), end) <= 1e-6)
                found.setId(joined[j].id());
        }
    }
    return found;
}

// Work points are handed to getPointDatumGeometry. For an axis or plane a new line is made, a
// point already held at its nearer end is looked for, and failing that both end points are made
// and the nearer one is returned.
Fw::Status getDimensionPointFromDatum(const TsGePoint3d& p, const DbRef__TsFwFeature& workFeature,
                                      const DbRef<TsFwConstrainedSketch>& sketch, DbRef<TsFwConstrainedGeometry>* out,
                                      int connect)
{
    if (out == nullptr)
        return Fw::eGenericError;
    {
        DbRef<TsDbObject> f(workFeature.id(), TsDb::kForRead);
        const bool point =
            f.isOpen() && (TsFwDatumPoint::cast(f.get()) != nullptr || TsFwWorkPointSketch::cast(f.get()) != nullptr);
        // Released early because getPointDatumGeometry opens the feature again and may connect the
        // sketch to it.
        f.release();
        if (point)
            return getPointDatumGeometry(workFeature, sketch, out, connect);
    }
    // Starts as null, so a work feature that is neither axis nor plane comes back as eGenericError
    // and not as a line.
    DbRef<TsFwConstrainedGeometry> line;
    const Fw::Status made = getStraightDatumGeometry(workFeature, sketch, &line, connect);
    if (made != Fw::eOk)
        return made;
    DbRef<TsFwConstrainedGeometry> result = getPointOnCurve(line, p);
    if (result.isNull()) {
        // The line's two ends as points held on it.
        DbRef<TsFwConstraintGroup> group;
        TsGeMatrix3d localToWorld;
        TsDbDatabase* db = nullptr;
        DbRef<TsFwConstrainedGeometry> n(line.id(), TsDb::kForRead);
        // The end points refer to the line's record, not to its node, so only the record's id is
        // kept and the node is released before new records are added.
        const TsDbObjectId lineRecord = n.isOpen() ? n->refTsFwVirtualGeometry().id() : TsDbObjectId();
        n.release();
        if (lineRecord.isNull() || !sketchFrame(sketch, group, localToWorld, db))
            return Fw::eGenericError;
        // The ends lie on the line by what they are: a constraint holding them
        // there would tie fixed geometry to fixed geometry, which the solver
        // counts as over-constraining the sketch.
        double best = 0;
        // Both ends stay in the sketch, whichever is returned. The start comes first, so distances
        // 3 and 3 give the end, while 2 and 3 give the start.
        for (const TsFwImplicitPointType kind : {kStartPoint, kEndPoint}) {
            const TsDbObjectId record =
                addRecord(db, new TsFwVirtualImplicitPoint(DbRef<TsFwVirtualCurve>(lineRecord), kind), localToWorld);
            if (record.isNull())
                return Fw::eGenericError;
            const DbRef<TsFwConstrainedGeometry> end =
                addNode(db, new TsFwConstrainedPoint(DbRef<TsFwVirtualPoint>(record)), group);
            DbRef<TsFwConstrainedGeometry> e(end.id(), TsDb::kForRead);
            const auto* point = e.isOpen() ? TsFwConstrainedPoint::cast(e.get()) : nullptr;
            // A node that addNode could not make is null, does not open and ends here too.
            if (point == nullptr)
                return Fw::eGenericError;
            // The end nearer p; the end on a tie.
            const double d = distance2d(point->thePoint(), p);
            if (result.isNull() || d <= best) {
                result = end;
                best = d;
            }
        }
    }
    *out = result;
    return out->isNull() ? Fw::eGenericError : Fw::eOk;
}

// The result is cleared before the search, so that on failure the caller is not left with a point
// from an earlier call.
Fw::Status getWorkPointFromSketch(const DbRef<TsFwConstraintGroup>& group, DbRef<TsFwConstrainedGeometry>* out)
{
    if (out == nullptr)
        return Fw::eGenericError;
    *out = DbRef<TsFwConstrainedGeometry>();
    TsFwConstrainedGeometryTsMeDbRefArray nodes;
    {
        DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForRead);
        if (!g.isOpen())
            return kWrongItemType;
        g->getGeometryNodes(nodes);
    }
    for (int i = 0; i < nodes.length(); ++i) {
        DbRef<TsFwConstrainedGeometry> n(nodes[i].id(), TsDb::kForRead);
        if (!n.isOpen() || TsFwConstrainedPoint::cast(n.get()) == nullptr)
            continue;
        DbRef<TsFwVirtualGeometry> r(n->refTsFwVirtualGeometry().id(), TsDb::kForRead);
        // The free record class marks the point looked for; other points of the group are passed
        // over. The first match in the group's order is returned.
        if (r.isOpen() && TsFwVirtualPointWorkPointFree::cast(r.get()) != nullptr) {
            out->setId(nodes[i].id());
            return Fw::eOk;
        }
    }
    return kWrongItemType;
}

// Works in two stages. The items are first exchanged where needed, so that item 1 carries the
// sketch and a sketched work point to be copied is item 2. Then the point of item 2 is copied into
// the sketch of item 1 and the dependency is made. The references are the caller's own variables,
// so an exchange is visible to the caller, and the order of the picks may differ afterwards.
Fw::Status getFreeGeometry(TsFwPickList& picks1, DbRef<TsFwProfile2d>& profile1, DbRef<TsFwWorkPointSketch>& workPoint1,
                           DbRef<TsFwConstrainedGeometry>& geometry1, int& kind1, TsFwPickList& picks2,
                           DbRef<TsFwProfile2d>& profile2, DbRef<TsFwWorkPointSketch>& workPoint2,
                           DbRef<TsFwConstrainedGeometry>& geometry2, int& kind2)
{
    // The five values describe one picked item and must move together; exchanging only some would
    // pair a geometry with the wrong picks or kind.
    const auto exchange = [&] {
        std::swap(picks1, picks2);
        std::swap(profile1, profile2);
        std::swap(workPoint1, workPoint2);
        std::swap(geometry1, geometry2);
        std::swap(kind1, kind2);
    };
    const auto earlier = [](const TsDbObjectId& a, const TsDbObjectId& b) {
        return isEarlierInOwner(DbRef__TsFwFeature(a), DbRef__TsFwFeature(b)) != 0;
    };
    const char* kLater = "\nYou cannot dimension a profile/path to a work point created after it.";
    // Without a sketched work point there is nothing to copy and no order of creation to check;
    // only the profile has to come first.
    if (workPoint1.isNull() && workPoint2.isNull()) {
        if (profile1.isNull())
            exchange();
        return Fw::eOk;
    }
    if (!profile1.isNull()) {
        // The other item is a sketched work point: it must stand before the profile.
        if (!earlier(workPoint2.id(), profile1.id())) {
            // Message 75 is for the work point picked second, 76 below for the work point picked
            // first.
            tsutPrintf("%s", messageOrDefault(kLater, 130, 75));
            return kBadOrder;
        }
    } else if (!profile2.isNull()) {
        // Checked before the exchange, while the work point is still item 1, so a refusal leaves
        // the caller's items in the order they were picked.
        if (!earlier(workPoint1.id(), profile2.id())) {
            tsutPrintf("%s", messageOrDefault(kLater, 130, 76));
            return kBadOrder;
        }
        exchange();
    } else if (workPoint1.isNull() || workPoint2.isNull()) {
        // One sketched work point and no profile (a model item): the work
        // point's own sketch takes the dimension.
        if (workPoint1.isNull())
            exchange();
    } else if (!earlier(workPoint2.id(), workPoint1.id())) {
        // With two sketched work points the later one has to carry the sketch, since it can depend
        // only on what stands before it. If item 1 was made first and item 2 after it, they change
        // places and the earlier one is copied into the later one's sketch.
        exchange();
    }
    // The single work point is item 1 by now and the other item is no sketched work point, so no
    // copy is needed.
    if (workPoint2.isNull())
        return Fw::eOk;
    TsFwWorkPtRefId id;
    TsGePoint3d stored;
    if (!workPointRecord(geometry2, id, stored))
        return Fw::eGenericError;
    // The sketch of item 1: the profile if there is one, otherwise the later work point's own
    // sketch.
    const DbRef<TsFwConstrainedSketch> target(!profile1.isNull() ? profile1.id() : workPoint1.id());
    const DbRef<TsFwConstrainedGeometry> copy = fixedWorkPoint(id, stored, target);
    if (copy.isNull())
        return Fw::eGenericError;
    // Only the geometry is replaced; the picks, the kind and the work point of item 2 still
    // describe what the user picked.
    geometry2 = copy;
    // The id of the original work point is the input, not the copy, so that a change to that work
    // point reaches the sketch.
    return dependOn(target, workPoint2.id());
}
