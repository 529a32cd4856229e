/*
 * Declares the state in which edits wait for an update; it places no limit on which sketch may be
 * opened, and turns over erasures to another state.
 */
#pragma once
// Model state 1: features were edited; the next update recomputes them.
#include "depmgr/TsFwDepMgrState.h"

class TsFwDepMgrStateEdited : public TsFwDepMgrState {
public:
    explicit TsFwDepMgrStateEdited(const DbRef__TsFwDepMgr& mgr = DbRef__TsFwDepMgr());
    ~TsFwDepMgrStateEdited() override;

    std::uint8_t type() const override { return FwModelState::Edited; }
    int allowableSketch(const TsDbObjectId&) const override { return 1; }
    // The decision belongs to newState, which receives this state as its concrete type.
    int acceptedBy(const TsFwDepMgrState* newState) const override { return newState->isValid(this); }
    Fw::Status changeState(TsFwDepMgrState* newState) override;
    int isPersistentEditedState() const override { return 1; }
    Fw::Status addDepNode(const DbRef__TsFwDepNode& node, int flag) override;
    Fw::Status eraseDepNode(const DbRef__TsFwDepNode& node) override;

};
