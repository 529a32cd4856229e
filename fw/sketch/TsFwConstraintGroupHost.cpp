// The constraint group and the host entities its geometry stands for: the
// reactor on them, their erasure and their edits.
#include "sketch/TsFwConstraintGroup.h"

#include "depid/TsFwTdsID.h"
#include "sketch/TsFwSketchReactor.h"
#include "sketch/TsFwVirtualContainer.h"
#include "sketch/TsFwVirtualPoint.h"
#include "sketch/GroupMembers.h"

#include <tsdb/TdsName.h>
#include <tsme/TsMeDGrNode.h>
#include <tsdb/entities/TsDbCurve.h>
#include <tsdb/entities/TsDbDimension.h>

#include <algorithm>
#include <set>

namespace {
// The host entity a record stands for; null for records without one.
TsDbObjectId hostEntityOf(const TsDbObjectId& record)
{
    // Three lookups have to succeed in turn: the record opens, its geometry id casts to TsFwTdsID,
    // and the name inside resolves to an object id. A failure at any of them gives the null id, so
    // callers test isNull() and need no status.
    DbRef<TsFwVirtualGeometry> r(record, TsDb::kForRead);
    if (!r.isOpen())
        return TsDbObjectId();
    const TsFwTdsID* id = TsFwTdsID::cast(&r->getGeometryID());
    TsDbObjectId entity;
    if (id == nullptr || tdsNameNull(id->tdsName()) || tsdbGetObjectId(entity, id->tdsName()) != Tsrn::eOk)
        return TsDbObjectId();
    return entity;
}

// The records a geometry node stands on (the merged points of a point node).
std::vector<TsDbObjectId> recordsOf(const TsFwConstrainedGeometry& g)
{
    // Ids are returned rather than open references, so that callers can open each record in the
    // mode they need. A node that is no point gives at most one id, and none when it has no
    // record.
    std::vector<TsDbObjectId> out;
    if (const auto* p = TsFwConstrainedPoint::cast(&g)) {
        DbRefTsMeValArray<TsFwVirtualPoint> points;
        p->getPointList(points);
        for (int i = 0; i < points.length(); ++i)
            out.push_back(points[i].id());
    } else if (!g.refTsFwVirtualGeometry().isNull()) {
        out.push_back(g.refTsFwVirtualGeometry().id());
    }
    return out;
}
} // namespace

// Gathers ids in three passes: geometry nodes, containers, then constraints with a host dimension.
// Erased entities are not filtered out, and unEraseHostEntities relies on that to find what it has
// to bring back.
std::vector<TsDbObjectId> TsFwConstraintGroup::hostObjects() const
{
    std::vector<TsDbObjectId> out;
    std::set<TsDbObjectId> seen;
    const auto add = [&](const TsDbObjectId& id) {
        // The set rejects repeats while the vector keeps the order of first sight: records that
        // resolve to A, B, A give the list A, B.
        if (!id.isNull() && seen.insert(id).second)
            out.push_back(id);
    };
    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    getGeometryNodes(geometry);
    for (int i = 0; i < geometry.length(); ++i) {
        DbRef<TsFwConstrainedGeometry> g(geometry[i].id(), TsDb::kForRead);
        if (!g.isOpen())
            continue;
        for (const TsDbObjectId& record : recordsOf(*g.get()))
            add(hostEntityOf(record));
    }
    for (int i = 0; i < mContainers.length(); ++i) {
        DbRef<TsFwVirtualContainer> c(mContainers[i].id(), TsDb::kForRead);
        // The heavy header is preferred and the light polyline is the fallback. hostGeometryLeft
        // makes the same choice, and the two have to agree on which entity a container stands for.
        if (c.isOpen())
            add(!c->heavyHeader().isNull() ? c->heavyHeader() : c->lightPolyline());
    }
    TsFwGeomConstraintTsMeDbRefArray constraints;
    getConstraintNodes(constraints);
    for (int i = 0; i < constraints.length(); ++i) {
        DbRef<TsFwGeomConstraint> c(constraints[i].id(), TsDb::kForRead);
        // Starts as the null name, so a constraint that reports a name without filling it in is
        // still dropped by the tdsNameNull test.
        TdsName name = {0, 0};
        TsDbObjectId id;
        if (c.isOpen() && c->getTdsName(name) && !tdsNameNull(name) && tsdbGetObjectId(id, name) == Tsrn::eOk)
            add(id);
    }
    return out;
}

