/*
 * Runs model updates for the current drawing and tells the user how they ended. The interactive
 * command opens the dependency manager, lets it compute, and then either commits the transaction
 * or aborts it and shows the feature behind the failure. A second entry point updates without the
 * transaction handling, returns a plain code and can erase failed nodes. The manager is held open
 * for write, so it is released before a transaction ends or other code opens it again. Counters
 * shared by the whole process record compute warnings and strict scopes.
 */
#include "FwUpdateCommands.h"

#include "TsFwComputeAsNormalContext.h"
#include "TsFwDepMgr.h"
#include "TsFwDepMgrStateUpdateAll.h"
#include "TsFwUpdateFailureInfo.h"
#include "app/FwSuppressCommands.h"
#include "app/TsFwAppl.h"
#include "src/FwDrawing.h"
#include "src/FwPartAccess.h"
#include "feature/TsFwFeature.h"
#include "depid/TsFwDepId.h"
#include "history/FwCurrentHistoryMgr.h"
#include "history/TsFwHistoryMgr.h"
#include "history/TsFwHistoryStream.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"

#include <gkr/topology.h>
#include <kd/TsKdSpace.h>
#include <qit/CI_Msg.h>
#include <tsme/CommandData.h>
#include <tsrn/CBrowserPage.h>
#include <tsrn/TsEdInput.h>
#include <tsdb/TsDbDatabase.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeStatus.h>
#include <tsme/TsMeTransactionMgr.h>
#include <tsme/TsMeWriteAccess.h>

#include <memory>
#include <string>
#include <vector>

