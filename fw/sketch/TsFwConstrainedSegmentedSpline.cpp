/*
 * Presents a spline to the sketch solver as a single node and manages the segment nodes that
 * belong to it. The geometry stays in a virtual record, reopened by id for each question, so the
 * answers follow the record rather than a cached shape. Adding the node to a database also builds
 * a record and a node per segment and ties them together by ids. Copying runs in three steps over
 * two shared static maps: scan notes the source's segments, replicateNode notes the replicas, and
 * fixup joins the copies. When the host spline is changed beyond what the record can follow, the
 * sketch gives it up and a plain copy takes its place.
 */
#include "sketch/TsFwConstrainedSegmentedSpline.h"
#include "sketch/TsFwSketchDisplayController.h"

#include "sketch/SketchResolverDb.h"
#include "sketch/SketchSplineCopy.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwConstrainedSplineSegment.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwVirtualSplineSegment.h"

#include "app/TsFwAppl.h"
#include "src/SplineSolverCurve.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDbEntity.h>
#include <tsdb/entities/TsDbSpline.h>
#include <tsme/DbUtil.h>
#include <tsme/TsMeStatus.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsme/UI_Msg.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsRnCodes.h>

#include <cmath>

FW_DEFINE_DATABASE(TsFwConstrainedSegmentedSpline, TsFwConstrainedGeometry, "KLVX_CONSTRAINED_SPLINE")

namespace {
// Only the file and undo filers carry the segment list. Reading and writing must both use this one
// test, or the reader would take the list's bytes for something else.
bool filesRecords(const TsDbDwgFiler* filer)
{
    return filer->filerType() == TsDb::kFileFiler || filer->filerType() == TsDb::kUndoFiler;
}
} // namespace

TsFwConstrainedSegmentedSpline::TsFwConstrainedSegmentedSpline(const DbRef<TsFwVirtualGeometry>& spline)
    : TsFwConstrainedGeometry(spline)
{
    loadWorkingCopy();
}

// A spline that is not a curve goes to the solver as a line, and readGeometry then supplies its
// point and direction.
int TsFwConstrainedSegmentedSpline::DCM_type() const
{
    return FwSketch::splineIsCurve(refTsFwVirtualGeometry().id()) ? DCM_PARAMETRIC : DCM_LINE;
}

int TsFwConstrainedSegmentedSpline::DCM_parametricLimits(double& start, double& end) const
{
    return FwSketch::splineLimits(refTsFwVirtualGeometry().id(), start, end);
}

void TsFwConstrainedSegmentedSpline::DCM_evaluate(double t, double pt[2], double d1[2], double d2[2]) const
{
    FwSketch::splineEvaluate(refTsFwVirtualGeometry().id(), t, pt, d1, d2);
}

// Fills the first four numbers only: the start point and the unit direction to the end, in x and
// y. A spline from (1, 2) to (4, 6) has length 5 and gives 1, 2, 0.6, 0.8. False means the record
// could not be opened and work is untouched.
bool TsFwConstrainedSegmentedSpline::readGeometry(double work[6]) const
{
    DbRef<TsFwVirtualBoundedSpline> s(refTsFwVirtualGeometry().id(), TsDb::kForRead);
    if (!s.isOpen())
        return false;
    const TsGePoint3d a = s->startPoint(), b = s->endPoint();
    work[0] = a.x;
    work[1] = a.y;
    // The solver's line needs a direction: a closed spline points along x.
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    // The 1e-12 limit keeps the division away from zero. The ends are compared in x and y alone,
    // so ends that differ only in z also take the fallback direction.
    work[2] = len > 1e-12 ? (b.x - a.x) / len : 1.0;
    work[3] = len > 1e-12 ? (b.y - a.y) / len : 0.0;
    return true;
}

// Returns null when the record cannot be opened, so callers must test the result.
curve* TsFwConstrainedSegmentedSpline::pMakeAcisCurve() const
{
    DbRef<TsFwVirtualBoundedSpline> s(refTsFwVirtualGeometry().id(), TsDb::kForRead);
    return s.isOpen() ? s->pMakeAcisCurve() : nullptr;
}

int TsFwConstrainedSegmentedSpline::commitUpdate(const TsGeMatrix3d& localToWorld, const TsGeMatrix3d& partInstance)
{
    loadWorkingCopy(); // forgets the solver's moves, which a spline never takes
    DbRef<TsFwVirtualGeometry> s(refTsFwVirtualGeometry().id(), TsDb::kForWrite);
    return s.isOpen() ? s->commitUpdate(localToWorld, partInstance) : 0;
}