// Answers true at the first live entity found under a geometry record or a container. Constraints
// are not looked at, so a sketch whose curves are gone but whose dimensions remain answers false.
bool TsFwConstraintGroup::hostGeometryLeft() const
{
    const auto alive = [](const TsDbObjectId& id) { return !id.isNull() && !id.isErased(); };
    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    getGeometryNodes(geometry);
    for (int i = 0; i < geometry.length(); ++i) {
        // A node held open by its own question (the end of a transaction)
        // is the one whose host just left.
        const auto* g = TsFwConstrainedGeometry::cast(tsmePeekObject(geometry[i].id()));
        if (g == nullptr || geometry[i].id().isErased())
            continue;
        // The records are peeked like the node, not opened, so one that is already open for write
        // still gets its say.
        for (const TsDbObjectId& record : recordsOf(*g)) {
            const auto* r = TsFwVirtualGeometry::cast(tsmePeekObject(record));
            const TsFwTdsID* name = r != nullptr ? TsFwTdsID::cast(&r->getGeometryID()) : nullptr;
            TsDbObjectId entity;
            // Control geometry does not count, even with a live entity. The test of name comes
            // first because a non-null name implies a non-null r, which the next term
            // dereferences.
            if (name != nullptr && r->isControlGeometry() == 0 && !tdsNameNull(name->tdsName()) &&
                tsdbGetObjectId(entity, name->tdsName()) == Tsrn::eOk && alive(entity))
                return true;
        }
    }
    for (int i = 0; i < mContainers.length(); ++i) {
        const auto* c = TsFwVirtualContainer::cast(tsmePeekObject(mContainers[i].id()));
        if (c != nullptr && alive(!c->heavyHeader().isNull() ? c->heavyHeader() : c->lightPolyline()))
            return true;
    }
    return false;
}

void TsFwConstraintGroup::setReactor(const TsDbObjectId& reactorId)
{
    // The id is stored before the open is tried, so the group remembers its reactor even when it
    // cannot be opened now; in that case nothing is attached.
    mReactor = reactorId;
    DbRef<KlvxReactor> reactor(reactorId, TsDb::kForRead);
    if (!reactor.isOpen())
        return;
    // The polylines the segments stand on and the host dimensions too: their
    // erasure and copies reach the sketch as the curves' do.
    for (const TsDbObjectId& id : hostObjects())
        reactor->attach(id);
    // The group itself is open here; its reactor is attached by whoever
    // planted it once the group is closed (attach opens the object).
}

// Matches by entity name: the dimension's id is turned into a name once and compared with the name
// each constraint reports. A null id, or one that yields no name, gives a null reference.
DbRef<TsFwGeomConstraint> TsFwConstraintGroup::refFindConstraint(const TsDbObjectId& dimension) const
{
    TdsName wanted = {0, 0};
    if (dimension.isNull() || tsdbGetTdsName(wanted, dimension) != Tsrn::eOk)
        return {};
    DbRef<TsFwGeomConstraint> found;
    sketchGroup::forMembers<TsFwGeomConstraint>(getGraphNodes(), [&](const TsDbObjectId& id, TsFwGeomConstraint& c) {
        TdsName name = {0, 0};
        // The callback returns nothing and so cannot stop the walk; testing found.isNull() first
        // keeps the earliest match and spares the later constraints the comparison.
        if (found.isNull() && c.getTdsName(name) != 0 && tdsNameEqual(name, wanted))
            found = DbRef<TsFwGeomConstraint>(id);
    });
    return found;
}

