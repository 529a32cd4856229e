#pragma once
// Model state 14: transient decorator of a trial update that finds which nodes
// fail when the seeds are recomputed. The seeds themselves are marked, so they
// are reported and not computed; nodes that had failed before are retried and
// excluded nodes take part; everything is put back on destruction.
#include "depmgr/TsFwDepMgrTrialState.h"

#include <cstdint>
#include <vector>

class TsFwDepMgrStateDetermineComputeFailures : public TsFwDepMgrTrialState {
public:
    explicit TsFwDepMgrStateDetermineComputeFailures(const DbRef__TsFwDepMgr& mgr = DbRef__TsFwDepMgr(),
                                                     const TsMeDGrNodeTsMeDbRefArray& seeds = {});
    ~TsFwDepMgrStateDetermineComputeFailures() override;
    std::uint8_t type() const override { return FwModelState::DetermineComputeFailures; }
    int acceptedBy(const TsFwDepMgrState* newState) const override { return newState->isValid(this); }

    Fw::Status setup() override;
    Fw::Status determineAffectedNodes() override;
    Fw::Status rollbackAffectedParts(const TsFwPartTsMeDbRefSet& parts) override;

private:
    TsMeDGrNodeTsMeDbRefArray mFormerFailures;
    TsMeDGrNodeTsMeDbRefArray mFlaggedNodes;
    std::vector<std::int32_t> mSavedFlags;
};
