// What the drawing expects of the group as a persistent object.
#include "sketch/TsFwConstraintGroup.h"

#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepMgr.h"
#include "feature/TsFwFeature.h"
#include "part/TsFwPart.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwExplicitConstr.h"
#include "sketch/TsFwVirtualGeometry.h"

#include <tsdb/entities/TsDbCurve.h>
#include <tsme/TsMeDGraph.h>
#include <tsme/TsMeDatabase.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>

namespace {
// Null and already erased ids are passed over, so a caller may hand in the same object twice, or a
// reference that was never set. An object that cannot be opened for write is left as it is,
// without an error.
void eraseIfLive(const TsDbObjectId& id)
{
    if (id.isNull() || id.isErased())
        return;
    DbRef<TsMeObject> obj(id, TsDb::kForWrite);
    if (obj.isOpen())
        obj->erase();
}
} // namespace

Tsrn::ErrorStatus TsFwConstraintGroup::subErase(bool erasing)
{
    // Only a fresh erase is carried on to the members. Unerase, undo and transaction abort go
    // straight to the base class and touch none of them here.
    if (!erasing || isUndoing() || isTransactionAborting())
        return TsMeUGraph::subErase(erasing);
    // The flag is raised before the first member goes, so it is already set for code that runs
    // during their erase.
    setErasing(1);
    backup();
    const auto& nodes = getGraphNodes();
    for (int i = 0; i < nodes.length(); ++i)
        eraseIfLive(nodes[i].id());
    // The datums are erased through their own references. One that was also among the graph nodes
    // is erased by now and is skipped.
    eraseIfLive(mHorizontalDatum.id());
    eraseIfLive(mVerticalDatum.id());
    eraseIfLive(mDatumPoint.id());
    // The solver outlives the nodes and datums but is gone before the containers are erased.
    mSolver.reset();
    for (int i = 0; i < mContainers.length(); ++i)
        eraseIfLive(mContainers[i].id());
    return TsMeUGraph::subErase(erasing);
}

namespace {

// The parts of the features the parameter drives, breadth first (edge nodes left out).
std::vector<TsDbObjectId> partsDrivenBy(const TsDbObjectId& parameter)
{
    // One entry is added per feature, without removing repeats: two affected features of one part
    // list that part twice. The order is that of the graph walk.
    std::vector<TsDbObjectId> parts;
    TsMeDGrNodeTsMeDbRefArray from, affected;
    from.append(parameter);
    {
        DbRef<TsFwParam> p(parameter, TsDb::kForRead);
        // A parameter that does not open gives a null manager id. The manager then does not open
        // either, affected stays empty and so does the result.
        DbRef<TsFwDepMgr> mgr(p.isOpen() ? p->getDepMgr().id() : TsDbObjectId(), TsDb::kForRead);
        if (mgr.isOpen())
            mgr->findAffectedNodes(from, &affected, &TsMeDGraph::rFIFOSelectNode, &TsMeDGraph::bExcludeEdgeNodes);
    }
    // Read in place: the sketch reached may be the caller, open for write
    // (its post-restore repairs its dimensions).
    for (int i = 0; i < affected.length(); ++i)
        if (const auto* f = TsFwFeature::cast(tsmePeekObject(affected[i].id())); f != nullptr && !f->isErased())
            parts.push_back(f->partId());
    return parts;
}

} // namespace

// Returns 1 with both ids set, or 0 with parameter null. When the dimension has no parameter, part
// is not written at all, so callers should go by the return value.
int TsFwConstraintGroup::findPartDrivenByConstraintParameter(const TsDbObjectId& dimension, TsDbObjectId& part,
                                                             TsDbObjectId& parameter)
{
    {
        // The inner block closes the dimension before the graph is walked.
        DbRef<TsFwExplicitConstr> d(dimension, TsDb::kForRead);
        parameter = d.isOpen() ? d->refparamConstraintValue().id() : TsDbObjectId();
    }
    if (parameter.isNull())
        return 0;
    const std::vector<TsDbObjectId> parts = partsDrivenBy(parameter);
    // For driven parts A, B this gives B, while findDimensionPartAndParam gives A. Only the last
    // entry counts: if it is null the result is 0, even when an earlier one is not.
    part = parts.empty() ? TsDbObjectId() : parts.back(); // the last one wins
    if (!part.isNull())
        return 1;
    parameter = TsDbObjectId();
    return 0;
}

// Reads the dimension through the caller's pointer instead of opening it; a null pointer gives 0.
// Both outputs are overwritten in every case and both are null when 0 is returned.
int TsFwConstraintGroup::findDimensionPartAndParam(const TsFwExplicitConstr* dimension, DbRef<TsFwPart>& part,
                                                   DbRef<TsFwParam>& param)
{
    param = dimension != nullptr ? DbRef<TsFwParam>(dimension->refparamConstraintValue().id()) : DbRef<TsFwParam>();
    part = DbRef<TsFwPart>();
    if (!param.isNull()) {
        const std::vector<TsDbObjectId> parts = partsDrivenBy(param.id());
        // Takes the first part of the walk, the one nearest the parameter.
        if (!parts.empty())
            part = DbRef<TsFwPart>(parts.front());
    }
    if (!part.isNull())
        return 1;
    param = DbRef<TsFwParam>();
    return 0;
}

