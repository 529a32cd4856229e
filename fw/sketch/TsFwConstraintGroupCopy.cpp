// Moving a constraint group as a whole and copying it.
#include "sketch/SketchResolverDb.h"
#include "sketch/TsFwAngleConstr.h"
#include "sketch/TsFwConstraintGroup.h"

#include <tsdb/TsDbDatabase.h>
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
    if (commit != 0)
        return commitUpdate() == 0 ? 1000 : 0;
    return 0;
}

Fw::Status TsFwConstraintGroup::replicateConstraintGroup(SketchResolverDb* resolver,
                                                         DbRef<TsFwConstraintGroup>* copy) const
{
    assertReadEnabled();
    TsDbDatabase* db = database();
    if (db == nullptr || resolver == nullptr || copy == nullptr)
        return Fw::eBadInput;
    std::unordered_map<TsDbObjectId, TsDbObjectId> replica;
    const auto replicaOf = [&](const TsDbObjectId& old) {
        const auto at = replica.find(old);
        return at == replica.end() ? TsDbObjectId() : at->second;
    };
    // Nodes first (each geometry node with a copy of its record), then their
    // connections among the copies.
    std::vector<TsDbObjectId> made;
    const auto& nodes = getGraphNodes();
    for (int i = 0; i < nodes.length(); ++i) {
        DbRef<TsMeUGrNode> old(nodes[i].id(), TsDb::kForRead);
        if (!old.isOpen()) {
            resolver->addUnresolved(nodes[i].id());
            continue;
        }
        TsDbObjectId recordCopy;
        if (const auto* g = TsFwConstrainedGeometry::cast(old.get())) {
            DbRef<TsFwVirtualGeometry> record(g->refTsFwVirtualGeometry().id(), TsDb::kForRead);
            TsDbObject* r = record.isOpen() ? cloneOf(record.get(), db, recordCopy) : nullptr;
            if (r == nullptr)
                return Fw::eGenericError;
            r->close();
            resolver->addPair(DbRef<TsMeObject>(recordCopy), DbRef<TsMeObject>(record.id()));
        }
        TsDbObjectId id;
        TsDbObject* n = cloneOf(old.get(), db, id);
        if (n == nullptr)
            return Fw::eGenericError;
        if (auto* g = TsFwConstrainedGeometry::cast(n))
            g->setTsFwVirtualGeometry(DbRef<TsFwVirtualGeometry>(recordCopy));
        n->close();
        replica[nodes[i].id()] = id;
        made.push_back(id);
        resolver->addPair(DbRef<TsMeObject>(id), DbRef<TsMeObject>(nodes[i].id()));
    }
    for (const TsDbObjectId& id : made) {
        DbRef<TsMeUGrNode> n(id, TsDb::kForWrite);
        if (n.isOpen())
            n->remapConnections(replicaOf);
    }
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
    group->close();
    resolver->addPair(DbRef<TsMeObject>(groupId), DbRef<TsMeObject>(objectId()));
    *copy = DbRef<TsFwConstraintGroup>(groupId);
    return Fw::eOk;
}
