#pragma once
// Model state 0: the model is up to date; edits start from here.
#include "depmgr/TsFwDepMgrState.h"

class TsFwDepMgrStateStable : public TsFwDepMgrState {
public:
    explicit TsFwDepMgrStateStable(const DbRef__TsFwDepMgr& mgr = DbRef__TsFwDepMgr());
    ~TsFwDepMgrStateStable() override;

    std::uint8_t type() const override { return FwModelState::Stable; }
    int purgeAllowed() const override { return 1; }
    int allowableSketch(const TsDbObjectId&) const override { return 1; }
    int acceptedBy(const TsFwDepMgrState* newState) const override { return newState->isValid(this); }
    Fw::Status changeState(TsFwDepMgrState* newState) override;
    int isStable() const override { return 1; }
    Fw::Status addDepNode(const DbRef__TsFwDepNode& node, int flag) override;
    Fw::Status dirtyDepNode(const DbRef__TsFwDepNode& node) override;
    Fw::Status eraseDepNode(const DbRef__TsFwDepNode& node) override;
    // Opening a combine's tool body: the tool-body-edited decorator wraps this state.
    Fw::Status addParametricBoolean(const DbRef<TsFwFeature>& boolean, const TsFwFeatureId& featureId,
                                    const TsFwPartInstance& instance) override;

};
