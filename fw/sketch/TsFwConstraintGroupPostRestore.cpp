// Bringing a group read from an older drawing to the current form: host
// entities of dimensions and geometry repaired, polyline segments given
// containers and then replaced by lines and arcs, the datum point fixed. Each
// stage runs only for the drawing versions that still need it; what fails is
// left as it was.
#include "sketch/TsFwConstraintGroup.h"

#include "app/TsFwAppl.h"
#include "app/TsFwEditorReactor.h"
#include "app/TsFwVersion.h"
#include "feature/TsFwFeature.h"
#include "part/TsFwPart.h"
#include "sketch/SketchSolve.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwExplicitConstr.h"
#include "sketch/TsFwVirtualContainer.h"
#include "sketch/TsFwVirtualPlineTsrn.h"
#include "sketch/TsFwVirtualTsrn.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDb2dPolyline.h>
#include <tsdb/entities/TsDbPolyline.h>
#include <tsme/DbUtil.h>
#include <tsme/TsMeDbAccess.h>
#include <tsrn/TsUtil.h>

#include <vector>

namespace {

const TsFwVersion kContainersFrom(1, 2, 0, 15);
const TsFwVersion kPolylinesRemadeUntil(2, 0, 0, 14);
const TsFwVersion kSegmentsReplacedFrom(3, 0, 0, 0);
const TsFwVersion kDatumPointFixedFrom(4, 0, 0, 0);
// The status by which dimEntity and sketchEntity are told apart here: with it the repair makes a
// new entity, while other failures leave the item as it is.
constexpr Fw::Status kNoHostEntity = static_cast<Fw::Status>(5034);

// The entity has to be owned directly by model space; one that sits in another block counts as not
// visible, as does a null pointer.
bool visibleInModelSpace(const TsDbEntity* e, const TsDbObjectId& modelSpace)
{
    return e != nullptr && e->ownerId() == modelSpace && e->visibility() == TsDb::kVisible;
}

// The class is looked up by name at run time, so its header is not needed here. A class that is
// not registered gives false.
bool isOfClass(const TsDbObject* obj, const char* className)
{
    const TsRxClass* cls = tsrxClassByName(className);
    return obj != nullptr && cls != nullptr && obj->isA()->isDerivedFrom(cls);
}

using SketchFacts = TsFwConstraintGroup::SketchFacts;

// Reads what the stages need from the sketch in one go, so that they work from plain values. A
// null sketch, or a part that does not open, leaves the matching fields at their defaults.
SketchFacts factsOf(TsFwConstrainedSketch* sketch)
{
    SketchFacts f;
    if (sketch == nullptr)
        return f;
    f.consumed = sketch->isConsumed();
    f.part = sketch->partId();
    f.profile = isOfClass(sketch, "TsFwProfile2d");
    DbRef<TsFwPart> part(f.part, TsDb::kForRead);
    if (part.isOpen())
        f.partOwner = part->ownerId();
    return f;
}

// Compares the part with the active one of this database's application object. A null part is
// refused first, or it would match when no part is active.
bool isActivePart(TsDbDatabase* db, const TsDbObjectId& part)
{
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
    if (part.isNull() || appl.open(TsDb::kForRead) != Tsrn::eOk)
        return false;
    return appl->activePart().id() == part;
}

// A lightweight polyline of one segment standing in for a polyline that is
// gone: the segment's stored ends, a half circle's bulge for an arc.
TsDbObjectId remakeSegmentPolyline(TsDbDatabase* db, const TsGePoint3d& start, const TsGePoint3d& end, bool arc, bool visible)
{
    auto* pl = new TsDbPolyline;
    pl->setNormal(TsGeVector3d(0, 0, 1));
    pl->setElevation(0.0);
    pl->setClosed(false);
    pl->setConstantWidth(-1.0);
    // Only x and y are taken over; the polyline lies at elevation 0 with its normal along z.
    const TsGePoint2d points[2] = {TsGePoint2d(start.x, start.y), TsGePoint2d(end.x, end.y)};
    // A bulge is the tangent of a quarter of the arc's angle: 180 degrees gives tan 45 = 1. It
    // belongs to the segment that starts at its vertex, so the last vertex of this open polyline
    // has 0.
    const double bulges[2] = {arc ? 1.0 : 0.0, 0.0};
    for (unsigned int i = 0; i < 2; ++i) {
        pl->addVertexAt(i, points[i], 0.0, -1.0, -1.0);
        pl->setBulgeAt(i, bulges[i]);
    }
    TsDbObjectId id;
    // The polyline belongs to this function until the database has taken it: on failure it is
    // deleted, on success it is closed and reached through its id.
    if (DbUtil::addMspaceEntity(db, pl, id) != Tsrn::eOk) {
        delete pl;
        return TsDbObjectId();
    }
    const auto visibility = visible ? TsDb::kVisible : TsDb::kInvisible;
    if (!arc)
        pl->setVisibility(visibility, true);
    pl->close();
    DbUtil::makeEntTempGraphic(id);
    if (arc) {
        // The pointer was closed above, so the arc's visibility has to go through a fresh open by
        // id; a line had its own set before the close.
        DbRef<TsDbEntity> e(id, TsDb::kForWrite);
        if (e.isOpen())
            e->setVisibility(visibility, true);
    }
    return id;
}

// Ties a segment to a container and two of its vertices. If a container exists for the header, the
// segment's real vertices are translated into virtual ones; otherwise a one-segment polyline is
// made and a container built on it.
template <class Segment>
void bindSegment(TsFwConstraintGroup& group, Segment* segment, const TsDbObjectId& header, bool arc,
                 const SketchFacts& facts, const TsDbObjectId& modelSpace)
{
    DbRef<TsFwVirtualContainer> container = group.containerFromHeader(DbRef<TsDbObject>(header));
    std::vector<TsDbObjectId> vertices;
    if (!container.isNull()) {
        TsDbObjectId start, end;
        segment->getVertexId(start, end);
        DbRef<TsFwVirtualContainer> c(container.id(), TsDb::kForRead);
        if (c.isOpen())
            vertices = {c->virtualVertexFromRealVertex(start), c->virtualVertexFromRealVertex(end)};
    } else {
        const bool visible = !facts.consumed && facts.partOwner == modelSpace;
        const TsDbObjectId pline = remakeSegmentPolyline(group.database(), segment->startPoint(), segment->endPoint(), arc, visible);
        const TsDbObjectId made = pline.isNull() ? TsDbObjectId() : TsFwVirtualContainer::make(pline);
        // Without a polyline or container the segment is left with the binding it had.
        if (made.isNull())
            return;
        group.addContainer(DbRef<TsMeObject>(made));
        container = DbRef<TsFwVirtualContainer>(made);
        DbRef<TsFwVirtualContainer> c(made, TsDb::kForRead);
        if (c.isOpen())
            c->virtualVertices(vertices);
    }
    if (vertices.size() >= 2)
        segment->setPlineVertex(container.id(), vertices[0], vertices[1]);
}

} // namespace