int TsFwConstrainedSegmentedSpline::getConstraintDisplayLocation(const TsGeMatrix3d& m, double size,
                                                                 TsGePoint3d& glyphPoint, TsGePoint3d& tagPoint,
                                                                 TsGeVector3d& direction) const
{
    // The direction must be set first, because the tag is placed from the glyph along it. When the
    // record cannot be opened, the glyph falls back to a default point and the result is still 0.
    getDisplayDirection(m, 0.0, direction);
    DbRef<TsFwVirtualBoundedSpline> s(refTsFwVirtualGeometry().id(), TsDb::kForRead);
    glyphPoint = s.isOpen() ? s->midPoint() : TsGePoint3d();
    tagPoint = glyphPoint + direction.normal() * size;
    return 0;
}

void TsFwConstrainedSegmentedSpline::queueDisplayItems(double size, const TsGeMatrix3d* m, int tagNumber,
                                                       const TsFwConstrainedGeometryTsMeDbRefArray* nodes,
                                                       TsFwSketchDisplayController& controller) const
{
    // The filter comes first: a spline that the controller does not allow adds neither itself nor
    // the items of the base class.
    if (!controller.isAllowableGeometry(objectId()))
        return;
    if (controller.options() & TsFwSketchDisplayController::kCollectGeometry)
        controller.addItem(objectId());
    TsFwConstrainedGeometry::queueDisplayItems(size, m, tagNumber, nodes, controller);
}

// Returns false when nothing has to be replaced: the record cannot be opened, it still agrees with
// its host, or morph brought it back in line. Otherwise it tells the user, copies the host spline,
// lets the sketch drop the host, erases the host, adds the copy to model space and returns true.
bool TsFwConstrainedSegmentedSpline::onObjectModified(TsFwConstraintGroup& group) const
{
    const TsGeMatrix3d m = group.matPartInstanceTrans() * group.matLocalToWorldTrans();
    TsDbObjectId host;
    {
        // This scope closes the record before the message appears and before the sketch is told,
        // since the sketch may need to open the same record. morph is tried only after the
        // consistency test has returned 0.
        DbRef<TsFwVirtualBoundedSpline> s(refTsFwVirtualGeometry().id(), TsDb::kForWrite);
        if (!s.isOpen() || s->isConsistentRepresentation(m) != 0 || s->morph())
            return false;
        DbRef<TsDbEntity> entity;
        if (s->sketchEntity(entity) == Fw::eOk)
            host = entity.id();
    }
    Klvx::UI_Msg::Display2(TsFwAppl::getMessage(4408).c_str(), TsFwAppl::getMessage(4407).c_str(), Klvx::UI_Msg::kOk,
                           -1);
    // The copy is taken while the host can still be read, before it is erased. Until the database
    // accepts it, this function owns the copy.
    TsDbEntity* copy = nullptr;
    {
        DbRef<TsDbSpline> spline(host, TsDb::kForRead);
        if (spline.isOpen())
            copySplineDefinition(spline.get(), &copy);
    }
    // The sketch hears of the host while the host is open for read: the end
    // of the transaction may hand it over so; otherwise it is opened here.
    TsDbObject* opened = nullptr;
    // With no host there is nothing to report or erase, and erased stays null through the steps
    // below.
    const TsDbObject* erased = host.isNull() ? nullptr : tsmePeekObject(host);
    if (erased != nullptr && !erased->isReadEnabled())
        erased = tsdbOpenObject(opened, host, TsDb::kForRead, true) == Tsrn::eOk ? opened : nullptr;
    // The sketch may be held open by the reactor that ends the transaction.
    DbRef<TsFwConstrainedSketch> owner;
    TsFwConstraintGroup::getAssociatedSketch(DbRef<TsFwConstraintGroup>(group.objectId()), owner);
    if (!owner.isNull() && erased != nullptr) {
        TsMeWriteAccess sketch(owner.id());
        if (auto* s = TsFwConstrainedSketch::cast(sketch.object()))
            s->objectErased(erased, true);
    }
    // The sketch gave the host up with its record, which cannot erase it
    // while it is open for read: it is erased through that one opening, the
    // copy standing in its place.
    if (auto* h = const_cast<TsDbObject*>(erased);
        h != nullptr && !h->isErased() && !h->isWriteEnabled() && h->upgradeOpen() == Tsrn::eOk) {
        h->erase(true);
        // The host may have been opened for read by someone else, so it goes back to the read
        // state in which it was found. It is closed below only if this function opened it.
        h->downgradeOpen();
    }
    if (opened != nullptr)
        opened->close();
    if (copy != nullptr) {
        TsDbObjectId copyId;
        // On failure the copy still belongs to this function and is deleted. On success the
        // database owns it, and it is closed before being reopened by id for drawing.
        if (DbUtil::addMspaceEntity(group.database(), copy, copyId) != Tsrn::eOk) {
            delete copy;
        } else {
            copy->close();
            DbUtil::showEntTempGraphic(copyId); // the user's spline from now on: saved as any
            DbRef<TsDbEntity> shown(copyId, TsDb::kForRead);
            if (shown.isOpen())
                shown->draw();
        }
    }
    return true;
}

