/*
 * Finds where parts are placed in the drawing, rolls a part back to a feature for editing, and
 * finds the feature that consumed a sketch, with small queries on the graph, the dialog setting
 * and the edit state beside them. An instance is built from a part and a path of ids, which starts
 * with the part and climbs through block references to model space; an empty path is used for a
 * part lying directly there. Objects opened with tsdbOpenObject are closed by hand, before any
 * early return that follows the open.
 */
#include "FwModellerInterface.h"

#include "TsFwAppl.h"
#include "TsFwDocInfo.h"
#include "depmgr/TsFwDepMgr.h"
#include "feature/FwCombineQueries.h"
#include "feature/TsFwFeatureId.h"
#include "part/TsFwPart.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDbBlockReference.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsEdDisplay.h>
#include <tsrn/TsRnSysVars.h>

#include <vector>

namespace {

bool inModelSpace(const TsDbObjectId& part)
{
    TsDbObject* obj = nullptr;
    if (tsdbOpenObject(obj, part, TsDb::kForRead) != Tsrn::eOk)
        return false;
    TsDbDatabase* db = obj->database();
    const bool result = db && obj->ownerId() == db->modelSpaceId();
    obj->close();
    return result;
}

// The block references (innermost first) that lead from `block` down to
// `target`, appended to the path; false when none does. Nesting deeper than
// a sound drawing holds ends the search.
bool findChain(const TsDbObjectId& block, const TsDbObjectId& target, std::vector<TsDbObjectId>& path, int depth)
{
    // Model space is depth 0, so blocks are read down to depth 64 and a call at 65 gives up. This
    // also bounds the recursion when blocks refer to each other in a circle.
    if (depth > 64)
        return false;
    std::vector<TsDbObjectId> entities;
    {
        TsDbBlockTableRecord* btr = nullptr;
        if (tsdbOpenObject(btr, block, TsDb::kForRead) != Tsrn::eOk)
            return false;
        // The ids are taken and the block closed before the recursion, so no block stays open
        // while nested ones are searched.
        entities = btr->entityIds(false);
        btr->close();
    }
    for (const TsDbObjectId& id : entities) {
        TsDbBlockReference* ref = nullptr;
        if (tsdbOpenObject(ref, id, TsDb::kForRead) != Tsrn::eOk)
            continue;
        const TsDbObjectId inserted = ref->blockTableRecord();
        ref->close();
        if (inserted == target || findChain(inserted, target, path, depth + 1)) {
            // Added on the way back up, which gives the innermost-first order: if model space
            // holds reference A to a block that holds reference B to the target, B is pushed first
            // and A second.
            path.push_back(id);
            return true;
        }
    }
    return false;
}

} // namespace

namespace FwModellerInterface {

int findAnyPartInst(TsFwPartInstance& instance)
{
    // The application object may be open already (its own post-restore asks):
    // the manager comes from the drawing's cached ids.
    TsFwDepMgr::PartArray parts;
    {
        // The manager is held only while the list is filled and is let go before the parts
        // themselves are opened.
        TsMeWriteAccess access(TsFwAppl::getDepMgr(nullptr).id());
        auto* mgr = TsFwDepMgr::cast(access.object());
        if (!mgr)
            return 0;
        mgr->getLocalParts(parts);
    }
    // Parts directly in model space are tried first, so one of them wins over a nested part that
    // stands earlier in the list.
    for (int i = 0; i < parts.length(); ++i)
        if (inModelSpace(parts[i].id())) {
            instance = TsFwPartInstance(DbRef<TsFwPart>(parts[i].id()), {});
            return 1;
        }
    for (int i = 0; i < parts.length(); ++i)
        if (findAnyPartInst(DbRef<TsFwPart>(parts[i].id()), instance))
            return 1;
    return 0;
}

int findAnyPartInst(const DbRef<TsFwPart>& part, TsFwPartInstance& instance)
{
    if (inModelSpace(part.id())) {
        instance = TsFwPartInstance(part, {});
        return 1;
    }
    TsDbObject* obj = nullptr;
    if (tsdbOpenObject(obj, part.id(), TsDb::kForRead) != Tsrn::eOk)
        return 0;
    const TsDbObjectId target = obj->ownerId();
    TsDbDatabase* db = obj->database();
    obj->close();
    std::vector<TsDbObjectId> refs;
    if (!db || !findChain(db->modelSpaceId(), target, refs, 0))
        return 0;
    // The part comes first, then the references from the inside out, as in {part, B, A} for B
    // nested in the block that A inserts.
    std::vector<TsDbObjectId> path{part.id()};
    path.insert(path.end(), refs.begin(), refs.end());
    instance = TsFwPartInstance(part, path);
    return 1;
}

} // namespace FwModellerInterface

namespace FwModellerInterface {

DbRef<TsMeDGrNode> findGraphNodeById(const TsMeDGraph& graph, const TsDbObjectId& id)
{
    // A node stands for itself: the node whose id is the object's.
    const TsMeDGrNodeTsMeDbRefSet& nodes = graph.getGraphNodes();
    for (int i = 0; i < nodes.length(); ++i)
        if (nodes[i].id() == id)
            return nodes[i];
    return DbRef<TsMeDGrNode>();
}

int doDialog()
{
    resbuf rb{};
    // A variable that cannot be read, or is not a short, gives 0 like the setting 0.
    if (tsedGetVar("CMDDIA", &rb) != TSRT_NORM)
        return 0;
    return rb.restype == TSRT_SHORT && rb.resval.rint != 0 ? 1 : 0;
}

bool isHostModelState17()
{
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    if (!info)
        return false;
    DbRef<TsFwDepMgr> mgr(info->getHostDepMgr().id(), TsDb::kForRead);
    return mgr.isOpen() && mgr->modelState() == FwModelState::XrefEdit;
}

} // namespace FwModellerInterface