namespace FwUpdateCommands {

namespace {

// Stands for almost any failure of internalUpdate and computeParameter; the status behind it is
// not passed on.
constexpr int kApiFailure = 1000;

// An application message, or this text when the resources have none.
std::string appMessage(unsigned id, const char* fallback)
{
    const std::string& text = TsFwAppl::getMessage(id);
    return text.empty() ? fallback : text;
}

// Null without a host database; commitTransaction and abortTransaction then do nothing.
TsMeTransactionMgr* transactions()
{
    TsDbDatabase* db = TsMeService::currentDoc().hostDatabase();
    return db != nullptr ? TsMeTransactionMgr::of(db) : nullptr;
}

} // namespace

// The caller gets the manager open for write and must hand it back through release. Null means
// that the drawing has no manager, that it could not be opened, or that the object is of another
// class.
TsFwDepMgr* openCurrentDepMgr()
{
    const TsDbObjectId id = FwDrawing::depMgr(FwDrawing::current());
    TsDbObject* obj = nullptr;
    if (id.isNull() || tsdbOpenObject(obj, id, TsDb::kForWrite) != Tsrn::eOk)
        return nullptr;
    if (TsFwDepMgr* mgr = TsFwDepMgr::cast(obj))
        return mgr;
    // An object of another class is closed here, since the caller gets null and could not close
    // it.
    obj->close();
    return nullptr;
}

// Takes null, so callers can release the result of openCurrentDepMgr without testing it.
void release(TsFwDepMgr* mgr)
{
    if (mgr != nullptr)
        mgr->close();
}

// A new transaction is opened at once, so that later changes have one to belong to.
// abortTransaction does the same.
void commitTransaction()
{
    if (TsMeTransactionMgr* tm = transactions()) {
        tm->closeTransaction(true);
        tm->openTransaction();
    }
}

void abortTransaction()
{
    if (TsMeTransactionMgr* tm = transactions()) {
        tm->abortTransaction();
        tm->openTransaction();
    }
}

namespace {

// The message with each "%s" replaced by the next name, in order. Message
// texts come from resource files: no other conversion is interpreted.
std::string withNames(const std::string& format, std::initializer_list<std::string> names)
{
    std::string out;
    auto next = names.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        // With the names A and B, "%s, used by %s" becomes "A, used by B". A "%s" left over once
        // the names run out, or a "%d", is copied as it stands, and the inserted names are not
        // scanned again.
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's' && next != names.end()) {
            out += *next++;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

// Classes derived from the named one count too. An unregistered class name or an object that
// cannot be looked up answers false.
bool isA(const TsDbObjectId& id, const char* className)
{
    const TsDbObject* obj = tsmePeekObject(id);
    const TsRxClass* cls = tsrxClassByName(className);
    return obj != nullptr && cls != nullptr && obj->isA()->isDerivedFrom(cls);
}

std::string userNameOf(const TsDbObjectId& id)
{
    // A node the failed update left closed is opened here: names may need it open.
    const auto* n = TsFwDepNode::cast(tsmePeekObject(id));
    if (n != nullptr && n->isReadEnabled())
        return n->userName().c_str();
    DbRef<TsFwDepNode> node(id, TsDb::kForRead);
    // The name is copied into the returned string before the node is closed on leaving.
    return node.isOpen() ? node->userName().c_str() : "";
}

// A feature the user made. A feature class this module does not define
// answers as one.
bool isUserFeature(const TsDbObjectId& id)
{
    if (!isA(id, "TsFwFeature"))
        return false;
    const auto* f = dynamic_cast<const TsFwFeature*>(tsmePeekObject(id));
    return f == nullptr || f->isUserCreated() != 0;
}

// Highlights the feature's geometry in the active part instance, or takes the
// highlight off again.
void highlightInActivePart(const TsDbObjectId& feature, bool on)
{
    // Without an application object or an active part there is nowhere to highlight, and nothing
    // happens.
    const auto* appl = TsFwAppl::cast(tsmePeekObject(TsFwAppl::getAppl(FwDrawing::current()).id()));
    if (appl == nullptr || appl->activePart().isNull())
        return;
    TsFwPartInstance instance = appl->activePartInst();
    TsMeWriteAccess access(feature);
    if (auto* f = dynamic_cast<TsFwFeature*>(access.object()))
        on ? f->highlight(instance) : f->unhighlight(instance);
}

// Waits at the prompt; any answer goes on.
void pause(unsigned prompt, const char* fallback)
{
    char answer[134] = {};
    tsedGetStringB(0, appMessage(prompt, fallback).c_str(), answer, sizeof answer);
}

} // namespace

namespace {

// Rolls the part's history to the state (null: its start) and hands the part
// its body again.
void showPartAt(const TsDbObjectId& part, TsFwHistoryState* state)
{
    // The pending delta is cleared before the history is rolled, and this happens even if the part
    // turns out to have no stream.
    FwHistory::currentHistoryMgr().clearCurrentDelta();
    TsMeWriteAccess access(part);
    auto* p = TsFwPart::cast(access.object());
    if (p == nullptr || p->historyStream() == nullptr)
        return;
    p->historyStream()->changeState(state, 0);
    p->setBody(p->getBody());
}

// A part with history shows the user the body before a failed topology id's
// feature and at that feature, then returns to its latest state; false when
// the feature's part has no history.
bool showWithHistory(const TsDbObjectId& failed, const TsDbObjectId& feature, const std::string& name)
{
    const auto* f = dynamic_cast<const TsFwFeature*>(tsmePeekObject(feature));
    const TsDbObjectId part = f != nullptr ? f->partId() : TsDbObjectId();
    const bool construction = isA(feature, "TsFwConstructionFeat");
    TsFwHistoryState* latest = nullptr;
    TsFwHistoryState* before = nullptr;
    FwPartAccess::read(part, [&](const TsFwPart& p) {
        if (p.historyStream() == nullptr)
            return;
        // The latest state is noted before anything is rolled, because the last step needs it to
        // bring the part back.
        latest = p.historyStream()->currentState();
        const DbRef__TsFwFeature ref(feature);
        // The way to the earlier state depends on the feature. A construction feature has its own
        // state, so the one preceding it is looked up; if it has none, null stands for the start
        // of the history.
        before = !construction ? p.getHistoryState(ref)
                               : (f->historyState() != nullptr ? p.getPreviousHistoryState(ref) : nullptr);
    });
    // Leaves before anything has been rolled or shown, so the caller can fall back to a plain
    // highlight.
    if (latest == nullptr)
        return false;
    // Only a failed topology id takes the part back to the earlier state. The user is prompted
    // there only if the id had something to highlight.
    if (isA(failed, "TsFwDepId")) {
        showPartAt(part, before);
        TsMeWriteAccess id(failed);
        if (auto* d = dynamic_cast<TsFwDepId*>(id.object()); d != nullptr && d->highlightTarget(1) != 0) {
            CI_Msg::message(withNames(appMessage(4208, "\n%s is highlighted."), {userNameOf(failed)}).c_str());
            pause(4211, "\nPress Enter to continue: ");
        }
    }
    if (construction)
        showPartAt(part, f->historyState());
    highlightInActivePart(feature, true);
    CI_Msg::message(withNames(appMessage(4212, "\n%s is shown as it last computed."), {name}).c_str());
    pause(4214, "\nPress Enter to continue: ");
    highlightInActivePart(feature, false);
    // Must come last on this path: the part would otherwise stay at the rolled-back state shown to
    // the user.
    showPartAt(part, latest);
    return true;
}

} // namespace

// runUpdateCommand calls this after it has aborted the transaction, so the model shown is the one
// from before the update. The failed node is the seed of a search for the nodes it affects, and
// the first user feature in that list is named to the user.
void handleUpdateFailure(const TsFwUpdateFailureInfo& info)
{
    checkDistributeHistory();
    CI_Msg::error(appMessage(4209, "\nThe model could not be updated.").c_str());
    TsFwDepMgr* mgr = openCurrentDepMgr();
    if (mgr == nullptr)
        return;
    const TsDbObjectId failed = info.node().id();
    TsMeDGrNodeTsMeDbRefArray seeds, affected;
    seeds.append(failed);
    mgr->findAffectedNodes(seeds, &affected, &TsMeDGraph::rFIFOSelectNode, &TsMeDGraph::bIncludeEdgeNodes);
    // The feature the user sees behind the failure: the failed node itself,
    // or the first feature that depends on it.
    TsDbObjectId feature;
    for (int i = 0; i < affected.length() && feature.isNull(); ++i)
        if (isUserFeature(affected[i].id()))
            feature = affected[i].id();
    // Prompts and history rolling are kept for a model in the Edited state without an edited tool
    // body, and for features other than a TsFwSurfCut. Otherwise messages alone are given.
    const bool reportOnly = mgr->hasToolBodyEditedDecorator() || mgr->modelState() != FwModelState::Edited
        || isA(feature, "TsFwSurfCut");
    // Released before the messages and prompts, so that the manager is not held open while the
    // user is being asked.
    release(mgr);
    if (feature.isNull())
        return;
    const std::string name = userNameOf(feature);
    if (reportOnly) {
        // If the failed node is neither the feature itself nor a topology id, nothing is added to
        // the general message given above.
        if (feature == failed)
            CI_Msg::error(withNames(appMessage(4216, "\n%s failed to compute."), {name}).c_str());
        else if (isA(failed, "TsFwDepId"))
            CI_Msg::error(withNames(appMessage(4210, "\n%s, used by %s, could not be found."), {userNameOf(failed), name}).c_str());
        return;
    }
    // The model was being edited: show the user the feature that failed.
    if (!showWithHistory(failed, feature, name)) {
        highlightInActivePart(feature, true);
        CI_Msg::message(withNames(appMessage(4213, "\n%s failed to compute."), {name}).c_str());
        pause(4217, "\nPress Enter to continue: ");
        highlightInActivePart(feature, false);
    }
    CI_Msg::message(appMessage(4215, "\nThe model is back as it was before the update.").c_str());
}

namespace {

// The browser takes the update's undo records as one group.
void endUndoGroup() { CBrowserPage::browserCommand("UNDO END", "_UNDO _END\n"); }

} // namespace

void runUpdateCommand(int silent)
{
    CommandData& data = CommandData::cmdData();
    const std::vector<CommandData::Item> values = data.items("KVUPDATE", CommandData::kInteger);
    // Cleared once read, so that the next run does not pick up the same values.
    data.clear("KVUPDATE");
    if (!values.empty())
        silent = values[0].integer;
    // The first integer replaces the silent argument, and the low byte of the second asks for undo
    // grouping. The values 1 and 1 give a silent, grouped run; 0 and 256 give neither, since 256
    // has an empty low byte.
    const bool grouping = values.size() > 1 && (values[1].integer & 0xFF) != 0;
    TsFwDepMgr* mgr = openCurrentDepMgr();
    if (mgr == nullptr)
        return;
    // Nothing needs computing in the Stable state; only the views are refreshed, and only when the
    // user is outside model space.
    if (mgr->modelState() == FwModelState::Stable) {
        release(mgr);
        CI_Msg::message(appMessage(4207, "\nThe model is up to date.").c_str());
        if (!tskdInModelSpace())
            tskdUpdateViews(0);
        return;
    }
    release(mgr);
    // Commits what came before, so that an abort after a failed update undoes the update alone and
    // not the edits leading to it. The manager is released first and opened again afterwards.
    commitTransaction();
    // The model computes in model space; a drawing's sheets come back after.
    const bool inModel = tskdInModelSpace();
    if (!inModel) {
        tskdToModelSpace();
        checkDistributeHistory();
    }
    mgr = openCurrentDepMgr();
    if (mgr == nullptr)
        return;
    if (mgr->hasToolBodyEditedDecorator())
        mgr->currentState()->setTargetActivePart(0);
    TsFwUpdateFailureInfo* raw = nullptr;
    // Warnings counted during earlier computations would otherwise show up in this run's report.
    clearComputeWarnings();
    // The second argument is the opposite of silent. A failure record may come back through the
    // pointer, and this function then owns it.
    const Fw::Status status = mgr->updateModel(1, silent == 0 ? 1 : 0, &raw);
    release(mgr);
    std::unique_ptr<TsFwUpdateFailureInfo> record(raw);
    if (status != Fw::eOk) {
        // The abort comes before the failure is shown, because handleUpdateFailure opens the
        // manager and rolls part history on the restored model.
        abortTransaction();
        if (record != nullptr)
            handleUpdateFailure(*record);
        if (grouping)
            endUndoGroup();
        return;
    }
    reportUpdateDone(4219, "\nThe model is updated.");
    record.reset();
    commitTransaction();
    if (!inModel)
        tskdToDrawingSpaceUpdateViews();
    if (silent != 0)
        exclusionEventPostUpdate(1, nullptr);
    if (grouping) {
        // An update can return success and still leave the manager in UpdateFailure. The assembly
        // update is then left out, but the undo group is closed either way.
        mgr = openCurrentDepMgr();
        const bool failed = mgr != nullptr && mgr->modelState() == FwModelState::UpdateFailure;
        release(mgr);
        if (!failed)
            CBrowserPage::browserCommand("KVUPDATE", "_KVUPDATE _ASSEMBLY\n");
        endUndoGroup();
    }
}

namespace {
// Counts the warnings since the last clear or report; only whether it is above zero matters.
int computeWarnings = 0;
// A depth rather than a flag, so scopes can nest. With two open it is 2, and when the inner one
// ends it is 1 and computing is still strict.
int strictScopes = 0;
} // namespace

void noteComputeWarning() { ++computeWarnings; }

void clearComputeWarnings() { computeWarnings = 0; }

StrictComputeScope::StrictComputeScope() { ++strictScopes; }

StrictComputeScope::~StrictComputeScope() { --strictScopes; }

bool isComputeStrict() { return strictScopes > 0; }

void reportUpdateDone(unsigned id, const char* fallback)
{
    TsFwDepMgr* mgr = openCurrentDepMgr();
    const bool failed = mgr != nullptr && mgr->modelState() == FwModelState::UpdateFailure;
    release(mgr);
    // The count is read and then reset, so that the same warnings are not reported again after the
    // next update.
    const bool warned = computeWarnings > 0;
    computeWarnings = 0;
    // Failed features take precedence over warnings. The caller's message is used only when there
    // are neither.
    if (failed)
        CI_Msg::error("\nThe model is updated, but features failed to compute: see the browser.");
    else if (warned)
        CI_Msg::warning("\nThe model is updated, with the warnings above.");
    else
        CI_Msg::message(appMessage(id, fallback).c_str());
}

// Returns 0 or kApiFailure. Unlike runUpdateCommand it neither commits nor aborts, so the
// transaction is left to the caller.
int internalUpdate(bool updateAll, int resetParts, int report, bool eraseFailed)
{
    TsFwDepMgr* mgr = openCurrentDepMgr();
    if (mgr == nullptr)
        return kApiFailure;
    if (updateAll && mgr->modelState() != FwModelState::UpdateAll) {
        // The manager keeps the new state only if the change succeeds; a refused state still
        // belongs to this function and is deleted here.
        auto* state = new TsFwDepMgrStateUpdateAll(DbRef__TsFwDepMgr(mgr->objectId()));
        if (mgr->changeState(state) != Fw::eOk)
            delete state;
    }
    Fw::Status status = mgr->updateModel(resetParts, report, nullptr);
    if (eraseFailed && mgr->updateFailureExlcudeExternalNodes()) {
        // The failed nodes and what depends on them go; then a silent update.
        TsMeDGrNodeTsMeDbRefArray failed, affected;
        mgr->computeFailedNodes(failed);
        TsMeDGrNodeTsMeDbRefArray seeds;
        for (int i = 0; i < failed.length(); ++i) {
            const TsMeDGrNode* n = tsmePeekNode(failed[i].id());
            // Topology ids marked as having external dependents are not used as seeds, so their
            // failure alone does not get them or their dependents erased.
            if (n != nullptr && !(n->isFlagBitOn(TsFwDepNode::kExternalDependents) && isA(failed[i].id(), "TsFwDepId")))
                seeds.append(failed[i].id());
        }
        if (mgr->findDeleteAffectedNodes(seeds, affected, false, true, true, false, true) != Fw::eOk) {
            release(mgr);
            return kApiFailure;
        }
        // Released before the affected nodes are opened one by one, then opened again for the
        // second update.
        release(mgr);
        for (int i = 0; i < affected.length(); ++i) {
            TsDbObject* obj = nullptr;
            if (tsdbOpenObject(obj, affected[i].id(), TsDb::kForWrite) != Tsrn::eOk)
                continue;
            // Nodes with external dependents are spared here as well, even when the search reached
            // them. The others are queued for erasing, not erased on the spot, and a node that
            // cannot be opened is passed over.
            if (TsFwDepNode* n = TsFwDepNode::cast(obj); n != nullptr && !n->hasExternalDependents())
                n->queueForErase();
            obj->close();
        }
        mgr = openCurrentDepMgr();
        if (mgr == nullptr)
            return kApiFailure;
        // The second update runs without reporting, and its status replaces the first, so a run
        // that failed at first can still return 0.
        status = mgr->updateModel(resetParts, 0, nullptr);
    }
    release(mgr);
    return status != Fw::eOk ? kApiFailure : 0;
}

// Computes one parameter on its own, without updating the model. A null id or another class gives
// 1008; failing to open or to compute gives 1000.
int computeParameter(const TsDbObjectId& param)
{
    constexpr int kWrongClass = 1008;
    if (param.isNull() || !isA(param, "TsFwParam"))
        return kWrongClass;
    TsDbObject* obj = nullptr;
    if (tsdbOpenObject(obj, param, TsDb::kForWrite) != Tsrn::eOk)
        return kApiFailure;
    TsFwDepNode* node = TsFwDepNode::cast(obj);
    const Fw::Status st = node != nullptr ? node->compute(TsFwComputeAsNormalContext::defaultContext()) : Fw::eGenericError;
    // Closed before the status is examined, so that a failed compute does not leave the parameter
    // open for write.
    obj->close();
    return st != Fw::eOk ? kApiFailure : 0;
}

// A null database means the current drawing, and a drawing without a manager answers 0. The
// manager is only looked at, not opened for write as in the functions above.
int isInTransientUpdateState(TsDbDatabase* db)
{
    const TsDbObjectId id = FwDrawing::depMgr(db != nullptr ? db : FwDrawing::current());
    const auto* mgr = TsFwDepMgr::cast(tsmePeekObject(id));
    return mgr != nullptr ? mgr->isInTransientUpdateState() : 0;
}

} // namespace FwUpdateCommands
