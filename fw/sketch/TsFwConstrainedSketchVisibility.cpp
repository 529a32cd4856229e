// The sketch feature's visibility, erasure, audit of its plane, copies of its
// host entities and the feature that consumes it.
#include "sketch/TsFwConstrainedSketch.h"

#include "app/TsFwAppl.h"
#include "app/TsFwEditorReactor.h"
#include "app/TsFwService.h"
#include "depmgr/TsFwDepMgr.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "sketch/TsFwSketchReactor.h"

#include <tsdb/TsDbIdMapping.h>
#include <tsme/DbUtil.h>
#include <tsme/TsMeDGraph.h>
#include <tsme/TsMeObject.h>
#include <tsme/TsMeQueues.h>

void TsFwConstrainedSketch::blank()
{
    DbRef<TsFwConstraintGroup> group(mGroup.id(), TsDb::kForWrite);
    if (group.isOpen())
        group->blank();
}

void TsFwConstrainedSketch::unblank()
{
    if (isFlagBitOn(kExcluded))
        return;
    showGroup();
}

void TsFwConstrainedSketch::unconsume()
{
    backup();
    setFlagBitOff(kConsumed);
    showGroup();
}

void TsFwConstrainedSketch::showGroup()
{
    // A part held in a block keeps its sketch's host entities beside it, in
    // the block: they are made again there, never in model space.
    TsDbObjectId owner = DbUtil::getMSpace(database());
    if (const TsDbObject* part = tsmePeekObject(partId()); part != nullptr && !part->ownerId().isNull())
        owner = part->ownerId();
    bool hasReactor = false;
    {
        DbRef<TsFwConstraintGroup> group(mGroup.id(), TsDb::kForRead);
        if (!group.isOpen())
            return;
        hasReactor = !group->reactor().isNull();
    }
    if (!hasReactor)
        plantReactor();
    DbRef<TsFwConstraintGroup> group(mGroup.id(), TsDb::kForWrite);
    if (group.isOpen())
        group->unblank(owner, TsDbObjectId());
}

void TsFwConstrainedSketch::suppressVisibility()
{
    if (isFlagBitOn(kConsumed) || isFlagBitOn(kVisibilitySuppressed))
        return;
    setFlagBitOn(kVisibilitySuppressed);
    blank();
}

void TsFwConstrainedSketch::restoreSuppressedVisibility()
{
    if (!isFlagBitOn(kVisibilitySuppressed))
        return;
    setFlagBitOff(kVisibilitySuppressed);
    unblank();
}

Tsrn::ErrorStatus TsFwConstrainedSketch::subErase(bool erasing)
{
    if (erasing && !isUndoing() && !isTransactionAborting()) {
        // Everything that goes with the sketch is checked first: a sketch
        // that cannot take its group or a host entity along stays whole.
        if (!mGroup.isNull() && !mGroup.id().isErased()) {
            DbRef<TsFwConstraintGroup> group(mGroup.id(), TsDb::kForWrite);
            if (!group.isOpen())
                return group.openStatus();
            if (const Tsrn::ErrorStatus es = group->checkHostEntitiesErasable(); es != Tsrn::eOk)
                return es;
            backup();
            if (const Tsrn::ErrorStatus es = group->erase(); es != Tsrn::eOk)
                return es;
        } else {
            backup();
        }
    }
    TsFwSketchFeat::subErase(erasing);
    return Tsrn::eOk;
}

bool TsFwConstrainedSketch::auditPlane(int& errorsFound, int& errorsFixed)
{
    const TsDbObjectId plane = sketchPlane();
    if (!plane.isNull() && !plane.isErased() &&
        TsFwDatumOrientedPlane::cast(tsmePeekObject(plane)) != nullptr)
        return true;
    // A sketch without its plane cannot be placed: it goes with its dependants.
    TsMeDGrNodeTsMeDbRefArray nodes;
    nodes.append(DbRef<TsMeDGrNode>(objectId()));
    {
        DbRef<TsFwDepMgr> mgr(getDepMgr().id(), TsDb::kForWrite);
        if (mgr.isOpen())
            mgr->eraseAffected(nodes, 1);
    }
    if (!isErased())
        erase(); // open here, so the manager passed over it
    ++errorsFound;
    ++errorsFixed;
    return false;
}

Fw::Status TsFwConstrainedSketch::objectCopied(const TsDbObject* source, const TsDbObject* copy)
{
    if (isErased() || source == nullptr || copy == nullptr)
        return Fw::eOk;
    {
        DbRef<TsFwConstraintGroup> group(mGroup.id(), TsDb::kForRead);
        if (!group.isOpen() || group->isInConstGroup(source) == 0)
            return Fw::eOk;
    }
    TsDbIdMapping* map = TsFwEditorReactor::dcMap();
    if (map == nullptr || !map->lookup(partId()).isNull())
        return Fw::eOk; // no clone, or the whole part is copied with its sketches
    TsFwPartInstance active;
    TsDbDatabase* serviceDb = nullptr;
    {
        DbRef<TsFwAppl> appl = TsFwService::appl();
        DbRef<TsFwAppl> open(appl.id(), TsDb::kForRead);
        if (!open.isOpen())
            return Fw::eOk;
        active = open->activePartInst();
        serviceDb = open->database();
    }
    const std::vector<TsDbObjectId>& path = active.idArray();
    if (active.part().id() != partId() || path.size() < 2)
        return Fw::eOk;
    if (map->lookup(path.back()).isNull())
        return Fw::eOk;
    const TsDbObjectId copyId = copy->objectId();
    if (TsFwEditorReactor::dcContext() != TsDb::kDcCopy) {
        addDeepClonePair(source->objectId(), copyId);
        return Fw::eOk;
    }
    // A copy of the part's block reference carries the part: the entity copied
    // along with it is not wanted once the command ends.
    processAtEndOfCommand([copyId, serviceDb]() {
        TsDbObject* obj = nullptr;
        if (copyId.isErased() || tsdbOpenObject(obj, copyId, TsDb::kForWrite) != Tsrn::eOk)
            return;
        if (obj->database() == serviceDb)
            obj->erase();
        obj->close();
    });
    return Fw::eOk;
}

DbRef<TsFwFeature> TsFwConstrainedSketch::getAssociatedFeature() const
{
    TsMeDGrNodeTsMeDbRefArray from, affected;
    from.append(DbRef<TsMeDGrNode>(objectId()));
    {
        DbRef<TsFwDepMgr> mgr(getDepMgr().id(), TsDb::kForRead);
        if (!mgr.isOpen())
            return {};
        mgr->findAffectedNodes(from, &affected, &TsMeDGraph::rFIFOSelectNode, &TsMeDGraph::bExcludeEdgeNodes);
    }
    for (int i = 0; i < affected.length(); ++i) {
        if (affected[i].id() == objectId())
            continue;
        DbRef<TsFwFeature> f(affected[i].id(), TsDb::kForRead);
        if (!f.isOpen())
            continue;
        TsFwFeatureTsMeDbRefArray consumed;
        f->getConsumedSketch(consumed);
        for (int k = 0; k < consumed.length(); ++k)
            if (consumed[k].id() == objectId())
                return DbRef<TsFwFeature>(affected[i].id());
    }
    return {};
}
