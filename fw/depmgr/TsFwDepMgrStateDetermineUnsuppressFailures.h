#pragma once
// Model state 15: transient decorator of a trial update that finds unsuppress failures.
#include "depmgr/TsFwDepMgrDecoratorState.h"

class TsFwDepMgrStateDetermineUnsuppressFailures : public TsFwDepMgrDecoratorState {
public:
    explicit TsFwDepMgrStateDetermineUnsuppressFailures(const DbRef__TsFwDepMgr& mgr = DbRef__TsFwDepMgr());
    ~TsFwDepMgrStateDetermineUnsuppressFailures() override;

    std::uint8_t type() const override { return FwModelState::DetermineUnsuppressFailures; }
    int acceptedBy(const TsFwDepMgrState* newState) const override { return newState->isValid(this); }
    Fw::Status changeState(TsFwDepMgrState* newState) override;
    bool isFiled(TsDb::FilerType) const override { return false; }

};