int TsFwConstrainedSegmentedSpline::getSegmentCount() const
{
    DbRef<TsFwVirtualBoundedSpline> s(refTsFwVirtualGeometry().id(), TsDb::kForRead);
    return s.isOpen() ? s->getSegmentCount() : 0;
}

// A record that cannot be opened gives a default point here, as in getEndPoint and project, with
// no separate sign of failure.
TsGePoint3d TsFwConstrainedSegmentedSpline::getStartPoint(int k) const
{
    DbRef<TsFwVirtualBoundedSpline> s(refTsFwVirtualGeometry().id(), TsDb::kForRead);
    return s.isOpen() ? s->getSegmentStart(k) : TsGePoint3d();
}

TsGePoint3d TsFwConstrainedSegmentedSpline::getEndPoint(int k) const
{
    DbRef<TsFwVirtualBoundedSpline> s(refTsFwVirtualGeometry().id(), TsDb::kForRead);
    return s.isOpen() ? s->getSegmentEnd(k) : TsGePoint3d();
}

// Writes straight to the record and does not reload this node's working copy. If the record cannot
// be opened for write, the call does nothing and reports nothing.
void TsFwConstrainedSegmentedSpline::setStartPoint(int k, const TsGePoint3d& p)
{
    DbRef<TsFwVirtualBoundedSpline> s(refTsFwVirtualGeometry().id(), TsDb::kForWrite);
    if (s.isOpen())
        s->setSegmentStart(k, p);
}

void TsFwConstrainedSegmentedSpline::setEndPoint(int k, const TsGePoint3d& p)
{
    DbRef<TsFwVirtualBoundedSpline> s(refTsFwVirtualGeometry().id(), TsDb::kForWrite);
    if (s.isOpen())
        s->setSegmentEnd(k, p);
}

TsGePoint3d TsFwConstrainedSegmentedSpline::project(const TsGePoint3d& p) const
{
    DbRef<TsFwVirtualBoundedSpline> s(refTsFwVirtualGeometry().id(), TsDb::kForRead);
    return s.isOpen() ? s->project(p) : TsGePoint3d();
}

// Replaces the contents of out. The result is 1 even for a spline without segments, so callers
// must look at the length, and the ids may belong to segments erased since.
int TsFwConstrainedSegmentedSpline::findControlConstrainedGeometry(TsFwConstrainedGeometryTsMeDbRefArray& out) const
{
    out.removeAll();
    for (int i = 0; i < mSegments.length(); ++i)
        out.append(mSegments[i].id());
    return 1;
}

// Replaces the whole list and needs the node open for write. The segments' own parent links are
// not changed here; fixup sets those separately.
void TsFwConstrainedSegmentedSpline::setControlSegments(const TsFwConstrainedGeometryTsMeDbRefArray& segments)
{
    assertWriteEnabled();
    mSegments.removeAll();
    for (int i = 0; i < segments.length(); ++i)
        mSegments.append(segments[i].id());
}

