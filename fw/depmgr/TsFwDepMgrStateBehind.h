#pragma once
// Model state 5: nodes were added behind the current feature.
#include "depmgr/TsFwDepMgrState.h"

class TsFwDepMgrStateBehind : public TsFwDepMgrState {
public:
    explicit TsFwDepMgrStateBehind(const DbRef__TsFwDepMgr& mgr = DbRef__TsFwDepMgr());
    ~TsFwDepMgrStateBehind() override;

    std::uint8_t type() const override { return FwModelState::Behind; }
    int acceptedBy(const TsFwDepMgrState* newState) const override { return newState->isValid(this); }
    Fw::Status changeState(TsFwDepMgrState* newState) override;
    Fw::Status addDepNode(const DbRef__TsFwDepNode& node, int flag) override;
    // A sketch added since the last update (still waiting for its first compute)
    // may be edited: the update computes it whatever it holds. Others wait.
    int allowableSketch(const TsDbObjectId& sketch) const override;
    // Added nodes compute on the parts as they are; a part goes back only for
    // an edited tool body, which comes with tool-body edits.
    // New features are computed on the body as it stands; a part whose earliest
    // affected feature was computed before and marked edited (a combine whose
    // tool part gained a feature) goes back to just before that feature.
    Fw::Status rollbackAffectedParts(const TsFwPartTsMeDbRefSet& parts) override;
    // A failure stops the update at once; the node is not marked.
    Fw::Status computeFailedProcessing(const DbRef__TsFwDepNode&, Fw::Status status) override { return status; }

};
