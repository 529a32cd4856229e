#pragma once
// Model state 14: transient decorator of a trial update that finds compute failures.
#include "depmgr/TsFwDepMgrDecoratorState.h"

class TsFwDepMgrStateDetermineComputeFailures : public TsFwDepMgrDecoratorState {
public:
    explicit TsFwDepMgrStateDetermineComputeFailures(const DbRef__TsFwDepMgr& mgr = DbRef__TsFwDepMgr());
    ~TsFwDepMgrStateDetermineComputeFailures() override;

    std::uint8_t type() const override { return FwModelState::DetermineComputeFailures; }
    int acceptedBy(const TsFwDepMgrState* newState) const override { return newState->isValid(this); }
    Fw::Status changeState(TsFwDepMgrState* newState) override;
    bool isFiled(TsDb::FilerType) const override { return false; }

};