// Adds this node, then a record and a node for each segment. The node is closed on the way, so the
// caller must go on with the returned id, which is null if the database is null or refuses the
// node. Without a group only the spline itself is added.
TsDbObjectId TsFwConstrainedSegmentedSpline::addToDatabase(TsDbDatabase* db, const DbRef<TsFwConstraintGroup>& group)
{
    TsDbObjectId self;
    if (db == nullptr || db->addTsDbObject(self, this) != Tsrn::eOk)
        return TsDbObjectId();
    TsFwConstrainedGeometryTsMeDbRefArray others;
    // The match and the segment count are both taken while this node is still open. After close()
    // the loop works from local values and reopens the spline by id.
    const bool found = !group.isNull() && findCorrespondingSegments(others) != 0;
    const int count = group.isNull() ? 0 : getSegmentCount();
    close();
    // Segments are numbered from 1: a spline with three segments gets nodes 1, 2 and 3. A failure
    // ends the loop but keeps the segments already made.
    for (int k = 1; k <= count; ++k) {
        TsFwTdsID line;
        if (found)
            lookupTdsId(others, k, line);
        // When another node of the same geometry was found, the new record takes over the id of
        // its segment with the same number.
        auto* record = new TsFwVirtualSplineSegment(line, found ? 0 : 1, db);
        TsDbObjectId recordId;
        if (db->addTsDbObject(recordId, record) != Tsrn::eOk) {
            delete record;
            break;
        }
        record->close();
        auto* segment = new TsFwConstrainedSplineSegment(DbRef<TsFwConstrainedSegmentedSpline>(self),
                                                         DbRef<TsFwVirtualSplineSegment>(recordId), k);
        TsDbObjectId segmentId;
        if (db->addTsDbObject(segmentId, segment) != Tsrn::eOk) {
            delete segment;
            break;
        }
        segment->close();
        {
            // The record and its node refer to each other. The node needs the record's id to be
            // built, so the link back can only be set once the node has an id too.
            DbRef<TsFwVirtualSplineSegment> r(recordId, TsDb::kForWrite);
            if (r.isOpen())
                r->setContainer(DbRef<TsMeObject>(segmentId));
        }
        {
            // The ends are readable only now that the record knows its node.
            DbRef<TsFwConstrainedSplineSegment> s(segmentId, TsDb::kForWrite);
            if (s.isOpen())
                s->loadWorkingCopy();
        }
        {
            DbRef<TsFwConstrainedSegmentedSpline> me(self, TsDb::kForWrite);
            if (me.isOpen())
                me->mSegments.append(segmentId);
        }
        DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForWrite);
        if (g.isOpen())
            g->addGeometryNode(DbRef<TsFwConstrainedGeometry>(segmentId));
    }
    // Segments start out hidden. This also runs after a loop that ended early, so the segments
    // made up to then are hidden as well.
    DbRef<TsFwConstrainedSegmentedSpline> me(self, TsDb::kForRead);
    if (me.isOpen())
        me->hideControlGeometry();
    return self;
}

void TsFwConstrainedSegmentedSpline::showControlGeometry() const
{
    for (int i = 0; i < mSegments.length(); ++i) {
        DbRef<TsFwConstrainedSplineSegment> s(mSegments[i].id(), TsDb::kForRead);
        if (s.isOpen())
            s->show();
    }
}

void TsFwConstrainedSegmentedSpline::hideControlGeometry() const
{
    for (int i = 0; i < mSegments.length(); ++i) {
        DbRef<TsFwConstrainedSplineSegment> s(mSegments[i].id(), TsDb::kForRead);
        if (s.isOpen())
            s->hide();
    }
}

// Deletes each segment's auxiliary geometry and then its node, stopping at the first failure with
// the earlier segments already gone. The loop runs over a copy of the ids, so changes to mSegments
// during deletion cannot disturb it. Null and erased ids are skipped, which lets a repeated call
// carry on from where the last one stopped.
Fw::Status TsFwConstrainedSegmentedSpline::deleteControlGeometry(TsFwConstraintGroup& group) const
{
    TsFwConstrainedGeometryTsMeDbRefArray segments;
    findControlConstrainedGeometry(segments);
    for (int i = 0; i < segments.length(); ++i) {
        if (segments[i].id().isNull() || segments[i].id().isErased())
            continue;
        const DbRef<TsFwConstrainedGeometry> segment(segments[i].id());
        Fw::Status st = group.deleteAuxiliaryGeometry(segment);
        if (st == Fw::eOk)
            st = group.deleteGeometryNode(segment, 1);
        if (st != Fw::eOk)
            return st;
    }
    return Fw::eOk;
}

