/*
 * Lets a model with failed nodes be updated again. determineAffectedNodes puts the failed nodes
 * into the manager's changed list and leaves the spread to their dependents to closureApart, while
 * preliminaryTasks erases the listed nodes and drops part histories. dirtyDepNode filters which
 * changed nodes are taken in.
 */
#include "TsFwDepMgrStateUpdateFailure.h"

#include "TsFwDepMgr.h"

#include <tsme/TsImAllowCmd.h>
#include <tsme/TsMeService.h>

TsFwDepMgrStateUpdateFailure::TsFwDepMgrStateUpdateFailure(const DbRef__TsFwDepMgr& mgr) : TsFwDepMgrNodeListState(mgr) {}
TsFwDepMgrStateUpdateFailure::~TsFwDepMgrStateUpdateFailure() = default;

Fw::Status TsFwDepMgrStateUpdateFailure::changeState(TsFwDepMgrState* newState) { return applyRule(Rule::WrapOrReplace, newState); }

Fw::Status TsFwDepMgrStateUpdateFailure::determineAffectedNodes()
{
    TsFwDepMgr* mgr = manager();
    if (mgr == nullptr)
        return Fw::eGenericError;
    TsMeDGrNodeTsMeDbRefArray failed;
    mgr->computeFailedNodes(failed);
    for (int i = 0; i < failed.length(); ++i) {
        // Queued before the open, so a node that cannot be opened for write is still in the
        // changed list, though it keeps its failure mark.
        mgr->addChangedNode(DbRef__TsFwDepNode(failed[i].id()));
        TsDbObject* obj = nullptr;
        if (tsdbOpenObject(obj, failed[i].id(), TsDb::kForWrite) != Tsrn::eOk)
            continue;
        if (TsFwDepNode* n = TsFwDepNode::cast(obj)) {
            n->clearComputeFailed();
            n->clearComputeFailedInfo();
        }
        obj->close();
    }
    return closureApart();
}

Fw::Status TsFwDepMgrStateUpdateFailure::dirtyDepNode(const DbRef__TsFwDepNode& node)
{
    const char* command = TsMeService::currentDefunCommand();
    // With no command running, or an empty name, the check is skipped. A change under a command
    // that is not allowed is not queued, yet the caller gets eOk.
    if (command != nullptr && *command != '\0' && !TsImAllowCmdManager::checkCommand(command).allowed)
        return Fw::eOk;
    const TsDbObject* obj = tsmePeekObject(node.id());
    const TsRxClass* param = tsrxClassByName("TsFwParam");
    const auto* n = TsFwDepNode::cast(obj);
    if (n == nullptr)
        return Fw::eOk;
    // If the class lookup gave null, only suppressed nodes pass.
    if ((param != nullptr && n->isA()->isDerivedFrom(param)) || n->isFlagBitOn(TsFwDepNode::kSuppressed))
        if (TsFwDepMgr* mgr = manager())
            mgr->addChangedNode(node);
    return Fw::eOk;
}

Fw::Status TsFwDepMgrStateUpdateFailure::preliminaryTasks(const TsFwPartTsMeDbRefSet& parts)
{
    const Fw::Status st = eraseListed(true);
    // A failed erase leaves the histories as they are.
    if (st != Fw::eOk)
        return st;
    discardHistories(parts);
    return Fw::eOk;
}
