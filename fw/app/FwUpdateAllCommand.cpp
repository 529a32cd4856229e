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
    {
        // What the command made or changed must do what it says.
        FwUpdateCommands::StrictComputeScope strict;
        status = updateAll(1, &raw);
    }
    std::unique_ptr<TsFwUpdateFailureInfo> failure(raw);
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