// Control geometry is left out here, whereas queueTsDbEntities includes it. Entities are added to
// what out already holds.
void TsFwConstraintGroup::collectDisplayEntities(DbRefTsMeValSet<TsDbEntity>& out) const
{
    TsFwConstrainedGeometryTsMeDbRefArray nodes;
    getGeometryNodes(nodes);
    for (int i = 0; i < nodes.length(); ++i) {
        DbRef<TsFwConstrainedGeometry> node(nodes[i].id(), TsDb::kForRead);
        if (!node.isOpen())
            continue;
        DbRef<TsFwVirtualGeometry> record(node->refTsFwVirtualGeometry().id(), TsDb::kForRead);
        DbRef<TsDbCurve> curve;
        if (record.isOpen() && record->isControlGeometry() == 0 && record->getContainedTsDbCurve(curve) &&
            !curve.id().isNull())
            out.add(curve.id());
    }
}

// Appends to the array without clearing it; the two flags choose independently, geometry curves
// going in before constraint entities.
void TsFwConstraintGroup::queueTsDbEntities(DbRefTsMeValArray<TsDbEntity>& entities, bool geometry,
                                            bool constraints) const
{
    if (geometry) {
        TsFwConstrainedGeometryTsMeDbRefArray nodes;
        getGeometryNodes(nodes);
        for (int i = 0; i < nodes.length(); ++i) {
            DbRef<TsFwConstrainedGeometry> node(nodes[i].id(), TsDb::kForRead);
            // A node that does not open yields a null id, so its record stays closed and the node
            // is skipped.
            DbRef<TsFwVirtualGeometry> record(node.isOpen() ? node->refTsFwVirtualGeometry().id() : TsDbObjectId(),
                                              TsDb::kForRead);
            DbRef<TsDbCurve> curve;
            if (record.isOpen() && record->getContainedTsDbCurve(curve) && !curve.id().isNull())
                entities.append(curve.id());
        }
    }
    if (constraints) {
        TsFwGeomConstraintTsMeDbRefArray nodes;
        getConstraintNodes(nodes);
        for (int i = 0; i < nodes.length(); ++i) {
            DbRef<TsFwGeomConstraint> c(nodes[i].id(), TsDb::kForRead);
            DbRef<TsDbEntity> entity;
            if (c.isOpen() && c->getContainedTsDbEntity(entity) && !entity.id().isNull())
                entities.append(entity.id());
        }
    }
}

// Searches every part's features for the first live sketch that refers to this group. When there
// is none, sketch keeps the value it came in with, so pass a null one to be able to tell.
void TsFwConstraintGroup::getAssociatedSketch(const DbRef<TsFwConstraintGroup>& group,
                                              DbRef<TsFwConstrainedSketch>& sketch)
{
    // Only the database is needed, so the group is read in place; it may be open already, as when
    // dirty() calls this on itself.
    const TsDbObject* g = tsmePeekObject(group.id());
    DbRef<TsFwDepMgr> mgr(g != nullptr ? TsFwAppl::getDepMgr(g->database()).id() : TsDbObjectId(), TsDb::kForRead);
    if (!mgr.isOpen())
        return;
    TsFwDepMgr::PartArray parts;
    mgr->getAllParts(parts, 0, 0);
    for (int p = 0; p < parts.length(); ++p) {
        DbRef<TsFwPart> part(parts[p].id(), TsDb::kForRead);
        if (!part.isOpen())
            continue;
        const TsFwFeatureTsMeDbRefArray& features = part->getAllFeatures();
        for (int i = 0; i < features.length(); ++i) {
            // Read in place: the sketch's reactor may hold it open.
            const auto* s = TsFwConstrainedSketch::cast(tsmePeekObject(features[i].id()));
            // An erased sketch can still carry the group's id, so it must not count as the owner.
            if (s != nullptr && !s->isErased() && s->refConstraintGroup().id() == group.id()) {
                sketch = DbRef<TsFwConstrainedSketch>(features[i].id());
                return;
            }
        }
    }
}

// Does nothing unless an xref is being edited in place. Passing the sketch spares the search
// through all parts; a null pointer or null reference falls back to that search.
void TsFwConstraintGroup::dirty(const DbRef<TsFwConstrainedSketch>* sketch) const
{
    const TsMeDoc doc = TsMeService::currentDoc();
    if (doc.isNull() || !doc.xrefEditInProgress())
        return;
    DbRef<TsFwConstrainedSketch> owner;
    if (sketch != nullptr && !sketch->isNull())
        owner = *sketch;
    else
        getAssociatedSketch(DbRef<TsFwConstraintGroup>(objectId()), owner);
    if (owner.isNull())
        return;
    DbRef<TsFwConstrainedSketch> s(owner.id(), TsDb::kForRead);
    const TsDbObject* part = s.isOpen() ? tsmePeekObject(s->partId()) : nullptr;
    // The database marked is the one the part lives in, which need not be the current document's.
    if (part != nullptr)
        TsMeDatabase::dirty(part->database());
}
