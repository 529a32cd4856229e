#pragma once
// Model state 6: an update of the listed nodes only.
#include "depmgr/TsFwDepMgrState.h"

class TsFwDepMgrStateUpdateOnly : public TsFwDepMgrState {
public:
    explicit TsFwDepMgrStateUpdateOnly(const DbRef__TsFwDepMgr& mgr = DbRef__TsFwDepMgr());
    ~TsFwDepMgrStateUpdateOnly() override;

    std::uint8_t type() const override { return FwModelState::UpdateOnly; }
    int purgeAllowed() const override { return 1; }
    int acceptedBy(const TsFwDepMgrState* newState) const override { return newState->isValid(this); }
    Fw::Status changeState(TsFwDepMgrState* newState) override;

};