// Appends without clearing out, unlike findControlConstrainedGeometry. Nodes are peeked at rather
// than opened, so the type test does not depend on how they are open.
void TsFwConstrainedSegmentedSpline::getAllConstrainedSegmentedSplines(TsFwConstrainedGeometryTsMeDbRefArray& out)
{
    TsFwConstrainedGeometryTsMeDbRefArray all;
    getActivePartConstrainedGeometry(all);
    for (int i = 0; i < all.length(); ++i)
        if (TsFwConstrainedSegmentedSpline::cast(tsmePeekObject(all[i].id())) != nullptr)
            out.append(all[i].id());
}

// Looks in the active part for the first other spline node whose separate record has an equal
// geometry id, then collects the segments whose parent is that node. A match without segments
// counts as no match and gives 0.
int TsFwConstrainedSegmentedSpline::findCorrespondingSegments(TsFwConstrainedGeometryTsMeDbRefArray& out) const
{
    out.removeAll();
    const TsDbObjectId own = refTsFwVirtualGeometry().id();
    DbRef<TsFwVirtualGeometry> mine(own, TsDb::kForRead);
    if (!mine.isOpen())
        return 0;
    TsFwConstrainedGeometryTsMeDbRefArray splines;
    getAllConstrainedSegmentedSplines(splines);
    TsDbObjectId match;
    for (int i = 0; i < splines.length() && match.isNull(); ++i) {
        // The id is compared before anything is opened, because addToDatabase calls this while the
        // node itself is still open. Nodes on the very same record are passed over next, since
        // they would match trivially.
        if (splines[i].id() == objectId())
            continue;
        DbRef<TsFwConstrainedSegmentedSpline> s(splines[i].id(), TsDb::kForRead);
        if (!s.isOpen() || s->refTsFwVirtualGeometry().id() == own)
            continue;
        DbRef<TsFwVirtualGeometry> r(s->refTsFwVirtualGeometry().id(), TsDb::kForRead);
        if (r.isOpen() && r->getGeometryID().isEqual(mine->getGeometryID()))
            match = splines[i].id();
    }
    if (match.isNull())
        return 0;
    TsFwConstrainedGeometryTsMeDbRefArray segments;
    TsFwConstrainedSplineSegment::getAllConstrainedSplineSegments(segments);
    for (int i = 0; i < segments.length(); ++i) {
        DbRef<TsFwConstrainedSplineSegment> s(segments[i].id(), TsDb::kForRead);
        if (s.isOpen() && s->getParent().id() == match)
            out.append(segments[i].id());
    }
    return out.isEmpty() ? 0 : 1;
}

// Searches by segment number, not by position, so the order of the array does not matter. When the
// result is 0, id keeps the value it came with.
int TsFwConstrainedSegmentedSpline::lookupTdsId(const TsFwConstrainedGeometryTsMeDbRefArray& segments, int k,
                                                TsFwTdsID& id)
{
    for (int i = 0; i < segments.length(); ++i) {
        DbRef<TsFwConstrainedSplineSegment> s(segments[i].id(), TsDb::kForRead);
        if (!s.isOpen() || s->number() != k)
            continue;
        DbRef<TsFwVirtualSplineSegment> r(s->refTsFwVirtualGeometry().id(), TsDb::kForRead);
        if (!r.isOpen())
            return 0;
        id = r->tdsID();
        return 1;
    }
    return 0;
}

// Shared by the whole class and valid for one copy operation at a time. The first map leads from a
// source spline to its segments in order; the second leads from a source node to its replica and
// must hold segments as well as splines, since fixup looks up both there.
std::unordered_map<TsDbObjectId, std::vector<TsDbObjectId>> TsFwConstrainedSegmentedSpline::mmapSplineToSegments;
std::unordered_map<TsDbObjectId, TsDbObjectId> TsFwConstrainedSegmentedSpline::mmapGeometryToGeometry;

int TsFwConstrainedSegmentedSpline::replicateNode(SketchResolverDb* resolver, const TsFwConstrainedGeometry& source)
{
    const int st = TsFwConstrainedGeometry::replicateNode(resolver, source);
    // Only a finished replica is mapped, so fixup never links a copy that failed.
    if (st == TsMe::eOk)
        mapReplica(source.objectId(), objectId());
    return st;
}

void TsFwConstrainedSegmentedSpline::mapReplica(const TsDbObjectId& source, const TsDbObjectId& replica)
{
    // A second replica of the same source overwrites the first.
    mmapGeometryToGeometry[source] = replica;
}

