/*
 * Runs a trial update on the seeds alone, which replace the manager's changed-node list before it
 * is turned into the affected nodes.
 */
#include "TsFwDepMgrStateDetermineUnsuppressFailures.h"

#include "TsFwDepMgr.h"

TsFwDepMgrStateDetermineUnsuppressFailures::TsFwDepMgrStateDetermineUnsuppressFailures(
    const DbRef__TsFwDepMgr& mgr, const TsMeDGrNodeTsMeDbRefArray& seeds)
    : TsFwDepMgrTrialState(mgr, seeds)
{
}

TsFwDepMgrStateDetermineUnsuppressFailures::~TsFwDepMgrStateDetermineUnsuppressFailures() = default;

Fw::Status TsFwDepMgrStateDetermineUnsuppressFailures::determineAffectedNodes()
{
    TsFwDepMgr* mgr = manager();
    if (mgr == nullptr)
        return Fw::eGenericError;
    // Must come before setChangedNodes(), which would otherwise overwrite the list to be saved.
    saveChangedList();
    mgr->setChangedNodes(mSeeds);
    return changedToAffected();
}
