// The sketch feature when the user erases its host entities: what the sketch
// keeps, what it records for the next update, and the invalidation of a
// sketch left without geometry.
#include "sketch/TsFwConstrainedSketch.h"

#include "app/TsFwDbInfo.h"
#include "app/TsFwEditorReactor.h"
#include "app/TsFwAppl.h"
#include "app/msgfile/MessageFile.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepMgrStateUpdateOnly.h"
#include "feature/TsFwFeature.h"
#include "part/TsFwBase.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "sketch/TsFwSketchReactor.h"

#include <asm/TsAsmInternalApi.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsme/TsMeQueues.h>
#include <tsme/TsMeStateMgr.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnSysVars.h>
#include <tsrn/TsUtil.h>

#include <strings.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {
bool sameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// Commands that rebuild a sketch curve out of the erased one: the sketch
// follows them whatever else is selected.
bool reshapingCommand(const std::string& cmd)
{
    for (const char* name : {"FILLET", "TRIM", "CHAMFER", "PEDIT", "BREAK", "SPLINEDIT"})
        if (sameName(cmd, name))
            return true;
    return false;
}

bool contains(const std::vector<TsDbObjectId>& ids, const TsDbObjectId& id)
{
    return !id.isNull() && std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Whether the entity has a clone in the running deep clone.
bool cloned(const TsDbObjectId& id)
{
    const TsDbIdMapping* map = TsFwEditorReactor::dcMap();
    if (map == nullptr || id.isNull())
        return false;
    TsDbIdPair pair(id, TsDbObjectId(), false);
    return map->compute(pair) && !pair.value().isNull();
}

// The assembly modeller keeps the drawing to this one part (single-part mode).
bool singlePartOf(const TsDbObjectId& part)
{
    TsDbDatabase* db = part.database();
    auto* api = dynamic_cast<TsAsmInternalApi*>(TsFwAppl::assembliesApi());
    TsDbObjectId admitted;
    return db != nullptr && TsMeStateMgr::state(db) == 1 && api != nullptr && api->singlePartMode(db, admitted) != 0 &&
           admitted == part;
}

int expertLevel()
{
    resbuf rb{};
    return tsedGetVar("EXPERT", &rb) == TSRT_NORM && rb.restype == TSRT_SHORT ? rb.resval.rint : 0;
}

// Sketches and managers with work waiting for the end of the command, each once.
std::set<TsDbObjectId>& pendingInvalidations()
{
    static std::set<TsDbObjectId> ids;
    return ids;
}
std::set<TsDbObjectId>& pendingSettles()
{
    static std::set<TsDbObjectId> ids;
    return ids;
}

void settleAtEndOfCommand(const TsDbObjectId& mgrId)
{
    if (mgrId.isNull() || !pendingSettles().insert(mgrId).second)
        return;
    processAtEndOfCommand([mgrId]() {
        pendingSettles().erase(mgrId);
        TsMeWriteAccess access(mgrId);
        if (auto* mgr = TsFwDepMgr::cast(access.object()))
            mgr->settleModifiedSketches();
    });
}
} // namespace

TsDbObjectId TsFwConstrainedSketch::depMgrOfSketch() const
{
    if (!depMgrId().isNull())
        return depMgrId();
    TsFwDbInfo* info = database() != nullptr ? TsFwDbInfo::getDbInfo(database()) : nullptr;
    return info != nullptr ? info->getDepMgr() : TsDbObjectId();
}

void TsFwConstrainedSketch::noteModified()
{
    const TsDbObjectId mgrId = depMgrOfSketch();
    int recorded = 0;
    {
        TsMeWriteAccess access(mgrId);
        if (auto* mgr = TsFwDepMgr::cast(access.object()))
            recorded = mgr->addModifiedSketch(DbRef<TsMeDGrEdgeNode>(objectId()));
    }
    // The record holds every other change of state back: it is settled into
    // the next update when the command ends.
    if (recorded != 0)
        settleAtEndOfCommand(mgrId);
    else
        queueForUpdate();
}

bool TsFwConstrainedSketch::erasedWithItsPart(const TsDbObject* object) const
{
    const std::string cmd = currentCommandName();
    if (cmd.empty() || reshapingCommand(cmd))
        return false;
    const TsDbObjectId partId = part().id();
    TsFwPartInstance active;
    const bool nested = TsFwBase::activePartInstance(active) && !partId.isNull() && active.part().id() == partId &&
                        active.idArray().size() > 1;
    std::vector<TsDbObjectId> selected;
    if (tsedGetCurrentSelectionSet(selected) == Tsrn::eOk && !selected.empty()) {
        if (contains(selected, partId))
            return true;
        return nested && !sameName(cmd, "ERASE") && contains(selected, active.idArray().back()) &&
               !singlePartOf(partId);
    }
    if (TsFwEditorReactor::dcInProgress() == 0 || !cloned(object->objectId()))
        return false;
    return TsFwEditorReactor::partInMap(partId, true) != 0 || (nested && cloned(active.idArray().back()));
}