void TsFwConstrainedSegmentedSpline::forgetReplicas()
{
    mmapSplineToSegments.clear();
    mmapGeometryToGeometry.clear();
}

// Must run before the nodes are replicated, because it empties both maps and would lose replicas
// already noted.
void TsFwConstrainedSegmentedSpline::scan(const TsFwConstraintGroup& source)
{
    forgetReplicas();
    TsFwConstrainedGeometryTsMeDbRefArray nodes;
    source.getGeometryNodes(nodes);
    for (int i = 0; i < nodes.length(); ++i) {
        const auto* spline = TsFwConstrainedSegmentedSpline::cast(tsmePeekObject(nodes[i].id()));
        if (spline == nullptr)
            continue;
        // The lookup creates the entry even for a spline without segments. fixup then still
        // recognises it as a spline and gives its copy an empty list.
        std::vector<TsDbObjectId>& segments = mmapSplineToSegments[nodes[i].id()];
        for (int k = 0; k < spline->mSegments.length(); ++k)
            segments.push_back(spline->mSegments[k].id());
    }
}

// Runs after the nodes have been replicated. If spline S had segments A and B, and the replicas
// are S1, A1 and B1, then A1 and B1 get S1 as parent, their records get them as containers, and S1
// lists A1, B1 in the source's order. If B has no replica, S1 lists only A1.
void TsFwConstrainedSegmentedSpline::fixup(const TsFwConstraintGroup&)
{
    for (const auto& [source, copy] : mmapGeometryToGeometry) {
        const auto segments = mmapSplineToSegments.find(source);
        if (segments == mmapSplineToSegments.end())
            continue; // a segment, or a spline the copy gave no record
        TsFwConstrainedGeometryTsMeDbRefArray newSegments;
        for (const TsDbObjectId& old : segments->second) {
            const auto mapped = mmapGeometryToGeometry.find(old);
            if (mapped == mmapGeometryToGeometry.end() || mapped->second.isNull())
                continue;
            const TsDbObjectId segment = mapped->second;
            TsDbObjectId record;
            {
                // The segment is closed at the end of this scope, before its record is opened and
                // pointed back at it.
                DbRef<TsFwConstrainedSplineSegment> s(segment, TsDb::kForWrite);
                if (!s.isOpen())
                    continue;
                s->setParent(DbRef<TsFwConstrainedSegmentedSpline>(copy));
                record = s->refTsFwVirtualGeometry().id();
            }
            DbRef<TsFwVirtualSplineSegment> r(record, TsDb::kForWrite);
            if (r.isOpen())
                r->setContainer(DbRef<TsMeObject>(segment));
            newSegments.append(segment);
        }
        DbRef<TsFwConstrainedSegmentedSpline> c(copy, TsDb::kForWrite);
        if (c.isOpen())
            c->setControlSegments(newSegments);
    }
    // The maps are cleared only after the loop that walks them, so no ids are left over for the
    // next copy.
    forgetReplicas();
}

Tsrn::ErrorStatus TsFwConstrainedSegmentedSpline::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsFwConstrainedGeometry::dwgOutFields(filer);
    if (es != Tsrn::eOk || !filesRecords(filer))
        return es;
    // The count goes first, then the ids in order: three segments are written as 3 and three ids.
    // They are soft pointers, which refer to the segments without owning them.
    filer->writeInt32(mSegments.length());
    for (int i = 0; i < mSegments.length(); ++i)
        filer->writeSoftPointerId(mSegments[i].id());
    return filer->filerStatus();
}

// Mirrors dwgOutFields and must read the same items in the same order.
Tsrn::ErrorStatus TsFwConstrainedSegmentedSpline::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsFwConstrainedGeometry::dwgInFields(filer);
    if (es != Tsrn::eOk || !filesRecords(filer))
        return es;
    std::int32_t n = 0;
    filer->readInt32(&n);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    // The count is checked before the list is cleared, so a damaged count neither drives a huge
    // loop nor drops the present segments.
    if (n < 0 || n > 100000)
        return Tsrn::eBadDwgFile;
    mSegments.removeAll();
    // Reading stops once the filer reports an error. The list may then be incomplete, and the
    // returned status tells the caller so.
    for (std::int32_t i = 0; i < n && filer->filerStatus() == Tsrn::eOk; ++i) {
        TsDbObjectId id;
        filer->readObjectId(&id);
        mSegments.append(id);
    }
    return filer->filerStatus();
}
