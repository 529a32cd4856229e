// Moving a constraint group as a whole and copying it.
#include "app/TsFwEditorReactor.h"
#include "sketch/SketchResolverDb.h"
#include "sketch/TsFwAngleConstr.h"
#include "sketch/TsFwCompositeConstraint.h"
#include "sketch/TsFwConstrainedSegmentedSpline.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwExplicitConstr.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDbDimension.h>
#include <tsme/TsMeStatus.h>

#include <unordered_map>

namespace {
// A new object of the source's class with the source's filed fields, added to
// the database and open for write; null when the class cannot be made.
TsDbObject* cloneOf(const TsDbObject* source, TsDbDatabase* db, TsDbObjectId& id)
{
    TsRxObject* made = source->isA() != nullptr ? source->isA()->create() : nullptr;
    auto* obj = TsDbObject::cast(made);
    if (obj == nullptr) {
        delete made;
        return nullptr;
    }
    if (db->addTsDbObject(id, obj) != Tsrn::eOk) {
        delete obj;
        return nullptr;
    }
    if (obj->copyFrom(source) != Tsrn::eOk) {
        obj->erase();
        obj->close();
        return nullptr;
    }
    return obj;
}
} // namespace

int TsFwConstraintGroup::transformBy(const TsGeMatrix3d& m, int commit)
{
    const TsGeMatrix3d moved = m * mLocalToWorld;
    if (!isRigidPlacement(moved))
        return Fw::eBadInput;
    backup();
    if (m.det() < 0.0) {
        // A mirrored sketch has no angle the dimensions could still mean.
        TsFwGeomConstraintTsMeDbRefArray constraints;
        getConstraintNodes(constraints);
        for (int i = 0; i < constraints.length(); ++i) {
            bool angle = false;
            {
                DbRef<TsFwGeomConstraint> c(constraints[i].id(), TsDb::kForRead);
                angle = c.isOpen() && TsFwAngleConstr::cast(c.get()) != nullptr;
            }
            if (angle)
                eraseConstraintNode(DbRef<TsFwGeomConstraint>(constraints[i].id()), 1);
        }
    }
    mLocalToWorld = moved;
    if (commit == 0)
        return 0;
    // The host dimensions go along whole (dimension line and text with the
    // extension lines): the solve's write-back only places the extension lines.
    TsFwGeomConstraintTsMeDbRefArray constraints;
    getConstraintNodes(constraints);
    for (int i = 0; i < constraints.length(); ++i) {
        DbRef<TsFwExplicitConstr> d(constraints[i].id(), TsDb::kForRead);
        DbRef<TsDbDimension> entity; // opened for write
        if (d.isOpen() && d->dimEntity(entity) == Fw::eOk && entity.get() != nullptr)
            entity->transformBy(m);
    }
    return commitUpdate() == 0 ? 1000 : 0;
}

