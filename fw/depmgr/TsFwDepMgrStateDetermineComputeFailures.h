#pragma once
// Model state 14: transient decorator of a trial update that finds compute failures.
#include "depmgr/TsFwDepMgrState.h"

class TsFwDepMgrStateDetermineComputeFailures : public TsFwDepMgrState {
public:
    explicit TsFwDepMgrStateDetermineComputeFailures(const DbRef__TsFwDepMgr& mgr = DbRef__TsFwDepMgr());
    ~TsFwDepMgrStateDetermineComputeFailures() override;

    std::uint8_t type() const override { return FwModelState::DetermineComputeFailures; }
    int acceptedBy(const TsFwDepMgrState* newState) const override { return newState->isValid(this); }
    Fw::Status changeState(TsFwDepMgrState* newState) override;
    bool isFiled(TsDb::FilerType) const override { return false; }
    Fw::Status nextState(TsFwDepMgrState* wrapped) override
    {
        mWrapped = wrapped;
        return Fw::eOk;
    }
    TsFwDepMgrState* nextState() const override { return mWrapped; }
    int isDecorator(ModelState& kind) const override
    {
        kind = FwModelState::DetermineComputeFailures;
        return 1;
    }
    int isDecorator() const override { return 1; }
    Fw::Status removeDetermineComputeFailures() override { return unlinkSelf(); }

private:
    TsFwDepMgrState* mWrapped = nullptr; // not owned: the manager owns the chain
};