namespace Klvx::Fw {

::Fw::Status rollback(const TsFwFeatureId& id, const DbRef<TsFwFeature>& feature, TsFwPartInstance& instance,
                      DbRef<TsFwPart>& part, TsGeMatrix3d& transform)
{
    // The part rolled back is that of the id's owner feature; the feature to edit may lie in
    // another part, which is handled further down.
    const DbRef<TsFwFeature> owner = id.ownerFeature();
    TsDbObjectId ownerPart;
    {
        DbRef<TsFwFeature> f(owner.id(), TsDb::kForRead);
        if (!f.isOpen())
            return ::Fw::eGenericError;
        ownerPart = f->part().id();
    }
    {
        DbRef<TsFwPart> p(ownerPart, TsDb::kForWrite);
        if (!p.isOpen())
            return ::Fw::eGenericError;
        // A failure up to here returns with instance, part and transform unchanged.
        const ::Fw::Status status = p->rollback(owner, 1);
        if (status != ::Fw::eOk)
            return status;
    }
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    // Without document info the id is null, the application is not opened and the active instance
    // stays default-constructed.
    DbRef<TsFwAppl> appl(info ? info->getHostAppl().id() : TsDbObjectId(), TsDb::kForRead);
    TsFwPartInstance active;
    if (appl.isOpen())
        active = appl->activePartInst();
    transform.setToIdentity();
    active.transform(transform, 1);
    instance = active;
    part = active.part();
    // Kept for drawing, because instance may be replaced by the tool body's instance below.
    const TsFwPartInstance shown = active;

    TsDbObjectId featurePart;
    {
        DbRef<TsFwFeature> f(feature.id(), TsDb::kForRead);
        if (f.isOpen())
            featurePart = f->part().id();
    }
    if (featurePart != part.id()) {
        // The feature lies in a combine's tool part: the combine links of the
        // id carry the active instance's placement into the tool's, and the
        // last of them shows its tool body there for the edit.
        const TsRxClass* combineClass = tsrxClassByName("TsFwParametricBoolean");
        TsGeMatrix3d chain;
        TsDbObjectId combine;
        for (const TsFwParentFeatureId* link = id.parentFeatures().start(); link && combineClass; link = link->next()) {
            const TsDbObject* obj = tsmePeekObject(link->feature().id());
            if (obj == nullptr || !obj->isKindOf(combineClass))
                continue;
            TsGeMatrix3d offset;
            // Offsets multiply in link order: with offsets O1 and O2 and active placement T the
            // result is T * O1 * O2, so a point is moved by O2 first. A combine that yields no
            // offset adds nothing to the product but can still be the last combine.
            if (FwCombineQueries::offsetTransform(link->feature().id(), offset))
                chain = chain * offset;
            combine = link->feature().id();
        }
        transform = transform * chain;
        if (!combine.isNull()) {
            {
                DbRef<TsFwFeature> c(combine, TsDb::kForWrite);
                if (c.isOpen())
                    c->unblank(transform);
            }
            FwCombineQueries::toolBodyInst(combine, instance);
        }
        DbRef<TsFwPart> shownPart(part.id(), TsDb::kForWrite);
        if (shownPart.isOpen())
            shownPart->resetBody(true);
    }
    shown.drawInstance();
    tsedUpdateDisplay();
    {
        // When the feature lies in the active part the branch above was skipped, and this is the
        // only reset its body gets.
        DbRef<TsFwPart> p(featurePart, TsDb::kForWrite);
        if (p.isOpen())
            p->resetBody(true);
    }
    if (appl.isOpen())
        appl->onPartHistoryModified(instance);
    return ::Fw::eOk;
}

::Fw::Status getConsumingFeature(const DbRef<TsFwFeature>& sketch, DbRef<TsFwFeature>& consumer)
{
    TsMeDGrNodeTsMeDbRefArray successors;
    {
        DbRef<TsFwFeature> node(sketch.id(), TsDb::kForRead);
        const TsRxClass* sketchClass = tsrxClassByName("TsFwConstrainedSketch");
        // A sketch not flagged as consumed is turned away before its successors are searched.
        if (!node.isOpen() || !sketchClass || !node->isKindOf(sketchClass) ||
            !node->isFlagBitOn(TsFwFeature::kConsumed))
            return ::Fw::eGenericError;
        if (node->getSuccessors(nullptr, successors) != 0)
            return ::Fw::eGenericError;
    }
    for (int i = 0; i < successors.length(); ++i) {
        DbRef<TsFwFeature> successor;
        TsFwFeatureTsMeDbRefArray consumed;
        {
            TsDbObject* obj = nullptr;
            if (tsdbOpenObject(obj, successors[i].id(), TsDb::kForRead) != Tsrn::eOk)
                continue;
            // Successors that are not features, or that report no consumed sketches, are passed
            // over; the object is closed before that test so skipping leaves nothing open.
            TsFwFeature* f = TsFwFeature::cast(obj);
            const bool usable = f && f->getConsumedSketch(consumed) == ::Fw::eOk;
            obj->close();
            if (!usable)
                continue;
        }
        for (int k = 0; k < consumed.length(); ++k)
            if (consumed[k].id() == sketch.id()) {
                consumer = DbRef<TsFwFeature>(successors[i].id());
                return ::Fw::eOk;
            }
    }
    // Reached when no successor names the sketch; consumer is then left as the caller passed it.
    return ::Fw::eGenericError;
}

} // namespace Klvx::Fw
