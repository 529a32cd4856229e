#pragma once
// Model state 17: an external reference is being edited in place (filed for undo only).
#include "depmgr/TsFwDepMgrState.h"

class TsFwDepMgrStateXrefEdit : public TsFwDepMgrState {
public:
    explicit TsFwDepMgrStateXrefEdit(const DbRef__TsFwDepMgr& mgr = DbRef__TsFwDepMgr());
    ~TsFwDepMgrStateXrefEdit() override;

    std::uint8_t type() const override { return FwModelState::XrefEdit; }
    int acceptedBy(const TsFwDepMgrState* newState) const override { return newState->isValid(this); }
    Fw::Status changeState(TsFwDepMgrState* newState) override;
    bool isFiled(TsDb::FilerType kind) const override { return kind == TsDb::kUndoFiler; }
    // Wraps nothing: the request is accepted and nothing is stored.
    Fw::Status nextState(TsFwDepMgrState*) override { return Fw::eOk; }

};
