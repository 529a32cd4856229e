// The editor reactor's bracket around every host command.
#include "app/TsFwEditorReactor.h"

#include "app/FwHoleNoteMove.h"
#include "app/FwPartCreation.h"
#include "app/TsFwAppl.h"
#include "app/TsFwDocAppReactor.h"
#include "app/TsFwDocInfo.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepMgrStateAssmNotInModelMode.h"
#include "depmgr/TsFwDepMgrStatePartInstInvalid.h"
#include "feature/TsFwParentFeatureIdList.h"
#include "history/FwCurrentHistoryMgr.h"
#include "history/TsFwHistoryMgr.h"
#include "part/TsFwPart.h"

#include <asm/TsAsmInternalApi.h>
#include <gkr/topology.h>
#include <gkrbridge/gkrbridge.h>
#include <tsdb/TsDbKernelHooks.h>
#include <tsme/TsMeDbAccess.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeWriteAccess.h>

#include <cstring>
#include <initializer_list>

namespace {

// Number of host commands in progress. It rises in commandWillStart and falls in commandEnded and
// commandGone, so a command run inside another takes it 0, 1, 2, 1, 0. The setup belongs to the
// step from 0 and the closing work to the return to 0.
int gDepth = 0;
// The kernel's delete-bulletin setting as the outermost command found it. A nested start must not
// save it again: by then the setting is already false, and the user's value would be lost.
bool gSavedDeleteBulletins = true;
// Nonzero while both kernel callbacks are registered. It keeps a second registration out and makes
// removeCallbacks do nothing when there is nothing to remove.
int gCallbacksRegistered = 0;

// Compares whole names and case, so "undo" does not match "UNDO". A null command name matches
// nothing.
bool isOneOf(const char* cmd, std::initializer_list<const char*> names)
{
    if (cmd == nullptr)
        return false;
    for (const char* name : names)
        if (std::strcmp(cmd, name) == 0)
            return true;
    return false;
}

bool isKernelFileCommand(const char* cmd) { return isOneOf(cmd, {"ACISIN", "ACISOUT", "KVACISOUT"}); }

// A change recorded at the end of an undo or redo would cut the user's redo
// chain: after these the checks wait for the next command's end.
bool isUndoOrRedo(const char* cmd) { return isOneOf(cmd, {"U", "UNDO", "REDO", "MREDO"}); }

// Bodies written to or read from a kernel file carry none of the modeller's
// attributes.
int stripModellerAttributes(ENTITY* entity)
{
    // An entity that is not a BODY passes through untouched.
    if (auto* body = dynamic_cast<BODY*>(entity))
        FwApp::stripAttributes(body);
    return 1;
}

void removeCallbacks()
{
    if (!gCallbacksRegistered)
        return;
    gCallbacksRegistered = 0;
    api_remove_save_callback(&stripModellerAttributes);
    api_remove_restore_callback(&stripModellerAttributes);
}

TsFwDocInfo* currentDocInfo() { return TsFwDocInfo::getDocInfo(TsMeService::currentDoc()); }

void clearPartLists()
{
    if (TsFwDocInfo* info = currentDocInfo())
        if (TsFwHistoryMgr* mgr = info->getHistoryMgr())
            mgr->clearPartLists();
}

void clearTransformedParts()
{
    // Leaves quietly when the document has no info or no application object yet, since the write
    // access below needs a real object id.
    TsFwDocInfo* info = currentDocInfo();
    if (info == nullptr || info->getHostAppl().isNull())
        return;
    TsMeWriteAccess access(info->getHostAppl().id());
    if (auto* appl = TsFwAppl::cast(access.object()))
        appl->clearTransformedParts();
}

void changeState(TsFwDepMgr* mgr, TsFwDepMgrState* state)
{
    // The manager takes the state over only when it answers eOk. On any other answer the state
    // still belongs to this function and is deleted here.
    if (mgr->changeState(state) != Fw::eOk)
        delete state;
}

// An active part that is gone, or hidden where the model state wants it seen,
// leaves the model without a valid active part instance.
void checkActivePart(TsFwDepMgr* mgr, const TsFwAppl* appl)
{
    const TsFwPartInstance& active = appl->activePartInst();
    // Visibility counts only where the current state insists on it: a valid but hidden instance
    // passes if allowInvisibleActivePart is true, and otherwise falls through to the invalid
    // state.
    if (active.isValidIgnoreVisibility() && (mgr->currentState()->allowInvisibleActivePart() || active.isVisible()))
        return;
    // This check runs at the end of each outermost command, so a decorator that is already there
    // must not be stacked a second time.
    if (mgr->hasPartInstanceInvalidDecorator())
        return;
    mgr->removeModifiedSketch(DbRef<TsMeDGrEdgeNode>(), 1);
    changeState(mgr, new TsFwDepMgrStatePartInstInvalid(DbRef__TsFwDepMgr(mgr->objectId())));
}

// The model takes commands of the model only while the assembly modeller works
// in model mode; without that modeller nothing holds it back.
void checkAssemblyMode(TsFwDepMgr* mgr)
{
    auto* api = dynamic_cast<TsAsmInternalApi*>(TsFwAppl::assembliesApi());
    // A null api, whether the modeller is absent or of another interface, counts as model mode and
    // so takes an existing decorator off.
    const bool modelMode = api == nullptr || api->inModelMode(0) != 0;
    if (modelMode) {
        // Both branches look for the decorator first, so repeated command ends in the same mode
        // leave the state chain as it is.
        if (mgr->hasAssemblyModelerNotInModelModeDecorator())
            mgr->removeAssmNotInModelMode();
    } else if (!mgr->hasAssemblyModelerNotInModelModeDecorator()) {
        changeState(mgr, new TsFwDepMgrStateAssmNotInModelMode(DbRef__TsFwDepMgr(mgr->objectId())));
    }
}

} // namespace

