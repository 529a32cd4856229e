#pragma once
// Model state 21: a base feature is being edited.
#include "depmgr/TsFwDepMgrState.h"

class TsFwDepMgrStateBaseEdited : public TsFwDepMgrState {
public:
    explicit TsFwDepMgrStateBaseEdited(const DbRef__TsFwDepMgr& mgr = DbRef__TsFwDepMgr());
    ~TsFwDepMgrStateBaseEdited() override;

    std::uint8_t type() const override { return FwModelState::BaseEdited; }
    int acceptedBy(const TsFwDepMgrState* newState) const override { return newState->isValid(this); }
    Fw::Status changeState(TsFwDepMgrState* newState) override;
    int isPersistentEditedState() const override { return 1; }

protected:
    void beforeReplacing() override { cleanup(); }

public:

};
