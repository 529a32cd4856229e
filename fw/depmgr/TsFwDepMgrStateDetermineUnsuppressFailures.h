#pragma once
// Model state 15: transient decorator of a trial update that finds which nodes
// fail when the seeds are unsuppressed; everything is put back on destruction.
#include "depmgr/TsFwDepMgrTrialState.h"

class TsFwDepMgrStateDetermineUnsuppressFailures : public TsFwDepMgrTrialState {
public:
    explicit TsFwDepMgrStateDetermineUnsuppressFailures(const DbRef__TsFwDepMgr& mgr = DbRef__TsFwDepMgr(),
                                                        const TsMeDGrNodeTsMeDbRefArray& seeds = {});
    ~TsFwDepMgrStateDetermineUnsuppressFailures() override;
    std::uint8_t type() const override { return FwModelState::DetermineUnsuppressFailures; }
    int acceptedBy(const TsFwDepMgrState* newState) const override { return newState->isValid(this); }

    Fw::Status determineAffectedNodes() override;
};