// Compares heavy headers only, so a container known by its light polyline alone is not found here.
DbRef<TsFwVirtualContainer> TsFwConstraintGroup::containerFromHeader(const DbRef<TsDbObject>& header) const
{
    // A null header must be turned away first, or it would match a container that has no heavy
    // header.
    if (header.isNull())
        return DbRef<TsFwVirtualContainer>();
    for (int i = 0; i < mContainers.length(); ++i) {
        DbRef<TsFwVirtualContainer> c(mContainers[i].id(), TsDb::kForRead);
        if (c.isOpen() && c->heavyHeader() == header.id())
            return DbRef<TsFwVirtualContainer>(mContainers[i].id());
    }
    return DbRef<TsFwVirtualContainer>();
}

// Goes through the nodes by kind: explicit constraints have their dimensions mended, polyline
// segments are bound to containers, and other geometry is captured, erased or created. The
// containers' polylines come last, once the segments have added theirs.
void TsFwConstraintGroup::repairOlderHostEntities(const SketchFacts& facts, const TsDbObjectId& modelSpace)
{
    const bool inInsert = TsFwEditorReactor::dcInProgress() != 0 &&
                          (TsFwEditorReactor::dcContext() == TsDb::kDcInsert ||
                           TsFwEditorReactor::dcContext() == TsDb::kDcInsertCopy);
    // A copy of the node list, so the loop does not depend on the live one while repairs are under
    // way.
    const auto nodes = getGraphNodes();
    for (int i = 0; i < nodes.length(); ++i) {
        const TsDbObjectId id = nodes[i].id();
        if (DbRef<TsFwExplicitConstr> d(id, TsDb::kForWrite); d.isOpen()) {
            DbRef<TsDbDimension> e;
            const Fw::Status found = d->dimEntity(e);
            // A missing entity can be made good below; with any other error the constraint is
            // skipped untouched.
            if (found != Fw::eOk && found != kNoHostEntity)
                continue;
            DbRef<TsFwPart> part;
            DbRef<TsFwParam> param;
            if (!e.isNull()) {
                const bool visible = visibleInModelSpace(e.get(), modelSpace);
                // Visibility is read first and the entity then released, since dimCapture and
                // dimErase deal with that same entity.
                e.release();
                const Fw::Status r = visible ? d->dimCapture() : d->dimErase();
                // Part and parameter are needed only if that step failed or the drawing is being
                // inserted. An insert sets them directly; otherwise the constraint is recovered
                // with them.
                if ((r != Fw::eOk || inInsert) && findDimensionPartAndParam(d.get(), part, param))
                    inInsert ? d->setPartParam(part, param) : d->recoverWithPartParam(part, param);
            } else if (findDimensionPartAndParam(d.get(), part, param)) {
                // The link to part and parameter is restored before the dimension is created. A
                // consumed sketch gets the link but no dimension.
                d->recoverWithPartParam(part, param);
                if (!facts.consumed)
                    d->dimCreate(facts.partOwner);
            }
            continue;
        }
        DbRef<TsFwConstrainedGeometry> g(id, TsDb::kForRead);
        if (!g.isOpen())
            continue;
        DbRef<TsFwVirtualGeometry> v(g->refTsFwVirtualGeometry().id(), TsDb::kForWrite);
        g.release();
        if (!v.isOpen())
            continue;
        std::vector<TsDbObjectId> set;
        auto* line = TsFwVirtualLinePlineTsrn::cast(v.get());
        auto* arc = TsFwVirtualArcPlineTsrn::cast(v.get());
        if (line != nullptr)
            line->getContainer(set);
        else if (arc != nullptr)
            arc->getContainer(set);
        // A non-empty list marks a polyline segment, and its first id is used as the header. Such
        // a segment is finished in this branch and has no sketch entity of its own to repair.
        if (!set.empty()) {
            const TsDbObjectId header = set.front();
            if (containerFromHeader(DbRef<TsDbObject>(header)).isNull() && !header.isNull() &&
                DbRef<TsDb2dPolyline>(header, TsDb::kForRead).isOpen()) {
                const TsDbObjectId made = TsFwVirtualContainer::make(header);
                if (!made.isNull())
                    addContainer(DbRef<TsMeObject>(made));
            }
            if (line != nullptr)
                bindSegment(*this, line, header, false, facts, modelSpace);
            else
                bindSegment(*this, arc, header, true, facts, modelSpace);
            continue;
        }
        DbRef<TsDbEntity> e;
        const Fw::Status r = v->sketchEntity(e);
        // An entity visible in model space is taken over and a hidden one erased. A missing one is
        // created under the part's owner unless the sketch is consumed.
        if (r == Fw::eOk && !e.isNull()) {
            const bool visible = visibleInModelSpace(e.get(), modelSpace);
            e.release();
            visible ? v->sketchCapture() : v->sketchErase();
        } else if (r == kNoHostEntity && !facts.consumed) {
            v->sketchCreate(facts.partOwner);
        }
    }
    // The containers' polylines are made again in the current form.
    for (int i = 0; i < mContainers.length(); ++i) {
        DbRef<TsFwVirtualContainer> c(mContainers[i].id(), TsDb::kForWrite);
        if (!c.isOpen())
            continue;
        DbRef<TsDbEntity> e;
        c->sketchEntity(e);
        if (e.isNull())
            continue;
        // Has to be asked before erasePline, when there is still an entity to ask. A polyline that
        // was not visible is erased and not made again.
        const bool visible = visibleInModelSpace(e.get(), modelSpace);
        e.release();
        c->erasePline();
        if (visible)
            c->sketchCreate(modelSpace);
    }
}

