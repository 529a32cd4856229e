#pragma once
// Model state 7: the erase of a part brings suppressed nodes back; their
// dependents are recomputed and at most one part is rolled back.
#include "depmgr/TsFwDepMgrNodeListState.h"

class TsFwDepMgrStateUnsuppressOnly : public TsFwDepMgrNodeListState {
public:
    explicit TsFwDepMgrStateUnsuppressOnly(const DbRef__TsFwDepMgr& mgr = DbRef__TsFwDepMgr());
    ~TsFwDepMgrStateUnsuppressOnly() override;
    std::uint8_t type() const override { return FwModelState::UnsuppressOnly; }
    int purgeAllowed() const override { return 1; }
    int acceptedBy(const TsFwDepMgrState* newState) const override { return newState->isValid(this); }
    Fw::Status changeState(TsFwDepMgrState* newState) override;

    Fw::Status determineAffectedNodes() override { return closureApart(); }
    Fw::Status rollbackAffectedParts(const TsFwPartTsMeDbRefSet& parts) override;
    Fw::Status cleanDepNode(const DbRef__TsFwDepNode& node) override { return cleanShort(node); }
};
