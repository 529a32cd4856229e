#pragma once
// Model state 4: nodes are being erased (transient, never filed).
#include "depmgr/TsFwDepMgrState.h"

class TsFwDepMgrStateFeatureDeleted : public TsFwDepMgrState {
public:
    explicit TsFwDepMgrStateFeatureDeleted(const DbRef__TsFwDepMgr& mgr = DbRef__TsFwDepMgr());
    ~TsFwDepMgrStateFeatureDeleted() override;

    std::uint8_t type() const override { return FwModelState::FeatureDeleted; }
    int purgeAllowed() const override { return 1; }
    int acceptedBy(const TsFwDepMgrState* newState) const override { return newState->isValid(this); }
    Fw::Status changeState(TsFwDepMgrState* newState) override;
    bool isFiled(TsDb::FilerType) const override { return false; }
    // The node waits in the changed-node list for the update that erases it.
    Fw::Status eraseDepNode(const DbRef__TsFwDepNode& node) override;

};
