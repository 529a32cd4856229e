// Updating the model while tool bodies are open for editing in place.
#include "depmgr/TsFwDepMgrStateToolBodyEdited.h"

#include "app/TsFwAppl.h"
#include "depmgr/FwUpdateCommands.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwUpdateFailureInfo.h"
#include "depmgr/src/FwDrawing.h"
#include "history/TsFwHistoryMgr.h"
#include "part/TsFwPart.h"

#include <qit/CI_Msg.h>
#include <tsdb/TsDbDatabase.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeStateMgr.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsApLongTransactionManager.h>
#include <tsrn/TsEdDisplay.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnSysVars.h>

#include <memory>
#include <string>

namespace {

// Falls back to the built-in text when the message lookup gives an empty string, so the user never
// sees a blank message.
std::string appMessage(unsigned id, const char* fallback)
{
    const std::string& text = TsFwAppl::getMessage(id);
    return text.empty() ? fallback : text;
}

void nothingToUpdate() { CI_Msg::message(appMessage(4207, "\nThe model is up to date.").c_str()); }

// Only a short integer is read from the union. A failed read or another result type gives the
// fallback, so the caller's fallback should be the value that makes it do nothing.
int intVar(const char* name, int fallback)
{
    resbuf rb{};
    if (tsedGetVar(name, &rb) != TSRT_NORM)
        return fallback;
    return rb.restype == TSRT_SHORT ? rb.resval.rint : fallback;
}

// Tool bodies compute in model space: leave a layout's paper space and settle
// the kernel history the switch left behind.
void enterModelSpace()
{
    // The fallbacks 1 and 2 make this test false, so unreadable variables leave the current space
    // alone.
    if (intVar("TILEMODE", 1) == 0 && intVar("CVPORT", 2) == 1) {
        tsedMspace();
        checkDistributeHistory();
    }
}

// Opens a manager for write and closes it at the end of the scope. Opening can fail, so test the
// object before using the arrow operator, which would otherwise return null.
class ManagerAccess {
public:
    explicit ManagerAccess(const TsDbObjectId& id)
    {
        TsDbObject* obj = nullptr;
        if (!id.isNull() && tsdbOpenObject(obj, id, TsDb::kForWrite) == Tsrn::eOk) {
            mMgr = TsFwDepMgr::cast(obj);
            // The destructor closes only what mMgr holds, so an object of another class has to be
            // closed here.
            if (mMgr == nullptr)
                obj->close();
        }
    }
    ~ManagerAccess()
    {
        if (mMgr != nullptr)
            mMgr->close();
    }
    // A copy would close the same manager a second time.
    ManagerAccess(const ManagerAccess&) = delete;
    ManagerAccess& operator=(const ManagerAccess&) = delete;
    TsFwDepMgr* operator->() const { return mMgr; }
    explicit operator bool() const { return mMgr != nullptr; }

private:
    TsFwDepMgr* mMgr = nullptr;
};

bool hasToolBodies(const TsDbObjectId& mgrId)
{
    ManagerAccess mgr(mgrId);
    return mgr && mgr->hasToolBodyEditedDecorator() != 0;
}

// Updates the current drawing's model up to the k-th stacked tool body (of
// manager `target`) from the top. On failure the transaction is undone and the
// failure explained.
bool updateTo(const TsDbObjectId& target, long k)
{
    {
        // The target is set on the given manager, but the update below runs on the current
        // drawing's. Both may be the same object, so this scope closes it before it is opened for
        // write again.
        ManagerAccess mgr(target);
        if (!mgr || mgr->setTargetActivePart(k) != Fw::eOk)
            return false;
    }
    TsFwUpdateFailureInfo* raw = nullptr;
    // Starting from an error sends a manager that can't be opened down the failure path below.
    Fw::Status status = Fw::eGenericError;
    {
        ManagerAccess mgr(FwDrawing::depMgr(FwDrawing::current()));
        if (mgr)
            status = mgr->updateModel(1, 1, &raw);
    }
    // Takes ownership of the record, so it is freed on success as well as on failure.
    std::unique_ptr<TsFwUpdateFailureInfo> record(raw);
    if (status != Fw::eOk) {
        FwUpdateCommands::abortTransaction();
        if (record != nullptr)
            FwUpdateCommands::handleUpdateFailure(*record);
        return false;
    }
    return true;
}

void finish()
{
    CI_Msg::message(appMessage(4220, "\nTool bodies updated.").c_str());
    FwUpdateCommands::commitTransaction();
}

TsFwPartInstance activeInstance()
{
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(FwDrawing::current());
    if (appl.open(TsDb::kForRead) != Tsrn::eOk)
        return TsFwPartInstance();
    return appl->activePartInst();
}

TsDbDatabase* partDatabase(const TsFwPartInstance& instance)
{
    DbRef<TsFwPart> part(instance.part().id(), TsDb::kForRead);
    return part.isOpen() ? part->database() : nullptr;
}

} // namespace