// Rebuilds the host map, the watcher list, the set of seen ids and the member count together; they
// describe one state of the graph and must not be refreshed singly. References handed out earlier
// by nodesOnHost or hostWatchers do not survive this call with their contents.
void TsFwConstraintGroup::indexHostEntities() const
{
    mHostIndex.clear();
    mWatchers.clear();
    mIndexedIds.clear();
    // This count is the cheap first test in nodesOnHost and hostWatchers: while it equals the
    // number of members, indexCaughtUp is not called.
    mIndexedMembers = getGraphNodes().length();
    const auto& members = getGraphNodes();
    for (int i = 0; i < members.length(); ++i)
        mIndexedIds.insert(members[i].id());
    sketchGroup::forMembers<TsFwConstrainedGeometry>(getGraphNodes(),
                                                     [&](const TsDbObjectId& id, TsFwConstrainedGeometry& g) {
                                                         if (g.watchesHost())
                                                             mWatchers.push_back(id);
                                                         for (const TsDbObjectId& record : recordsOf(g)) {
                                                             const TsDbObjectId host = hostEntityOf(record);
                                                             if (host.isNull())
                                                                 continue;
                                                             std::vector<TsDbObjectId>& nodes = mHostIndex[host];
                                                             // Looking at the last entry is enough, because all
                                                             // records of one node are handled in a row. A node P
                                                             // with records on A, B, A is listed once under A and
                                                             // once under B.
                                                             if (nodes.empty() || nodes.back() != id)
                                                                 nodes.push_back(id);
                                                         }
                                                     });
}

// Tells whether the index can be extended instead of rebuilt: all indexed members are still there
// and the new ones are no geometry. With 1, 2, 3 indexed and constraint 4 added, kept is 3, 4
// joins the set and the count becomes 4.
bool TsFwConstraintGroup::indexCaughtUp() const
{
    const auto& members = getGraphNodes();
    // A negative count stands for no usable index, and fewer members than before means that some
    // node has left.
    if (mIndexedMembers < 0 || members.length() < mIndexedMembers)
        return false;
    // Each command's pass adds a constraint node: no host entity gains or
    // loses geometry by it, so the index stands without a walk of every node.
    FwRxKind<TsFwConstrainedGeometry> geometry;
    // New ids are held here until all checks pass, so a false result leaves the index exactly as
    // it was.
    std::vector<TsDbObjectId> added;
    std::size_t kept = 0;
    for (int i = 0; i < members.length(); ++i) {
        const TsDbObjectId& id = members[i].id();
        if (mIndexedIds.count(id) != 0) {
            ++kept;
            continue;
        }
        const TsDbObject* object = id.isNull() ? nullptr : tsmePeekObject(id);
        // An object that cannot be peeked might be geometry, so it forces a rebuild just as a new
        // geometry node does.
        if (object == nullptr || geometry.cast(object) != nullptr)
            return false;
        added.push_back(id);
    }
    // Catches members that left while others came. With a, b, c indexed and a, b, d, e present the
    // list has grown, yet kept is 2 and not 3, so the index is refused.
    if (kept != mIndexedIds.size())
        return false;
    mIndexedIds.insert(added.begin(), added.end());
    mIndexedMembers = members.length();
    return true;
}

// The result refers into mHostIndex or to the shared empty list. Use it, or copy it, before
// anything that may rebuild the index or change the graph.
const std::vector<TsDbObjectId>& TsFwConstraintGroup::nodesOnHost(const TsDbObjectId& entity) const
{
    static const std::vector<TsDbObjectId> none;
    if (entity.isNull())
        return none;
    // Every edited host entity asks this at each step of a command: answered
    // from the index while the members are those it saw (or those and nodes
    // that are no geometry) and every node it names is still a member
    // standing on the entity.
    const auto standsOn = [&](const TsDbObjectId& node) {
        // Membership is tested before the node is opened: a node that has left the group no longer
        // counts, even if its records still name the entity.
        if (!getGraphNodes().contains(node))
            return false;
        DbRef<TsFwConstrainedGeometry> g(node, TsDb::kForRead);
        if (!g.isOpen())
            return false;
        for (const TsDbObjectId& record : recordsOf(*g.get()))
            if (hostEntityOf(record) == entity)
                return true;
        return false;
    };
    bool gathered = false;
    // Equal counts do not prove that the members are the same ones, since one node may have
    // replaced another. That case is left to the check of the single host entry below.
    if (mIndexedMembers != getGraphNodes().length() && !indexCaughtUp()) {
        indexHostEntities();
        gathered = true;
    }
    auto it = mHostIndex.find(entity);
    // Checks only the nodes listed for this entity, so the cost follows the few nodes on it and
    // not the size of the sketch.
    const bool fresh = it != mHostIndex.end() && std::all_of(it->second.begin(), it->second.end(), standsOn);
    // No geometry stands on a dimension (the sketch's own dimensions are
    // asked about at every command's end): a miss is no sign of a stale index.
    const bool dimension = it == mHostIndex.end() && TsDbDimension::cast(tsmePeekObject(entity)) != nullptr;
    // An index built a moment ago is not built again. Otherwise a stale entry, or a miss on
    // something that is no dimension, costs one full rebuild.
    if (!gathered && !fresh && !dimension) {
        indexHostEntities();
        // The rebuild cleared the map, so the iterator from the first lookup is no longer valid
        // and the search is repeated.
        it = mHostIndex.find(entity);
    }
    return it != mHostIndex.end() ? it->second : none;
}

