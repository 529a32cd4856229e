// What the application object checks when the outermost host transaction of
// its document ends: whether the host left the active part instance usable.
#include "app/TsFwAppl.h"

#include "app/TsFwActivePartInstMonitor.h"
#include "app/TsFwDocInfo.h"
#include "app/msgfile/MessageFile.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepMgrState.h"
#include "part/TsFwPart.h"

#include <asm/TsAsmInternalApi.h>
#include <tsdb/TsDbDatabase.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeStateMgr.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnSysVars.h>
#include <tsrn/TsUtil.h>

#include <string>

namespace {
// The comparison is exact and case-sensitive, so "U" does not match "UNDO" and each spelling of a
// command, such as "-BLOCK", has to be listed.
bool isOneOf(const std::string& name, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (name == n)
            return true;
    return false;
}

int intVar(const char* name, int fallback)
{
    resbuf rb{};
    if (tsedGetVar(name, &rb) != TSRT_NORM)
        return fallback;
    if (rb.restype == TSRT_SHORT)
        return rb.resval.rint;
    return rb.restype == TSRT_LONG ? rb.resval.rlong : fallback;
}

// A dependency manager that cannot be opened, or has no current state, counts as not allowing it,
// so a hidden active part is then treated as lost.
bool invisibleActivePartAllowed(const DbRef<TsFwDepMgr>& mgr)
{
    DbRef<TsFwDepMgr> read(mgr.id(), TsDb::kForRead);
    return read.isOpen() && read->currentState() && read->currentState()->allowInvisibleActivePart();
}

// Makes the object writable whatever mode it was opened in; false when it cannot be.
bool writable(TsDbObject* obj) { return obj->isWriteEnabled() || obj->upgradeOpen() == Tsrn::eOk; }
} // namespace

// Judges the active instance by the flags its monitor gathered during the transaction. It is
// either dropped, with sketches returned and the user told, or kept and its transform refreshed.
// The pending warning is handled last, whatever happened to the instance.
void TsFwAppl::onOutermostTransactionEnding(const TsMeDoc& doc)
{
    const std::string command = TsRnCommandRunner::current();
    if (doc.isNull() || isOneOf(command, {"U", "UNDO"}))
        return;
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(doc);
    if (!info)
        return;
    TsFwActivePartInstMonitor& monitor = info->staticData().activePartInstMonitor();
    const int engineState = TsMeStateMgr::state(doc.hostDatabase());
    const bool blockCommand = isOneOf(command, {"BLOCK", "-BLOCK", "BMAKE", "WBLOCK", "-WBLOCK"});
    if (monitor.has(TsFwActivePartInstMonitor::kOpenedForModify | TsFwActivePartInstMonitor::kModified)) {
        const DbRef<TsFwPart>& part = mActivePartInst.part();
        // A block command has erased the active part itself. The part is opened although erased,
        // and erase(false) brings it back, before the validity checks below look at it.
        if (engineState == 1 && blockCommand && part.isErased()) {
            tsedAlert(messageOrDefault("Cannot block parts/assemblies.", 75, 14));
            TsDbObject* obj = nullptr;
            if (tsdbOpenObject(obj, part.id(), TsDb::kForWrite, true) == Tsrn::eOk) {
                obj->erase(false);
                obj->close();
            }
        }
        const bool allowInvisible = invisibleActivePartAllowed(mDepMgr);
        const bool visible = mActivePartInst.isVisible() != 0;
        const bool valid = mActivePartInst.isValidIgnoreVisibility() && (visible || allowInvisible);
        // Example: a hidden instance with no permission to be hidden is dropped even if the
        // monitor only saw it opened for modify. With permission, and otherwise valid, a modified
        // one gives false and goes on to the transform update.
        const bool drop = monitor.has(TsFwActivePartInstMonitor::kErased) ||
                          (monitor.has(TsFwActivePartInstMonitor::kModified) && !valid) || (!visible && !allowInvisible);
        // Block commands never drop the instance; with kModified set they take the transform
        // branch instead.
        if (!blockCommand && drop && writable(this)) {
            // Detaching and returning the sketches both need the old instance, so they come before
            // mActivePartInst is overwritten.
            monitor.detach(mActivePartInst);
            // A part that is still there takes its sketches back home.
            if (!mActivePartInst.part().isNull() && !mActivePartInst.part().isErased())
                deactivateSketches(mActivePartInst, TsGeMatrix3d());
            mActivePartInst = DbRef<TsFwPart>();
            onActivatePart(TsDbObjectId());
            auto* api = dynamic_cast<TsAsmInternalApi*>(assembliesApi());
            if (api && api->reportsLostActiveInstance(0) != 0) {
                tsutPrintf("%s",
                           engineState == 1
                               ? messageOrDefault(
                                     "\nThe active instance is no longer valid.  Use KVNEW before resuming part editing.",
                                     75, 27)
                               : messageOrDefault("\nThe active instance is no longer valid.  Use KVACTIVATE or KVNEW "
                                                  "before resuming part editing.",
                                                  75, 18));
                // At depth 0 no command is running to bring the prompt back after the printed
                // text, so it is posted here.
                if (TsRnCommandRunner::depth() == 0)
                    tsedPostCommandPrompt();
            }
        } else if (monitor.has(TsFwActivePartInstMonitor::kModified) && writable(this)) {
            // The instance was moved: its cached transform follows the block
            // references, and the sketches follow the new placement.
            if (mActivePartInst.updateTransform(this) != 0 && writable(this)) {
                // The matrix is read only after updateTransform reports a change; read earlier, it
                // would place the sketches by the old position.
                TsGeMatrix3d t;
                mActivePartInst.transform(t, 1);
                DbRef<TsFwPart> part(mActivePartInst.part().id(), TsDb::kForWrite);
                if (part.isOpen())
                    part->makeActive(t, database()->modelSpaceId(), 1, 1);
            }
        }
    }
    // Cleared whichever branch ran; otherwise the next transaction would be judged by this one's
    // changes.
    monitor.clearFlags();
    if (mShowExWarning && writable(this)) {
        // Reset before the text is shown, so it appears once. If the object cannot be made
        // writable, the flag stays set for a later transaction.
        mShowExWarning = 0;
        const std::string& text = getMessage(1400);
        // The box needs CMDDIA on and EXPERT below 5: with 1 and 0, also the fallbacks, it opens;
        // with 1 and 5 the text goes to the command line.
        if (intVar("CMDDIA", 1) != 0 && intVar("EXPERT", 0) < 5)
            tsrnMessageBox(text.c_str(), "", "OK", "OK");
        else
            tsutPrintf("%s", text.c_str());
    }
}

// After an abort the instance is not checked; the pending warning and the monitor's flags are
// discarded so that they do not carry over into the next transaction.
void TsFwAppl::onOutermostTransactionAborted()
{
    if (mShowExWarning && writable(this))
        mShowExWarning = 0;
    const TsMeDoc doc = TsMeService::currentDoc();
    if (TsFwDocInfo* info = TsFwDocInfo::getDocInfo(doc))
        info->staticData().activePartInstMonitor().clearFlags();
}