Fw::Status TsFwDepMgrStateToolBodyEdited::updateToolBodyEdit()
{
    const TsDbObjectId mgrId = FwDrawing::depMgr(FwDrawing::current());
    if (!hasToolBodies(mgrId)) {
        nothingToUpdate();
        return Fw::eGenericError;
    }
    // Ends the pending transaction first, so that the abort after a failed update does not reach
    // back over earlier work.
    FwUpdateCommands::commitTransaction();
    enterModelSpace();
    {
        ManagerAccess mgr(mgrId);
        // The height is read again after the commit and the switch of space; an empty stack now
        // ends quietly with success.
        if (!mgr || (mgr->nbrEditedToolBodies() & 0xffff) == 0)
            return Fw::eOk;
    }
    // One entry from the top is the tool body below the one being edited. With three open that is
    // the second from the bottom; with one open, k equals the height and names the base part.
    if (!updateTo(mgrId, 1))
        return Fw::eGenericError;
    finish();
    return Fw::eOk;
}

Fw::Status TsFwDepMgrStateToolBodyEdited::updateAllToolBodyEdits()
{
    const TsFwPartInstance active = activeInstance();
    // A reference being edited in place: its drawing is the working one.
    const TsMeDoc doc = TsMeService::currentDoc();
    TsDbDatabase* editEnd = doc.isNull() ? nullptr : doc.hostDatabase();
    FwUpdateCommands::commitTransaction();
    const TsDbObjectId own = FwDrawing::depMgr(FwDrawing::current());
    TsDbObjectId m = own;
    bool passed = false;
    long lastHeight = -1;
    // Each pass updates one manager's whole stack. The drawing's own manager comes first; if it
    // has no tool bodies on the first pass, the manager of the active part's database is taken,
    // and after that the loop returns to the own one. Own stack of 2: updated with k = 2, then the
    // loop ends once the stack is gone or still 2 high.
    for (;;) {
        if (!hasToolBodies(m)) {
            if (passed)
                break;
            TsDbDatabase* partDb = partDatabase(active);
            // A part in the host database itself belongs to no reference, so there is no second
            // manager to try.
            if (partDb == nullptr || partDb == editEnd || TsMeStateMgr::state(partDb) != 1) {
                nothingToUpdate();
                return Fw::eGenericError;
            }
            m = FwDrawing::depMgr(partDb);
            if (!hasToolBodies(m)) {
                nothingToUpdate();
                return Fw::eGenericError;
            }
        }
        enterModelSpace();
        long n = 0;
        {
            ManagerAccess mgr(m);
            n = mgr ? mgr->nbrEditedToolBodies() & 0xffff : 0;
        }
        if (n == 0) {
            if (passed)
                break;
            nothingToUpdate();
            return Fw::eGenericError;
        }
        // An update with nothing to compute leaves the stack as it is: asking
        // again would never end.
        if (passed && m == own && n == lastHeight)
            break;
        // Only the own stack's height is remembered. After a reference, -1 keeps the first look at
        // the own stack from passing for a repeat.
        lastHeight = m == own ? n : -1;
        // k equal to the height names the base part, so the whole stack is covered.
        if (!updateTo(m, n))
            return Fw::eGenericError;
        passed = true;
        if (m != own) {
            // The reference's tool bodies are done: its in-place edit ends.
            TsApDocument* hostDoc = TsApDocManager::instance().curDocument();
            if (hostDoc == nullptr ||
                TsApLongTransactionManager::instance().endReferenceEdit(hostDoc) != Tsrn::eOk) {
                FwUpdateCommands::abortTransaction();
                return Fw::eGenericError;
            }
            m = own;
        }
    }
    finish();
    return Fw::eOk;
}