Fw::Status TsFwConstrainedSketch::objectErased(const TsDbObject* object, bool erasing)
{
    if (object == nullptr || mAllEntitiesErased != 0 || isErased())
        return Fw::eOk;
    Fw::Status r = Fw::eOk;
    {
        // The group may be the caller: its nodes tell of hosts that left at
        // the end of a transaction while it holds itself open.
        TsMeWriteAccess access(mGroup.id());
        auto* group = TsFwConstraintGroup::cast(access.object());
        if (group == nullptr || group->isInConstGroup(object) == 0)
            return Fw::eOk;
        r = group->objectErased(object, erasing);
        if (r == Fw::eOk) {
            // An erasure the end of the transaction takes back changes
            // nothing; a dimension gone leaves its sketch to solve again.
            if (!group->recoverObjectErasure())
                noteModified();
            return r;
        }
    }
    if (erasedWithItsPart(object))
        return Fw::eOk;
    if (isProfile()) {
        bool left = false;
        if (const auto* group = TsFwConstraintGroup::cast(tsmePeekObject(mGroup.id())))
            left = group->hostGeometryLeft();
        if (left) {
            noteModified();
            return r;
        }
        assertWriteEnabled();
        backup();
        mAllEntitiesErased = 1;
        // A sketch a feature still stands on waits for new geometry.
        if (TsFwDepNode::isPurgable() == 0) {
            noteModified();
            return r;
        }
    }
    // The invalidation updates the model, which needs what the erasure holds
    // open (this sketch, the erased entity): it waits for the end of the
    // command. Without a command there is no end to wait for: the sketch is
    // only recorded.
    if (TsRnCommandRunner::depth() == 0) {
        noteModified();
        return r;
    }
    const TsDbObjectId self = objectId();
    if (pendingInvalidations().insert(self).second)
        processAtEndOfCommand([self]() {
            pendingInvalidations().erase(self);
            invalidateErased(self);
        });
    return r;
}

Fw::Status TsFwConstrainedSketch::invalidateErased(const TsDbObjectId& sketchId)
{
    TsDbObjectId mgrId, partId;
    bool children = false;
    {
        DbRef<TsFwConstrainedSketch> sketch(sketchId, TsDb::kForRead);
        if (!sketch.isOpen() || sketch->isErased())
            return Fw::eOk;
        mgrId = sketch->depMgrOfSketch();
        partId = sketch->part().id();
        children = !sketch->successorConnections().empty();
    }
    TsMeWriteAccess access(mgrId);
    auto* mgr = TsFwDepMgr::cast(access.object());
    if (mgr == nullptr)
        return Fw::eGenericError;
    // Out of the modified sketches; the others are queued for the update below.
    mgr->removeModifiedSketch(DbRef<TsMeDGrEdgeNode>(sketchId), 0);
    mgr->settleModifiedSketches();

    const char* text = children ? messageOrDefault("\nThis operation invalidates the sketch and children.", 47, 6)
                                : messageOrDefault("\nThis operation invalidates the sketch.", 47, 4);
    if (expertLevel() > 4)
        tsutPrintf("%s", text);
    else
        tsedAlert(text);

    TsMeDGrNodeTsMeDbRefArray nodes, failing, sketches, ids;
    nodes.append(sketchId);
    blockSketchGeomAutoErase();
    {
        TsMeWriteAccess part(partId);
        if (auto* p = TsFwPart::cast(part.object()))
            p->discardHistory();
    }
    mgr->findMinimumSetComputeAffectedNodes(nodes, failing, sketches, ids);
    if (!sketches.isEmpty())
        mgr->removeSoftFailures(sketches, ids);
    enableSketchGeomAutoErase();

    const bool waiting =
        mgr->hasPartInstanceInvalidDecorator() != 0 || mgr->hasAssemblyModelerNotInModelModeDecorator() != 0;
    if (waiting && mgr->modelState() != FwModelState::UpdateOnly) {
        auto* state = new TsFwDepMgrStateUpdateOnly(DbRef__TsFwDepMgr(mgr->objectId()));
        if (mgr->changeState(state) != Fw::eOk)
            delete state;
    }
    for (int i = 0; i < failing.length(); ++i)
        if (!failing[i].id().isErased())
            mgr->eraseDepNode(DbRef__TsFwDepNode(failing[i].id()));
    if (failing.isEmpty() && !children) {
        // No trial could run (the model waits for nodes added since its last
        // update): a sketch nothing stands on goes on its own.
        mgr->removeChangedNode(sketchId);
        DbRef<TsFwConstrainedSketch> sketch(sketchId, TsDb::kForWrite);
        if (sketch.isOpen() && !sketch->isErased())
            sketch->erase();
    }
    if (mgr->hasToolBodyEditedDecorator() != 0)
        mgr->removeToolBodyEdited();
    return waiting ? Fw::eOk : mgr->updateModel(1, 1, nullptr);
}