// Uses the same index as nodesOnHost. Here the membership of the listed watchers is checked in
// place of their records, and one that has left the group triggers a rebuild.
const std::vector<TsDbObjectId>& TsFwConstraintGroup::hostWatchers() const
{
    const auto member = [&](const TsDbObjectId& node) { return getGraphNodes().contains(node); };
    if ((mIndexedMembers != getGraphNodes().length() && !indexCaughtUp()) ||
        !std::all_of(mWatchers.begin(), mWatchers.end(), member))
        indexHostEntities();
    return mWatchers;
}

// When several nodes stand on the entity, the one that comes first among the group's members is
// returned; an entity without nodes gives a null reference.
DbRef<TsFwConstrainedGeometry> TsFwConstraintGroup::refFindHostEntity(const TsDbObjectId& entity) const
{
    const std::vector<TsDbObjectId>& nodes = nodesOnHost(entity);
    return nodes.empty() ? DbRef<TsFwConstrainedGeometry>() : DbRef<TsFwConstrainedGeometry>(nodes.front());
}

// Answers 1 for a host of sketch geometry and for a dimension bound to a constraint. Geometry is
// asked first, since that lookup runs off the index while the other walks the constraints.
int TsFwConstraintGroup::isInConstGroup(const TsDbObject* object) const
{
    if (object == nullptr || TsDbEntity::cast(object) == nullptr)
        return 0;
    if (!refFindHostEntity(object->objectId()).isNull())
        return 1;
    // A dimension of the sketch: a constraint bound to the host entity.
    return refFindConstraint(object->objectId()).isNull() ? 0 : 1;
}

Fw::Status TsFwConstraintGroup::objectErased(const TsDbObject* object, bool erasing)
{
    // Only a real erasure of something else matters: un-erasing, the erasure of a constraint
    // group, and erasures seen while this group is itself going are let through without a change.
    if (object == nullptr || !erasing || TsFwConstraintGroup::cast(object) != nullptr || isErasing() || isErased())
        return Fw::eOk;
    const auto* entity = TsDbEntity::cast(object);
    // Visibility is tested before the kind of entity, so a hidden dimension or curve never reaches
    // the branches that remove its constraint or node.
    if (entity != nullptr && entity->visibility() != TsDb::kVisible) {
        // A hidden entity is the sketch's own business: it comes back when
        // the transaction ends. The group is written so that an undo or an
        // abort drops the flag with the rest of the transaction.
        assertWriteEnabled();
        setRecoverObjectErasure(1);
        return Fw::eOk;
    }
    if (entity != nullptr && TsDbDimension::cast(entity) != nullptr) {
        // The user took the dimension away: its constraint goes with it.
        const DbRef<TsFwGeomConstraint> constraint = refFindConstraint(object->objectId());
        if (!constraint.isNull()) {
            assertWriteEnabled();
            eraseConstraintNode(constraint, 1);
        }
        return Fw::eOk;
    }
    if (entity == nullptr || TsDbCurve::cast(entity) == nullptr)
        return Fw::eGenericError;
    const DbRef<TsFwConstrainedGeometry> node = refFindHostEntity(object->objectId());
    if (node.isNull() || TsFwConstrainedPoint::cast(tsmePeekObject(node.id())) != nullptr)
        return Fw::eGenericError;
    TsDbObjectId record;
    {
        // The scope closes the node before the removal below, which erases it. Only the ids of
        // node and record are carried out of it.
        DbRef<TsFwConstrainedGeometry> g(node.id(), TsDb::kForRead);
        if (!g.isOpen() || g->isReadOnly())
            return Fw::eGenericError;
        record = g->refTsFwVirtualGeometry().id();
    }
    assertWriteEnabled();
    // While mAskingNodes is set, the pair is queued in mLeaving and the graph stays as it is;
    // otherwise the node is removed at once.
    if (mAskingNodes)
        mLeaving.emplace_back(node.id(), record);
    else
        removeErasedCurve(node.id(), record);
    return Fw::eGenericError;
}

