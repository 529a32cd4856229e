#pragma once
// Model state 6: the dependents of erased or restored nodes are recomputed.
// The listed nodes are erased by the update, after the soft dependencies on
// them that can be cut were cut.
#include "depmgr/TsFwDepMgrNodeListState.h"

class TsFwDepMgrStateUpdateOnly : public TsFwDepMgrNodeListState {
public:
    explicit TsFwDepMgrStateUpdateOnly(const DbRef__TsFwDepMgr& mgr = DbRef__TsFwDepMgr());
    ~TsFwDepMgrStateUpdateOnly() override;
    std::uint8_t type() const override { return FwModelState::UpdateOnly; }
    int purgeAllowed() const override { return 1; }
    int acceptedBy(const TsFwDepMgrState* newState) const override { return newState->isValid(this); }
    Fw::Status changeState(TsFwDepMgrState* newState) override;

    Fw::Status determineAffectedNodes() override;
    Fw::Status cleanDepNode(const DbRef__TsFwDepNode& node) override;
    int removeToolBodyEditedDecorator() const override { return 1; }
};
