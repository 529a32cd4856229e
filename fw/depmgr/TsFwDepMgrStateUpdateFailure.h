#pragma once
// Model state 11: the last update left failed nodes; the next update retries
// them first, with everything that depends on them. The listed nodes are
// erased by that update.
#include "depmgr/TsFwDepMgrNodeListState.h"

class TsFwDepMgrStateUpdateFailure : public TsFwDepMgrNodeListState {
public:
    explicit TsFwDepMgrStateUpdateFailure(const DbRef__TsFwDepMgr& mgr = DbRef__TsFwDepMgr());
    ~TsFwDepMgrStateUpdateFailure() override;
    std::uint8_t type() const override { return FwModelState::UpdateFailure; }
    int purgeAllowed() const override { return 1; }
    int acceptedBy(const TsFwDepMgrState* newState) const override { return newState->isValid(this); }
    Fw::Status changeState(TsFwDepMgrState* newState) override;

    Fw::Status determineAffectedNodes() override;
    // Parameters and excluded nodes only, and only while the running command
    // is allowed in this state.
    Fw::Status dirtyDepNode(const DbRef__TsFwDepNode& node) override;
    // The listed nodes are cut from their successors before they are erased.
    Fw::Status preliminaryTasks(const TsFwPartTsMeDbRefSet& parts) override;
};
