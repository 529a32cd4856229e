#pragma once
// Model state 7: an update that unsuppresses nodes.
#include "depmgr/TsFwDepMgrState.h"

class TsFwDepMgrStateUnsuppressOnly : public TsFwDepMgrState {
public:
    explicit TsFwDepMgrStateUnsuppressOnly(const DbRef__TsFwDepMgr& mgr = DbRef__TsFwDepMgr());
    ~TsFwDepMgrStateUnsuppressOnly() override;

    std::uint8_t type() const override { return FwModelState::UnsuppressOnly; }
    int purgeAllowed() const override { return 1; }
    int acceptedBy(const TsFwDepMgrState* newState) const override { return newState->isValid(this); }
    Fw::Status changeState(TsFwDepMgrState* newState) override;

};
