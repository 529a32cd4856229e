/*
 * Passes copy, edit, erase and transaction-end notices from watched objects to the sketch whose id
 * is in mSketch, opening that sketch for the length of the call. An erasure takes the longest
 * path: the model state and the sketch's use by the model are tested first, then the sketch itself
 * is asked. A refused erasure is either queued to be undone or left until transactionEnding, which
 * settles the ids in FwDepId's pending list together. The free functions at the end erase host
 * entities of sketch records, under a switch kept in the document's static data.
 */
#include "sketch/TsFwSketchReactor.h"

#include "app/TsFwDbInfo.h"
#include "app/TsFwDocInfo.h"
#include "app/TsFwEditorReactor.h"
#include "app/msgfile/MessageFile.h"
#include "depid/FwEraseRestore.h"
#include "depmgr/TsFwDepMgr.h"
#include "feature/TsFwFeature.h"
#include "part/TsFwStaticData.h"
#include "sketch/TsFwConstrainedSketch.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsme/TsMeService.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsUtil.h>

#include <strings.h>

#include <vector>

// A database object: with a pseudo-constructor, a drawing reads it back.
FW_DEFINE_CONSTRUCTIBLE(TsFwSketchReactor, KlvxReactor)

namespace {
bool isWblock()
{
    // A leading dash is dropped and case is ignored, so "-WBLOCK" and "wblock" both match.
    std::string command = TsRnCommandRunner::current();
    if (!command.empty() && command[0] == '-')
        command.erase(0, 1);
    return strcasecmp(command.c_str(), "WBLOCK") == 0;
}
} // namespace

bool TsFwSketchReactor::listening(const TsDbObject* obj) const
{
    return obj != nullptr && transactionOpen(obj) && !mSketch.isNull();
}

void TsFwSketchReactor::copied(const TsDbObject* obj, const TsDbObject* copy)
{
    // While undo runs, the sketch's own state is restored too, so passing the notice on would
    // apply the change twice.
    if (!listening(obj) || obj->isUndoing() || obj->isErased())
        return;
    DbRef<TsFwConstrainedSketch> sketch(mSketch, TsDb::kForRead);
    if (sketch.isOpen())
        sketch->objectCopied(obj, copy);
}

void TsFwSketchReactor::modified(const TsDbObject* obj)
{
    if (!listening(obj) || obj->isUndoing() || obj->isErased())
        return;
    DbRef<TsFwConstrainedSketch> sketch(mSketch, TsDb::kForWrite);
    if (sketch.isOpen())
        sketch->objectModified(obj);
    // The sketch looks at its geometry again when the transaction ends.
    callAtTransactionEnd(obj);
}

void TsFwSketchReactor::erased(const TsDbObject* obj, bool erasing)
{
    if (obj == nullptr || !transactionOpen(obj))
        return;
    // Two cases end here: an unerase, and an erasure seen by a reactor that has no sketch.
    if (!erasing || mSketch.isNull()) {
        // The sketch gave the entity up when it was erased: the host's command
        // that restores the last erasure leaves it erased (undo brings it back
        // with the sketch's state).
        if (!erasing && !mSketch.isNull() && !obj->isUndoing() && currentCommandName() == "OOPS")
            keepObjectErased(obj->objectId());
        return;
    }
    // An erasure that comes from undo or from an aborted transaction is part of a rollback, and
    // queueing an unerase would work against it.
    if (obj->isUndoing() || obj->isTransactionAborting())
        return;
    DbRef<TsFwConstrainedSketch> sketch(mSketch, TsDb::kForWrite);
    if (!sketch.isOpen())
        return;
    // These defaults stand when the database has no info object or no dependency manager. The
    // state tests below then refuse nothing, and the decision is left to the sketch.
    FwModelState::Value state = FwModelState::Stable;
    int toolBodyEdited = 0;
    if (TsFwDbInfo* info = TsFwDbInfo::getDbInfo(database())) {
        const auto* mgr = TsFwDepMgr::cast(tsmePeekObject(info->getDepMgr()));
        if (mgr != nullptr) {
            state = mgr->modelState();
            toolBodyEdited = mgr->hasToolBodyEditedDecorator();
        }
    }
    const bool inUse = sketch->wasConsumed() != 0;
    // This refuses during WBLOCK alone; under another command the same state falls through to the
    // tests below.
    if ((state != FwModelState::Stable && inUse) || toolBodyEdited != 0) {
        if (isWblock()) {
            queueObjectUnerase(obj->objectId());
            return;
        }
    }
    // Reached with a sketch that was consumed but is not consumed now, while the model is in
    // UpdateFailure. The user gets a message here, unlike in the other refusals.
    if (state == FwModelState::UpdateFailure && inUse && !sketch->isConsumed()) {
        tsutPrintf("%s", messageOrDefault("\nCurrent selection may not be erased. \nThe model needs to be updated.",
                                          163, 5));
        queueObjectUnerase(obj->objectId());
        return;
    }
    if (state == FwModelState::UpdateOnly) {
        queueObjectUnerase(obj->objectId());
        return;
    }
    // eCancelled is the sketch's refusal. With another result the erasure stands.
    if (sketch->objectErased(obj, erasing) != Fw::eCancelled)
        return;
    if (sketch->defersRefusedErasures()) {
        // Settled with the others erased in this transaction when it ends.
        FwDepId::deferObjectUpdate(obj);
        callAtTransactionEnd(obj);
        return;
    }
    queueObjectUnerase(obj->objectId());
}