// Erases and recreates each container's polyline under the owner it had. Containers that do not
// exist as entities are passed over.
void TsFwConstraintGroup::remakeContainerPolylines()
{
    for (int i = 0; i < mContainers.length(); ++i) {
        {
            DbRef<TsFwVirtualContainer> c(mContainers[i].id(), TsDb::kForWrite);
            if (!c.isOpen() || !c->existsAsEntity())
                continue;
            DbRef<TsDbEntity> e;
            c->sketchEntity(e);
            // The owner is noted before erasePline, as it cannot be read from the polyline
            // afterwards.
            const TsDbObjectId owner = e.isOpen() ? e->ownerId() : TsDbObjectId();
            e.release();
            c->erasePline();
            c->sketchCreate(owner);
        }
        // Stands outside the inner scope, so the container is closed again before the update is
        // committed.
        commitUpdate();
    }
}

// Counts by the same two classes that replacePolylineSegments converts, but reads only.
// subPostRestore uses it to leave sketches without such segments alone.
int TsFwConstraintGroup::countPolylineSegments() const
{
    int count = 0;
    const auto& nodes = getGraphNodes();
    for (int i = 0; i < nodes.length(); ++i) {
        DbRef<TsFwConstrainedGeometry> g(nodes[i].id(), TsDb::kForRead);
        const TsDbObject* v = g.isOpen() ? tsmePeekObject(g->refTsFwVirtualGeometry().id()) : nullptr;
        if (TsFwVirtualLinePlineTsrn::cast(v) != nullptr || TsFwVirtualArcPlineTsrn::cast(v) != nullptr)
            ++count;
    }
    return count;
}

