/*
 * Watches a host surface on behalf of the surface cut that consumes it. The erase and modify
 * notifications only set a bit on the cut and ask for a call at transaction end;
 * `transactionEnding` then warns about a moved surface or queues the unerase of an erased one, and
 * clears the bits. The bits live in the cut, so the cut must open for write in both phases.
 */
#include "feature/toolbody/TsFwSurfCutReactor.h"

#include "feature/toolbody/TsFwSurfCut.h"

#include "app/TsFwAppl.h"
#include "app/TsFwDbInfo.h"
#include "app/msgfile/MessageFile.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepMgrStateSurfCutEdited.h"
#include "feature/TsFwFeature.h"
#include "sketch/TsFwSketchReactor.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDbBody.h>
#include <tsme/DbRef.h>
#include <tsme/TsMeQueues.h>
#include <tsme/TsMeService.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnSysVars.h>
#include <tsrn/TsUtil.h>

#include <strings.h>

FW_DEFINE_CONSTRUCTIBLE(TsFwSurfCutReactor, KlvxReactor)

namespace {

bool partInWorkingDb(const TsFwSurfCut& cut) { return cut.partId().database() == tsdbWorkingDatabase(); }

// The surface cut the database's model state is editing, or null.
TsDbObjectId surfCutBeingEdited(TsDbDatabase* db)
{
    TsFwDbInfo* info = TsFwDbInfo::getDbInfo(db);
    const auto* mgr = info != nullptr ? TsFwDepMgr::cast(tsmePeekObject(info->getDepMgr())) : nullptr;
    if (mgr == nullptr || mgr->modelState() != FwModelState::SurfCutEdited)
        return TsDbObjectId();
    const auto* state = dynamic_cast<const TsFwDepMgrStateSurfCutEdited*>(mgr->currentState());
    return state != nullptr ? state->editedFeatureId() : TsDbObjectId();
}

// Gives 0 when the variable can't be read or is not a short, so the caller falls back to the alert
// box.
int expertLevel()
{
    resbuf rb{};
    if (tsedGetVar("EXPERT", &rb) != TSRT_NORM)
        return 0;
    return rb.restype == TSRT_SHORT ? rb.resval.rint : 0;
}

} // namespace

void TsFwSurfCutReactor::erased(const TsDbObject* obj, bool erasing)
{
    if (obj == nullptr || !transactionOpen(obj))
        return;
    if (erasing) {
        // An erase that belongs to an undo or an aborting transaction leaves no mark, so no
        // unerase is queued against the rollback.
        if (mFeature.isNull() || obj->isUndoing() || obj->isTransactionAborting())
            return;
        DbRef<TsFwSurfCut> cut(mFeature, TsDb::kForWrite);
        if (cut.isOpen() && !cut->isErased()) {
            cut->setSurfCutErased();
            callAtTransactionEnd(obj);
        }
        return;
    }
    // OOPS brings back what an erase took; a consumed surface stays with its feature.
    if (!obj->isUndoing() && TsMeInternalEditorReactor::isOOPScommand())
        TsMeInternalEditorReactor::keepObjectErased(obj->objectId());
}

void TsFwSurfCutReactor::modified(const TsDbObject* obj)
{
    if (obj == nullptr || !transactionOpen(obj) || obj->isUndoing() || obj->isErased())
        return;
    if (TsDbBody::cast(obj) == nullptr || mFeature.isNull())
        return;
    DbRef<TsFwSurfCut> cut(mFeature, TsDb::kForRead);
    if (!cut.isOpen() || cut->isErased() || !partInWorkingDb(*cut.get()))
        return;
    // `mFeature` is not null here, so a null result (no cut being edited) never matches.
    if (surfCutBeingEdited(cut->database()) == mFeature)
        return;
    const std::string command = currentCommandName();
    // Whole names are compared, ignoring case: "move" matches, "3DMOVE" does not and leaves the
    // cut unmarked.
    static const char* const kMoves[] = {"MOVE", "ROTATE", "SCALE", "MIRROR"};
    bool moved = false;
    for (const char* m : kMoves)
        moved = moved || strcasecmp(command.c_str(), m) == 0;
    if (!moved)
        return;
    // The read open ends before the same cut is opened for write, so the two do not conflict.
    cut.release();
    DbRef<TsFwSurfCut> writable(mFeature, TsDb::kForWrite);
    if (!writable.isOpen())
        return;
    writable->setSurfCutModified();
    callAtTransactionEnd(obj);
}

void TsFwSurfCutReactor::transactionEnding(const TsDbObject* obj)
{
    if (obj == nullptr || mFeature.isNull())
        return;
    DbRef<TsFwSurfCut> cut(mFeature, TsDb::kForWrite);
    if (!cut.isOpen() || !partInWorkingDb(*cut.get()))
        return;
    if (cut->wasSurfCutModified()) {
        const TsFwAppl* appl = TsFwAppl::cast(tsmePeekObject(TsFwAppl::getAppl(cut->database()).id()));
        // A move that took the part along needs no warning; without the application object the
        // part counts as not moved.
        if (appl == nullptr || appl->wasPartTransformed(DbRef__TsFwPart(cut->partId())) == 0) {
            const char* text = messageOrDefault("\nOperation invalidates surfcut. Please UNDO.", 163, 2);
            if (expertLevel() >= 5)
                tsutPrintf("%s", text);
            else
                tsedAlert(text);
        }
        // Cleared even when no warning was shown, so a later transaction does not report the same
        // move again.
        cut->clearSurfCutModified();
    }
    if (cut->wasSurfCutErased()) {
        // A surface erased on its own comes back when the command ends.
        if (!cut->isErased() && obj->isErased())
            queueObjectUnerase(obj->objectId());
        cut->clearSurfCutErased();
    }
}

Tsrn::ErrorStatus TsFwSurfCutReactor::dwgOutFields(TsDbDwgFiler* filer) const
{
    KlvxReactor::dwgOutFields(filer);
    // Only undo and id filers carry the feature id; `dwgInFields` must test the same types, or its
    // reads fall out of step with what was written.
    if (filer->filerType() == TsDb::kUndoFiler || filer->filerType() == TsDb::kIdFiler)
        filer->writeSoftPointerId(mFeature);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwSurfCutReactor::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = KlvxReactor::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    if (filer->filerType() == TsDb::kUndoFiler || filer->filerType() == TsDb::kIdFiler)
        filer->readObjectId(&mFeature);
    return filer->filerStatus();
}
