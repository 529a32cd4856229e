#pragma once
// Model state 18: decorator: parts of external references are out of date.
#include "depmgr/TsFwDepMgrDecoratorState.h"

class TsFwDepMgrStateXrefPartsOutOfDate : public TsFwDepMgrDecoratorState {
public:
    explicit TsFwDepMgrStateXrefPartsOutOfDate(const DbRef__TsFwDepMgr& mgr = DbRef__TsFwDepMgr());
    ~TsFwDepMgrStateXrefPartsOutOfDate() override;

    std::uint8_t type() const override { return FwModelState::XrefPartsOutOfDate; }
    int purgeAllowed() const override { return 0; }
    int acceptedBy(const TsFwDepMgrState* newState) const override { return newState->isValid(this); }
    Fw::Status changeState(TsFwDepMgrState* newState) override;
};