// Swaps each polyline line or arc record for a free-standing one with the same geometry, then
// drops the containers. Returns the number replaced.
int TsFwConstraintGroup::replacePolylineSegments()
{
    int count = 0;
    const auto nodes = getGraphNodes();
    for (int i = 0; i < nodes.length(); ++i) {
        DbRef<TsFwConstrainedGeometry> g(nodes[i].id(), TsDb::kForWrite);
        if (!g.isOpen())
            continue;
        DbRef<TsFwVirtualGeometry> old(g->refTsFwVirtualGeometry().id(), TsDb::kForWrite);
        if (!old.isOpen())
            continue;
        TsFwVirtualGeometry* made = nullptr;
        TsDbObjectId container;
        if (auto* l = TsFwVirtualLinePlineTsrn::cast(old.get())) {
            auto* n = new TsFwVirtualBoundedLineTsrn;
            n->setStartPoint(l->startPoint());
            n->setEndPoint(l->endPoint());
            n->setLine(l->rootPoint(), l->direction());
            made = n;
            container = l->container();
        } else if (auto* a = TsFwVirtualArcPlineTsrn::cast(old.get())) {
            auto* n = new TsFwVirtualArcTsrn;
            n->setStartPoint(a->startPoint());
            n->setEndPoint(a->endPoint());
            n->setCircArc(a->circArc());
            made = n;
            container = a->container();
        } else {
            continue;
        }
        // A record that could not be added still belongs to this function and is deleted; the node
        // keeps its old segment.
        if (made->addToDatabase(1, database()) == nullptr) {
            delete made;
            continue;
        }
        // The new record takes over the container's entity info, since the container is erased at
        // the end.
        if (DbRef<TsFwVirtualContainer> c(container, TsDb::kForRead); c.isOpen())
            made->entityInfo() = c->entityInfo();
        if (old->isConstruction())
            made->setConstruction();
        const DbRef<TsFwVirtualGeometry> newRecord(made->objectId());
        made->close();
        // The node is switched to the new record before the old one is erased, so it never points
        // at an erased record.
        g->setTsFwVirtualGeometry(newRecord);
        g.release();
        const DbRef<TsFwVirtualGeometry> oldRecord(old.id());
        old->erase(true);
        old.release();
        // Points on the segment's ends still name the old curve; its id is enough to find them
        // although the record is already erased.
        replaceVirtualGeometry(oldRecord, newRecord);
        ++count;
    }
    // With nothing replaced, the containers and the solver's system stay untouched.
    if (count == 0)
        return 0;
    for (int i = 0; i < mContainers.length(); ++i)
        if (DbRef<TsMeObject> c(mContainers[i].id(), TsDb::kForWrite); c.isOpen() && !c->isErased())
            c->erase(true);
    assertWriteEnabled();
    // The list is emptied after the containers are erased, so later loops over it do not meet
    // erased objects.
    mContainers = DbRefTsMeValArray<TsMeObject>();
    regenDimensionSystem();
    return count;
}

