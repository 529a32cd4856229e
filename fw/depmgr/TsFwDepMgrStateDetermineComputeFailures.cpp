/*
 * Runs a trial update that retries earlier failures along with the dependents of the seeds.
 * setup() changes the flags, determineAffectedNodes() fills the changed-node list, and
 * rollbackAffectedParts() lifts the exclusions. The member lists filled on the way are what the
 * destructor works from to put the flags back, so they must stay intact until then.
 */
#include "TsFwDepMgrStateDetermineComputeFailures.h"

#include "TsFwDepMgr.h"

TsFwDepMgrStateDetermineComputeFailures::TsFwDepMgrStateDetermineComputeFailures(
    const DbRef__TsFwDepMgr& mgr, const TsMeDGrNodeTsMeDbRefArray& seeds)
    : TsFwDepMgrTrialState(mgr, seeds)
{
}

TsFwDepMgrStateDetermineComputeFailures::~TsFwDepMgrStateDetermineComputeFailures()
{
    for (int i = 0; i < mSeeds.length(); ++i)
        setFlag(mSeeds[i].id(), TsFwDepNode::kMarked, false);
    for (int i = 0; i < mFormerFailures.length(); ++i)
        setFlag(mFormerFailures[i].id(), TsFwDepNode::kComputeFailed, true);
    // The list is empty when the trial ended before any exclusion flag was cleared.
    if (!mFlaggedNodes.isEmpty())
        TsFwDepNode::restoreExclusionFlags(mFlaggedNodes, mSavedFlags);
}

Fw::Status TsFwDepMgrStateDetermineComputeFailures::setup()
{
    TsFwDepMgrTrialState::setup();
    for (int i = 0; i < mSeeds.length(); ++i)
        setFlag(mSeeds[i].id(), TsFwDepNode::kMarked, true);
    // Collected before the flags are cleared: afterwards mFormerFailures is the only record of
    // which nodes had failed.
    if (TsFwDepMgr* mgr = manager())
        mgr->computeFailedNodes(mFormerFailures);
    for (int i = 0; i < mFormerFailures.length(); ++i)
        setFlag(mFormerFailures[i].id(), TsFwDepNode::kComputeFailed, false);
    return Fw::eOk;
}

Fw::Status TsFwDepMgrStateDetermineComputeFailures::determineAffectedNodes()
{
    TsFwDepMgr* mgr = manager();
    if (mgr == nullptr)
        return Fw::eGenericError;
    // Saved before the seeds and former failures go in, so the saved list is the one the trial
    // found.
    saveChangedList();
    for (int i = 0; i < mSeeds.length(); ++i)
        mgr->addChangedNode(DbRef__TsFwDepNode(mSeeds[i].id()));
    for (int i = 0; i < mFormerFailures.length(); ++i)
        mgr->addChangedNode(DbRef__TsFwDepNode(mFormerFailures[i].id()));
    return changedToAffected();
}

Fw::Status TsFwDepMgrStateDetermineComputeFailures::rollbackAffectedParts(const TsFwPartTsMeDbRefSet& parts)
{
    const Fw::Status st = TsFwDepMgrTrialState::rollbackAffectedParts(parts);
    if (st != Fw::eOk)
        return st;
    // Excluded nodes take part in the trial.
    TsFwDepMgr* mgr = manager();
    for (int i = 0; i < mgr->nbrChangedNodes(); ++i)
        mFlaggedNodes.append(mgr->changedNodes()[i].id());
    TsFwDepNode::clearExclusionFlags(mFlaggedNodes, mSavedFlags);
    return Fw::eOk;
}