Fw::Status TsFwConstraintGroup::replicateConstraintGroup(SketchResolverDb* resolver,
                                                         DbRef<TsFwConstraintGroup>* copy) const
{
    assertReadEnabled();
    // The copy lives in the drawing of the graph it is copied into (another
    // drawing's when a drawing is inserted), else beside the source.
    TsDbDatabase* db = database();
    if (resolver != nullptr && resolver->nodeResolver() != nullptr &&
        resolver->nodeResolver()->graph().id().database() != nullptr)
        db = resolver->nodeResolver()->graph().id().database();
    if (db == nullptr || resolver == nullptr || copy == nullptr)
        return Fw::eBadInput;
    std::unordered_map<TsDbObjectId, TsDbObjectId> replica;
    const auto replicaOf = [&](const TsDbObjectId& old) {
        const auto at = replica.find(old);
        return at == replica.end() ? TsDbObjectId() : at->second;
    };
    resolver->setSourceGraph(objectId());
    // Nodes first, then their records (curves before points: an end point
    // finds the copy of its curve through the copied curve node), then their
    // connections among the copies.
    std::vector<TsDbObjectId> made;
    std::vector<std::pair<TsDbObjectId, TsDbObjectId>> geometryNodes; // old, new
    TsFwConstrainedSegmentedSpline::scan(*this);
    const auto& nodes = getGraphNodes();
    for (int i = 0; i < nodes.length(); ++i) {
        // A dimension's copy starts from the look its host dimension has now.
        if (TsFwExplicitConstr::cast(tsmePeekObject(nodes[i].id())) != nullptr) {
            DbRef<TsFwExplicitConstr> source(nodes[i].id(), TsDb::kForWrite);
            if (source.isOpen())
                source->dimCapture();
        }
        DbRef<TsMeUGrNode> old(nodes[i].id(), TsDb::kForRead);
        if (!old.isOpen()) {
            resolver->addUnresolved(nodes[i].id());
            continue;
        }
        TsDbObjectId id;
        TsDbObject* n = cloneOf(old.get(), db, id);
        if (n == nullptr) {
            TsFwConstrainedSegmentedSpline::forgetReplicas();
            return Fw::eGenericError;
        }
        if (auto* dim = TsFwExplicitConstr::cast(n)) {
            Fw::Status st = dim->replicateHostDimension(*TsFwExplicitConstr::cast(old.get()));
            if (st == Fw::eOk)
                st = dim->replicateParameter(*TsFwExplicitConstr::cast(old.get()), resolver->nodeResolver());
            if (st != Fw::eOk) {
                n->close();
                TsFwConstrainedSegmentedSpline::forgetReplicas();
                return st;
            }
        }
        if (auto* composite = TsFwCompositeConstraint::cast(n)) {
            // The copy must not share its members with the source.
            const Fw::Status st = composite->replicateNode(resolver, *TsFwCompositeConstraint::cast(old.get()));
            if (st != Fw::eOk) {
                n->close();
                return st;
            }
        }
        if (TsFwConstrainedGeometry::cast(n) != nullptr)
            geometryNodes.emplace_back(nodes[i].id(), id);
        n->close();
        replica[nodes[i].id()] = id;
        made.push_back(id);
        resolver->addPair(DbRef<TsMeObject>(id), DbRef<TsMeObject>(nodes[i].id()));
    }
    // Whether the source shows host entities: an insert drops the clones the
    // host made of them, and the copy makes its own.
    bool shown = false;
    // Each copied node takes replicas of its source's records: curves before
    // points, an end point finding the copy of its curve through the copied
    // curve node.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& [oldId, newId] : geometryNodes) {
            DbRef<TsFwConstrainedGeometry> old(oldId, TsDb::kForRead);
            if (!old.isOpen() || (TsFwConstrainedPoint::cast(old.get()) != nullptr) != (pass == 1))
                continue;
            if (DbRef<TsFwVirtualGeometry> record(old->refTsFwVirtualGeometry().id(), TsDb::kForRead);
                record.isOpen()) {
                DbRef<TsDbEntity> entity;
                if (record->sketchEntity(entity) == Fw::eOk && !entity.isNull())
                    shown = true;
            }
            DbRef<TsFwConstrainedGeometry> g(newId, TsDb::kForWrite);
            const int st = g.isOpen() ? g->replicateNode(resolver, *old.get()) : kRecordNotReplicated;
            if (st != TsMe::eOk) {
                TsFwConstrainedSegmentedSpline::forgetReplicas();
                return static_cast<Fw::Status>(st);
            }
        }
    }
    for (const TsDbObjectId& id : made) {
        DbRef<TsMeUGrNode> n(id, TsDb::kForWrite);
        if (n.isOpen())
            n->remapConnections(replicaOf);
    }
    TsFwConstrainedSegmentedSpline::fixup(*this);
    auto* group = new TsFwConstraintGroup();
    group->mLocalToWorld = mLocalToWorld;
    group->mHorizontalDatum.setId(replicaOf(mHorizontalDatum.id()));
    group->mVerticalDatum.setId(replicaOf(mVerticalDatum.id()));
    group->mDatumPoint.setId(replicaOf(mDatumPoint.id()));
    for (int i = 0; i < mContainers.length(); ++i) {
        const DbRef<TsMeObject> mapped = resolver->lookup(DbRef<TsMeObject>(mContainers[i].id()));
        if (!mapped.isNull())
            group->mContainers.append(mapped.id());
    }
    TsDbObjectId groupId;
    if (db->addTsDbObject(groupId, group) != Tsrn::eOk) {
        delete group;
        return Fw::eGenericError;
    }
    for (const TsDbObjectId& id : made)
        group->addGraphNode(id);
    group->regenDimensionSystem();
    const TsDb::DeepCloneType kind = TsFwEditorReactor::dcContext();
    const TsDbObject* owner = TsFwEditorReactor::dcOwner();
    if (shown && owner != nullptr && (kind == TsDb::kDcInsert || kind == TsDb::kDcInsertCopy))
        group->unblank(owner->objectId(), TsDbObjectId());
    group->close();
    resolver->addPair(DbRef<TsMeObject>(groupId), DbRef<TsMeObject>(objectId()));
    *copy = DbRef<TsFwConstraintGroup>(groupId);
    return Fw::eOk;
}
