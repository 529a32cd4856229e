/*
 * Declares the state of a shell edit, which counts as a persistent edit and cleans up after itself
 * when replaced.
 */
#pragma once
// Model state 10: a shell is being edited.
#include "depmgr/TsFwDepMgrState.h"

class TsFwDepMgrStateShellEdited : public TsFwDepMgrState {
public:
    explicit TsFwDepMgrStateShellEdited(const DbRef__TsFwDepMgr& mgr = DbRef__TsFwDepMgr());
    ~TsFwDepMgrStateShellEdited() override;

    std::uint8_t type() const override { return FwModelState::ShellEdited; }
    int acceptedBy(const TsFwDepMgrState* newState) const override { return newState->isValid(this); }
    Fw::Status changeState(TsFwDepMgrState* newState) override;
    int isPersistentEditedState() const override { return 1; }

protected:
    // Runs while this object still exists; the status of cleanup() is not looked at.
    void beforeReplacing() override { cleanup(); }

public:

};
