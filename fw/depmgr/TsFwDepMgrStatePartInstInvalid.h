#pragma once
// Model state 8: decorator: the active part instance is invalid.
#include "depmgr/TsFwDepMgrDecoratorState.h"

class TsFwDepMgrStatePartInstInvalid : public TsFwDepMgrDecoratorState {
public:
    explicit TsFwDepMgrStatePartInstInvalid(const DbRef__TsFwDepMgr& mgr = DbRef__TsFwDepMgr());
    ~TsFwDepMgrStatePartInstInvalid() override;

    std::uint8_t type() const override { return FwModelState::PartInstInvalid; }
    int acceptedBy(const TsFwDepMgrState* newState) const override { return newState->isValid(this); }
    Fw::Status changeState(TsFwDepMgrState* newState) override;
};
