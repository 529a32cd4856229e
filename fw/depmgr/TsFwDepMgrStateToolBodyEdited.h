#pragma once
// Model state 13: decorator: tool bodies of combines are being edited.
#include "depmgr/TsFwDepMgrDecoratorState.h"

class TsFwDepMgrStateToolBodyEdited : public TsFwDepMgrDecoratorState {
public:
    explicit TsFwDepMgrStateToolBodyEdited(const DbRef__TsFwDepMgr& mgr = DbRef__TsFwDepMgr());
    ~TsFwDepMgrStateToolBodyEdited() override;

    std::uint8_t type() const override { return FwModelState::ToolBodyEdited; }
    int acceptedBy(const TsFwDepMgrState* newState) const override { return newState->isValid(this); }
    Fw::Status changeState(TsFwDepMgrState* newState) override;
};
