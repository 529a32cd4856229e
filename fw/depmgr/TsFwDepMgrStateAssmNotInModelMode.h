#pragma once
// Model state 9: decorator: the assembly modeller is not in model mode.
#include "depmgr/TsFwDepMgrDecoratorState.h"

class TsFwDepMgrStateAssmNotInModelMode : public TsFwDepMgrDecoratorState {
public:
    explicit TsFwDepMgrStateAssmNotInModelMode(const DbRef__TsFwDepMgr& mgr = DbRef__TsFwDepMgr());
    ~TsFwDepMgrStateAssmNotInModelMode() override;

    std::uint8_t type() const override { return FwModelState::AssmNotInModelMode; }
    int acceptedBy(const TsFwDepMgrState* newState) const override { return newState->isValid(this); }
    Fw::Status changeState(TsFwDepMgrState* newState) override;
};
