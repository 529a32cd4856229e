#pragma once
// Model state 15: transient decorator of a trial update that finds unsuppress failures.
#include "depmgr/TsFwDepMgrState.h"

class TsFwDepMgrStateDetermineUnsuppressFailures : public TsFwDepMgrState {
public:
    explicit TsFwDepMgrStateDetermineUnsuppressFailures(const DbRef__TsFwDepMgr& mgr = DbRef__TsFwDepMgr());
    ~TsFwDepMgrStateDetermineUnsuppressFailures() override;

    std::uint8_t type() const override { return FwModelState::DetermineUnsuppressFailures; }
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
        kind = FwModelState::DetermineUnsuppressFailures;
        return 1;
    }
    int isDecorator() const override { return 1; }
    Fw::Status removeDetermineUnsuppressFailures() override { return unlinkSelf(); }

private:
    TsFwDepMgrState* mWrapped = nullptr; // not owned: the manager owns the chain
};