// Takes out the points that hang on the curve first and the curve's own node last. The points are
// recognised by the record id of their curve, so that id has to be the one the node stood on.
void TsFwConstraintGroup::removeErasedCurve(const TsDbObjectId& node, const TsDbObjectId& record)
{
    assertWriteEnabled();
    // The curve's end and centre points leave the points they were merged
    // into; a point left with nothing goes too.
    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    getGeometryNodes(geometry);
    for (int i = 0; i < geometry.length(); ++i) {
        // The typed open also serves as the test of kind: a node that is no point does not open
        // and is passed over.
        DbRef<TsFwConstrainedPoint> p(geometry[i].id(), TsDb::kForWrite);
        if (!p.isOpen())
            continue;
        DbRefTsMeValArray<TsFwVirtualPoint> points;
        // The loop runs over this local list, so removePoint can shrink the node's own list
        // without upsetting the index k.
        p->getPointList(points);
        for (int k = 0; k < points.length(); ++k) {
            DbRef<TsFwVirtualImplicitPoint> ip(points[k].id(), TsDb::kForRead);
            if (!ip.isOpen() || ip->refTsFwVirtualCurve().id() != record)
                continue;
            // The read access has to end here, because the same record is opened for write a few
            // lines further on to be erased.
            ip.release();
            p->removePoint(DbRef<TsFwVirtualPoint>(points[k].id()));
            DbRef<TsFwVirtualPoint> gone(points[k].id(), TsDb::kForWrite);
            if (gone.isOpen())
                gone->erase(true);
        }
        // Read while the node is still open, then the node is closed so that it can be deleted. A
        // corner merged from ends of curves A and B outlives A through B's record; a point with
        // nothing but A's end does not.
        const bool empty = p->isValid() == 0;
        p.release();
        if (empty)
            deleteGeometryNode(DbRef<TsFwConstrainedGeometry>(geometry[i].id()), 1);
    }
    eraseGeometryNode(DbRef<TsFwConstrainedGeometry>(node));
}

// Returns how many entities came back. One that cannot be opened, or refuses to be restored, is
// skipped and does not stop the rest.
int TsFwConstraintGroup::unEraseHostEntities() const
{
    const std::vector<TsDbObjectId> entities = hostObjects();
    int restored = 0;
    for (const TsDbObjectId& id : entities) {
        if (id.isNull() || !id.isErased())
            continue;
        TsDbObject* obj = nullptr;
        // The last argument asks for erased objects as well; a plain open would refuse exactly
        // those this method is after.
        if (tsdbOpenObject(obj, id, TsDb::kForWrite, true) != Tsrn::eOk)
            continue;
        if (obj->erase(false) == Tsrn::eOk)
            ++restored;
        // Closed whether or not the erasure was undone, since the open succeeded in both cases.
        obj->close();
    }
    return restored;
}

// Only asks and stops at the first changed curve; it does not call initCache.
// refreshFromHostEntities runs the same test and then takes the new geometry over.
bool TsFwConstraintGroup::hostEntitiesChanged() const
{
    const TsGeMatrix3d a = mLocalToWorld.inverse();
    const TsGeMatrix3d b = mPartInstance.inverse();
    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    getGeometryNodes(geometry);
    for (int i = 0; i < geometry.length(); ++i) {
        DbRef<TsFwConstrainedGeometry> g(geometry[i].id(), TsDb::kForRead);
        if (!g.isOpen())
            continue;
        // A record that is no curve does not open as TsFwVirtualCurve, so point records drop out
        // here.
        DbRef<TsFwVirtualCurve> c(g->refTsFwVirtualGeometry().id(), TsDb::kForWrite);
        if (c.isOpen() && c->geometryHasChanged(a, b))
            return true;
    }
    return false;
}