// Works from the group's id and opens the group afresh for each stage, closing it in between,
// because the sketch and the constraint code called between stages are given ids and not the open
// group.
void TsFwConstraintGroup::subPostRestore(const TsDbObjectId& groupId, TsFwConstrainedSketch* sketch)
{
    TsDbDatabase* db = groupId.database();
    const TsFwVersion v = TsFwAppl::getDatabaseVersion(db);
    const TsDbObjectId modelSpace = db != nullptr ? db->modelSpaceId() : TsDbObjectId();
    const SketchFacts facts = factsOf(sketch);
    TsGeMatrix3d partInstance;
    TsDbObjectId datumPoint;
    const TsMeDbAccess access(1, 2);
    {
        DbRef<TsFwConstraintGroup> group(groupId, TsDb::kForWrite);
        if (!group.isOpen())
            return;
        group->TsMeObject::postRestore();
        // A datum line left out of a damaged drawing holds nothing of the user's:
        // it is made again, so that the sketch solves now and after a save alike.
        if (const int made = group->remakeMissingDatums(); made > 0)
            tsutPrintf("\n%d datum line(s) of a sketch were missing or damaged in the drawing: made again along "
                       "the sketch's axes.\n",
                       made);
        // The later stages need both datum lines; if one is still absent, the rest of the restore
        // is not tried.
        if (group->mHorizontalDatum.isNull() || group->mVerticalDatum.isNull())
            return;
        // One or the other: the full repair already remakes the container polylines at its end, so
        // older drawings skip the second branch.
        if (v < kContainersFrom)
            group->repairOlderHostEntities(facts, modelSpace);
        else if (v < kPolylinesRemadeUntil)
            group->remakeContainerPolylines();
        // Copied while the group is open, for use in the stages that run after it is closed.
        partInstance = group->mPartInstance;
        datumPoint = group->mDatumPoint.id();
    }
    // Stage three: the sketch is hidden while its polyline segments become
    // lines and arcs, and shown again with host entities of those kinds.
    if (v < kSegmentsReplacedFrom) {
        int segments = 0;
        if (DbRef<TsFwConstraintGroup> group(groupId, TsDb::kForRead); group.isOpen())
            segments = group->countPolylineSegments();
        // A consumed sketch has nothing on show, so its segments are converted without hiding or
        // showing it.
        const bool show = segments > 0 && sketch != nullptr && !facts.consumed;
        if (show)
            sketch->showInOwner(partInstance, modelSpace, 0);
        int replaced = 0;
        if (DbRef<TsFwConstraintGroup> group(groupId, TsDb::kForWrite); group.isOpen() && segments > 0)
            replaced = group->replacePolylineSegments();
        if (show && replaced > 0)
            sketch->showInOwner(partInstance, modelSpace, 1);
    }
    const bool active = sketch != nullptr && !facts.consumed && isActivePart(db, facts.part);
    if (v < kDatumPointFixedFrom) {
        // Hides and shows the active part's sketch again before the datum point is dealt with;
        // other sketches are not redrawn here.
        if (active) {
            sketch->showInOwner(partInstance, modelSpace, 0);
            sketch->showInOwner(partInstance, modelSpace, 1);
        }
        DbRef<TsFwConstrainedPoint> datum(datumPoint, TsDb::kForRead);
        if (datum.isOpen() && !datum->isErased()) {
            // Closed before the constraint is added, which refers to this point by id. A datum
            // point that is missing or erased gets no fixed constraint.
            datum.release();
            if (DbRef<TsFwConstraintGroup> group(groupId, TsDb::kForWrite); group.isOpen())
                group->getDimensionSystem();
            auto* fixed = new TsFwFixedConstraint;
            TsDbObjectId fixedId;
            // Until the database accepts it, the constraint is owned here and deleted on failure.
            // Once added it is closed, so that checkAndAddConstraint can open it by id.
            if (db == nullptr || db->addTsDbObject(fixedId, fixed) != Tsrn::eOk) {
                delete fixed;
            } else {
                fixed->close();
                checkAndAddConstraint(DbRef<TsFwGeomConstraint>(fixedId), DbRef<TsFwConstrainedGeometry>(datumPoint),
                                      DbRef<TsFwConstrainedGeometry>(), DbRef<TsFwConstraintGroup>(groupId), 1, 1, 0);
            }
        }
    } else if (facts.profile && active) {
        DbRefTsMeValArray<TsDbEntity> entities;
        // The group is open only while the entities are collected and is closed before they are
        // drawn.
        if (DbRef<TsFwConstraintGroup> group(groupId, TsDb::kForRead); group.isOpen())
            group->queueTsDbEntities(entities, true, true);
        // Shown, not marked: the mark would leave the sketch's own curves and
        // dimensions out of the next save.
        for (int i = 0; i < entities.length(); ++i)
            DbUtil::showEntTempGraphic(entities[i].id());
    }
}
