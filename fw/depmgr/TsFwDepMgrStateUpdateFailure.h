#pragma once
// Model state 11: the last update failed; the failed nodes are retried first.
#include "depmgr/TsFwDepMgrState.h"

class TsFwDepMgrStateUpdateFailure : public TsFwDepMgrState {
public:
    explicit TsFwDepMgrStateUpdateFailure(const DbRef__TsFwDepMgr& mgr = DbRef__TsFwDepMgr());
    ~TsFwDepMgrStateUpdateFailure() override;

    std::uint8_t type() const override { return FwModelState::UpdateFailure; }
    int purgeAllowed() const override { return 1; }
    int acceptedBy(const TsFwDepMgrState* newState) const override { return newState->isValid(this); }
    Fw::Status changeState(TsFwDepMgrState* newState) override;
    // The failed nodes are cleared of their failure and recomputed first,
    // with everything that depends on them.
    Fw::Status determineAffectedNodes() override;

};