// Works in two passes: changed curves read their host again, then the points merged with their
// ends follow. Returns 1 when a curve was refreshed and 0 when nothing had to be done.
int TsFwConstraintGroup::refreshFromHostEntities()
{
    const TsGeMatrix3d a = mLocalToWorld.inverse();
    const TsGeMatrix3d b = mPartInstance.inverse();
    std::set<TsDbObjectId> changed;
    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    getGeometryNodes(geometry);
    for (int i = 0; i < geometry.length(); ++i) {
        DbRef<TsFwConstrainedGeometry> g(geometry[i].id(), TsDb::kForRead);
        if (!g.isOpen() || TsFwConstrainedPoint::cast(g.get()) != nullptr)
            continue;
        DbRef<TsFwVirtualCurve> c(g->refTsFwVirtualGeometry().id(), TsDb::kForWrite);
        // initCache runs only for curves that report a change. One whose cache cannot be filled
        // stays out of the set, so no point is moved on its account.
        if (c.isOpen() && c->geometryHasChanged(a, b) && c->initCache(a, b) != 0)
            changed.insert(c.id());
    }
    // Without a refreshed curve neither the points nor the solver's system is touched.
    if (changed.empty())
        return 0;
    // A point merged with an end of a changed curve goes where that end is now.
    for (int i = 0; i < geometry.length(); ++i) {
        DbRef<TsFwConstrainedPoint> p(geometry[i].id(), TsDb::kForRead);
        if (!p.isOpen())
            continue;
        DbRefTsMeValArray<TsFwVirtualPoint> points;
        p->getPointList(points);
        p.release();
        bool found = false;
        TsGePoint3d at;
        // The first record on a changed curve settles the position. If two changed curves meet in
        // this point, the one listed first decides.
        for (int k = 0; k < points.length() && !found; ++k) {
            DbRef<TsFwVirtualImplicitPoint> ip(points[k].id(), TsDb::kForRead);
            if (ip.isOpen() && changed.count(ip->refTsFwVirtualCurve().id()) != 0) {
                at = ip->thePoint();
                found = true;
            }
        }
        if (!found)
            continue;
        for (int k = 0; k < points.length(); ++k) {
            DbRef<TsFwVirtualImplicitPoint> ip(points[k].id(), TsDb::kForWrite);
            // Records on changed curves already have their place from the host; the others are
            // pulled to it. If A's end is now at (5,0) and B did not change, B's merged end is set
            // to (5,0).
            if (ip.isOpen() && changed.count(ip->refTsFwVirtualCurve().id()) == 0)
                ip->setPoint(at);
        }
    }
    // Comes after curves and points are both in place, so that the solver is rebuilt from geometry
    // that fits together.
    regenDimensionSystem();
    return 1;
}

// Tries the write access an erasure needs: each live host entity is opened for write and closed
// unchanged. The first refusal is returned as it is; eOk also covers a sketch without host
// entities.
Tsrn::ErrorStatus TsFwConstraintGroup::checkHostEntitiesErasable() const
{
    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    getGeometryNodes(geometry);
    for (int i = 0; i < geometry.length(); ++i) {
        DbRef<TsFwConstrainedGeometry> g(geometry[i].id(), TsDb::kForRead);
        if (!g.isOpen())
            continue;
        for (const TsDbObjectId& record : recordsOf(*g.get())) {
            const TsDbObjectId entity = hostEntityOf(record);
            if (entity.isNull() || entity.isErased())
                continue;
            TsDbObject* obj = nullptr;
            const Tsrn::ErrorStatus es = tsdbOpenObject(obj, entity, TsDb::kForWrite);
            if (es != Tsrn::eOk)
                return es;
            // Closed at once, because another record may stand on the same entity, and a second
            // open for write would fail while this one lasted.
            obj->close();
        }
    }
    return Tsrn::eOk;
}
