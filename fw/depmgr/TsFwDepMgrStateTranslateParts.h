#pragma once
// Model state 19: parts of external references are being translated (transient).
#include "depmgr/TsFwDepMgrState.h"

class TsFwDepMgrStateTranslateParts : public TsFwDepMgrState {
public:
    explicit TsFwDepMgrStateTranslateParts(const DbRef__TsFwDepMgr& mgr = DbRef__TsFwDepMgr());
    ~TsFwDepMgrStateTranslateParts() override;

    std::uint8_t type() const override { return FwModelState::TranslateParts; }
    int acceptedBy(const TsFwDepMgrState* newState) const override { return newState->isValid(this); }
    Fw::Status changeState(TsFwDepMgrState* newState) override;
    bool notifying() const override { return true; }
    bool isFiled(TsDb::FilerType) const override { return false; }

};
