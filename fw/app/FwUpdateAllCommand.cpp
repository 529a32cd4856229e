// The update-all command and script function: every node of the current
// drawing's model recomputed under the update-all state.
#include "FwCommandHandlers.h"
#include "FwCommandBracket.h"
#include "TsFwAppl.h"

#include "depmgr/FwUpdateCommands.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepMgrStateUpdateAll.h"
#include "depmgr/TsFwUpdateFailureInfo.h"

#include <qit/CI_Msg.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnSysVars.h>
#include <tsrn/TsUtil.h>

#include <memory>

namespace {

Fw::Status updateAll(int resetParts, TsFwUpdateFailureInfo** failure)
{
    TsFwDepMgr* mgr = FwUpdateCommands::openCurrentDepMgr();
    if (mgr == nullptr)
        return Fw::eGenericError;
    auto* state = new TsFwDepMgrStateUpdateAll(DbRef__TsFwDepMgr(mgr->objectId()));
    if (mgr->changeState(state) != Fw::eOk)
        delete state;
    FwUpdateCommands::clearComputeWarnings();
    const Fw::Status status = mgr->updateModel(resetParts, 1, failure);
    FwUpdateCommands::release(mgr);
    return status;
}

// The nodes of the current drawing's graph that carry the compute-failed flag.
TsMeDGrNodeTsMeDbRefArray failedNodes()
{
    TsMeDGrNodeTsMeDbRefArray failed;
    if (TsFwDepMgr* mgr = FwUpdateCommands::openCurrentDepMgr()) {
        mgr->computeFailedNodes(failed);
        FwUpdateCommands::release(mgr);
    }
    return failed;
}

// An update of the whole model goes on past a failed node and answers success;
// the nodes that failed and had not failed before the command are the command's
// failure. The update's record names the first node that failed; when that one
// had failed before, the record names the first new one, a node failing on its
// own preferred to one that failed because its inputs did.
std::unique_ptr<TsFwUpdateFailureInfo> newFailure(const TsMeDGrNodeTsMeDbRefArray& before,
                                                  std::unique_ptr<TsFwUpdateFailureInfo> first)
{
    const TsMeDGrNodeTsMeDbRefArray after = failedNodes();
    DbRef__TsFwDepNode chosen;
    Fw::Status chosenStatus = Fw::eGenericError;
    for (int i = 0; i < after.length(); ++i) {
        if (before.contains(after[i].id()))
            continue;
        if (first != nullptr && first->node().id() == after[i].id())
            return first;
        const auto* node = TsFwDepNode::cast(tsmePeekObject(after[i].id()));
        const Fw::Status status = node != nullptr && node->computeFailedInfo() != nullptr
                                      ? node->computeFailedInfo()->status()
                                      : Fw::eGenericError;
        if (chosen.isNull() || (chosenStatus == Fw::ePredecessorsFailed && status != Fw::ePredecessorsFailed)) {
            chosen = DbRef__TsFwDepNode(after[i].id());
            chosenStatus = status;
        }
    }
    if (chosen.isNull())
        return nullptr;
    return std::make_unique<TsFwUpdateFailureInfo>(chosen, chosenStatus);
}

} // namespace

void onUpdateAll()
{
    if (!FwCommandBracket::haveModel())
        return;
    FwUpdateCommands::commitTransaction();
    TsFwUpdateFailureInfo* raw = nullptr;
    const Fw::Status status = updateAll(1, &raw);
    std::unique_ptr<TsFwUpdateFailureInfo> failure(raw);
    if (status != Fw::eOk) {
        FwUpdateCommands::abortTransaction();
        if (failure != nullptr)
            FwUpdateCommands::handleUpdateFailure(*failure);
        return;
    }
    FwUpdateCommands::reportUpdateDone(4218, "\nThe whole model is updated.");
    FwUpdateCommands::commitTransaction();
}

bool updateAllOrUndoCommand()
{
    if (!FwCommandBracket::haveModel())
        return false;
    TsFwUpdateFailureInfo* raw = nullptr;
    Fw::Status status = Fw::eOk;
    const TsMeDGrNodeTsMeDbRefArray failedBefore = failedNodes();
    {
        // What the command made or changed must do what it says.
        FwUpdateCommands::StrictComputeScope strict;
        status = updateAll(1, &raw);
    }
    std::unique_ptr<TsFwUpdateFailureInfo> failure(raw);
    if (status == Fw::eOk && failure != nullptr) {
        failure = newFailure(failedBefore, std::move(failure));
        if (failure != nullptr)
            status = failure->status() != Fw::eOk ? failure->status() : Fw::eGenericError;
    }
    if (status != Fw::eOk) {
        if (failure != nullptr)
            FwUpdateCommands::handleUpdateFailure(*failure);
        FwUpdateCommands::abortTransaction();
        return false;
    }
    FwUpdateCommands::reportUpdateDone(4218, "\nThe whole model is updated.");
    FwUpdateCommands::commitTransaction();
    return true;
}

int onLispUpdateAll()
{
    if (updateAll(0, nullptr) != Fw::eOk) {
        resbuf rb{};
        const bool expert = tsedGetVar("EXPERT", &rb) == TSRT_NORM && rb.resval.rint >= 5;
        if (expert)
            tsutPrintf("Database could not be upgraded.");
        else
            tsedAlert("Database could not be upgraded.");
        FwUpdateCommands::abortTransaction();
    }
    return 0;
}