void TsFwSketchReactor::transactionEnding(const TsDbObject* obj)
{
    if (obj == nullptr || mSketch.isNull())
        return;
    DbRef<TsFwConstrainedSketch> sketch(mSketch, TsDb::kForWrite);
    if (!sketch.isOpen())
        return;
    // This is a reference to a list shared through FwDepId, not a copy. It is moved out and
    // cleared before the ids are handled, so a later call in the same transaction does not settle
    // them again.
    std::vector<TsDbObjectId>& pending = FwDepId::pendingErasures();
    if (sketch->defersRefusedErasures() && !pending.empty()) {
        const std::vector<TsDbObjectId> erased = std::move(pending);
        pending.clear();
        // The sketch gets its transaction-end notice before it is erased, while it is still a live
        // object.
        if (sketch->isErasingSketch(erased)) {
            // The user erased the sketch's items together: the sketch goes with them.
            sketch->transactionEnding(obj);
            sketch->erase(true);
            return;
        }
        // The erased ids do not amount to the whole sketch, so they are queued to come back when
        // the command ends.
        for (const TsDbObjectId& id : erased)
            FwDepId::queueSketchUpdate(id);
    }
    sketch->transactionEnding(obj);
}

Tsrn::ErrorStatus TsFwSketchReactor::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = KlvxReactor::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    if (filer->filerType() == TsDb::kUndoFiler || filer->filerType() == TsDb::kIdFiler)
        filer->writeSoftPointerId(mSketch);
    return filer->filerStatus();
}

void TsFwSketchReactor::setSketch(const TsDbObjectId& sketch)
{
    assertWriteEnabled();
    mSketch = sketch;
}

Tsrn::ErrorStatus TsFwSketchReactor::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = KlvxReactor::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // The filer types tested here must stay the same as in dwgOutFields, or the reader would take
    // an id that was not written, or leave one unread.
    if (filer->filerType() == TsDb::kUndoFiler || filer->filerType() == TsDb::kIdFiler)
        filer->readObjectId(&mSketch);
    return filer->filerStatus();
}

void keepObjectErased(const TsDbObjectId& id) { FwDepId::queueKeepErased(id); }

void queueObjectUnerase(const TsDbObjectId& id) { FwDepId::queueSketchUpdate(id); }

void autoEraseSketchEntity(const TdsName name)
{
    if (tdsNameNull(name))
        return;
    TsDbObjectId id;
    if (tsdbGetObjectId(id, name) != Tsrn::eOk || id.isNull() || id.isErased())
        return;
    // Without static data the erasure goes ahead; it takes a switch value of 0 to stop it.
    TsFwStaticData* data = TsFwDocInfo::currentStaticData();
    if (data != nullptr && data->bAutoSketchErase() == 0)
        return;
    TsDbObject* obj = nullptr;
    if (tsdbOpenObject(obj, id, TsDb::kForWrite) != Tsrn::eOk || obj == nullptr)
        return;
    if (TsFwEditorReactor::dcInProgress() != 0 &&
        (TsFwEditorReactor::dcContext() == 6 || TsFwEditorReactor::dcContext() == 10)) {
        // The object is already open for write, so this path has to close it as well.
        obj->close();
        addDeepClonePair(id, TsDbObjectId());
        return;
    }
    obj->erase(true);
    obj->close();
}

void addDeepClonePair(const TsDbObjectId& first, const TsDbObjectId& second)
{
    TsFwEditorReactor::addDeepClonePair(first, second);
}

void blockSketchGeomAutoErase()
{
    // The switch is a flag, not a counter: after two blocking calls, one enabling call turns
    // erasing on again.
    if (TsFwStaticData* data = TsFwDocInfo::currentStaticData())
        data->setBAutoSketchErase(0);
}

void enableSketchGeomAutoErase()
{
    if (TsFwStaticData* data = TsFwDocInfo::currentStaticData())
        data->setBAutoSketchErase(1);
}
