#pragma once
// Model state 12: an update of every node.
#include "depmgr/TsFwDepMgrState.h"

class TsFwDepMgrStateUpdateAll : public TsFwDepMgrState {
public:
    explicit TsFwDepMgrStateUpdateAll(const DbRef__TsFwDepMgr& mgr = DbRef__TsFwDepMgr());
    ~TsFwDepMgrStateUpdateAll() override;

    std::uint8_t type() const override { return FwModelState::UpdateAll; }
    int acceptedBy(const TsFwDepMgrState* newState) const override { return newState->isValid(this); }
    Fw::Status changeState(TsFwDepMgrState* newState) override;
    // Every node of the graph, in dependency order.
    Fw::Status determineAffectedNodes() override;
    Fw::Status cleanDepNode(const DbRef__TsFwDepNode& node) override;
    // Every part starts a new history stream.
    Fw::Status preliminaryTasks(const TsFwPartTsMeDbRefSet& parts) override;
    // Everything is recomputed from scratch: nothing is rolled back.
    Fw::Status rollbackAffectedParts(const TsFwPartTsMeDbRefSet&) override { return Fw::eOk; }
    int removeToolBodyEditedDecorator() const override { return 1; }

};