int TsFwEditorReactor::commandDepth() { return gDepth; }

int TsFwEditorReactor::callbacksRegistered() { return gCallbacksRegistered; }

void TsFwEditorReactor::commandWillStart(const char* cmdStr)
{
    // Only the outermost command resets the filing settings and the parent feature list. A nested
    // one would otherwise wipe what the outer command has set up.
    if (gDepth == 0) {
        TsFwPart::setFilerType(0);
        TsFwPart::setDatabaseVersion(TsFwVersion(0, 0, 0, 0));
        TsFwDepMgr::currentParentFeatureIdList() = TsFwParentFeatureIdList();
        {
            TsMeDbAccess access(1, 2);
            checkDistributeHistory();
            clearTransformedParts();
        }
        // Attributes are stripped only for commands that read or write kernel files. With the
        // callbacks registered during other commands, other saves of bodies would lose their
        // attributes too.
        if (isKernelFileCommand(cmdStr) && !gCallbacksRegistered) {
            gCallbacksRegistered = 1;
            api_register_save_callback(&stripModellerAttributes);
            api_register_restore_callback(&stripModellerAttributes);
        }
        // Must be read before the setting is switched off below.
        gSavedDeleteBulletins = tsdbAcisGetDeleteBulletins();
    }
    tsdbAcisSetDeleteBulletins(false);
    ++gDepth;
}

void TsFwEditorReactor::commandEnded(const char* cmdStr)
{
    // An end without a counted start leaves the depth at 0 instead of negative, and the closing
    // work still runs.
    if (gDepth > 0)
        --gDepth;
    if (gDepth != 0)
        return;
    TsMeDbAccess access(1, 4);
    TsFwDocInfo* info = currentDocInfo();
    if (info == nullptr || info->getHostDepMgr().isNull() || info->getHostAppl().isNull())
        return;
    checkDistributeHistory();
    tsdbAcisSetDeleteBulletins(gSavedDeleteBulletins);
    clearPartLists();
    clearTransformedParts();
    removeCallbacks();
    {
        // The inner scope ends the write access to the manager before the parts are recounted
        // below.
        TsMeWriteAccess mgrAccess(info->getHostDepMgr().id());
        auto* mgr = TsFwDepMgr::cast(mgrAccess.object());
        const auto* appl = TsFwAppl::cast(tsmePeekObject(info->getHostAppl().id()));
        // The checks change the manager's state, which would be a recorded change, so they are
        // left out after an undo or redo.
        if (mgr != nullptr && mgr->currentState() != nullptr && appl != nullptr && !isUndoOrRedo(cmdStr)) {
            checkActivePart(mgr, appl);
            checkAssemblyMode(mgr);
        }
    }
    // An undo or redo brings parts back or takes them away by filing alone.
    if (isUndoOrRedo(cmdStr))
        TsFwDocAppReactor::recountParts(TsMeService::currentDoc().hostDatabase());
    setHoleNoteMoveInProgress(0);
}

void TsFwEditorReactor::commandGone()
{
    tsdbAcisSetDeleteBulletins(gSavedDeleteBulletins);
    if (gDepth > 0)
        --gDepth;
    if (gDepth != 0)
        return;
    clearPartLists();
    {
        TsMeDbAccess access(1, 2);
        clearTransformedParts();
    }
    removeCallbacks();
}

// The three unfinished outcomes share one path: it undoes the bracket but makes no check of the
// active part or the assembly mode.
void TsFwEditorReactor::commandCancelled(const char*) { commandGone(); }
void TsFwEditorReactor::commandFailed(const char*) { commandGone(); }
void TsFwEditorReactor::commandRejected(const char*) { commandGone(); }
