#pragma once
// Model state 4: nodes are being erased (transient, never filed). The update
// cuts each erased node from its successors and erases it once the parts are
// rolled back, then recomputes the dependents.
#include "depmgr/TsFwDepMgrNodeListState.h"

class TsFwDepMgrStateFeatureDeleted : public TsFwDepMgrNodeListState {
public:
    explicit TsFwDepMgrStateFeatureDeleted(const DbRef__TsFwDepMgr& mgr = DbRef__TsFwDepMgr());
    ~TsFwDepMgrStateFeatureDeleted() override;
    std::uint8_t type() const override { return FwModelState::FeatureDeleted; }
    int purgeAllowed() const override { return 1; }
    int acceptedBy(const TsFwDepMgrState* newState) const override { return newState->isValid(this); }
    Fw::Status changeState(TsFwDepMgrState* newState) override;
    bool isFiled(TsDb::FilerType) const override { return false; }

    Fw::Status addDepNode(const DbRef__TsFwDepNode&, int) override { return Fw::eOk; }
    Fw::Status dirtyDepNode(const DbRef__TsFwDepNode&) override { return Fw::eNotAllowedInState; }
    Fw::Status determineAffectedNodes() override { return closureApart(); }
    Fw::Status preliminaryTasks(const TsFwPartTsMeDbRefSet& parts) override;
    // As the general rule; then the erased nodes and those the roll-backs
    // computed leave the changed-node list.
    Fw::Status rollbackAffectedParts(const TsFwPartTsMeDbRefSet& parts) override;
    // While erased nodes wait, a computed node only leaves the changed-node list.
    Fw::Status cleanDepNode(const DbRef__TsFwDepNode& node) override;
};
