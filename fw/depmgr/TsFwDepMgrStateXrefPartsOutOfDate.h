#pragma once
// Model state 18: decorator: parts of external references are out of date.
#include "depmgr/TsFwDepMgrState.h"

class TsFwDepMgrStateXrefPartsOutOfDate : public TsFwDepMgrState {
public:
    explicit TsFwDepMgrStateXrefPartsOutOfDate(const DbRef__TsFwDepMgr& mgr = DbRef__TsFwDepMgr());
    ~TsFwDepMgrStateXrefPartsOutOfDate() override;

    std::uint8_t type() const override { return FwModelState::XrefPartsOutOfDate; }
    int acceptedBy(const TsFwDepMgrState* newState) const override { return newState->isValid(this); }
    Fw::Status changeState(TsFwDepMgrState* newState) override;
    Fw::Status nextState(TsFwDepMgrState* wrapped) override
    {
        mWrapped = wrapped;
        return Fw::eOk;
    }
    TsFwDepMgrState* nextState() const override { return mWrapped; }
    int isDecorator(ModelState& kind) const override
    {
        kind = FwModelState::XrefPartsOutOfDate;
        return 1;
    }
    int isDecorator() const override { return 1; }
    ModelState modelState() const override { return FwModelState::XrefPartsOutOfDate; }
    int isStable() const override { return mWrapped != nullptr ? mWrapped->isStable() : 0; }
    int isPersistentEditedState() const override { return mWrapped != nullptr ? mWrapped->isPersistentEditedState() : 0; }
    int hasPartInstanceInvalidDecorator() const override { return mWrapped != nullptr ? mWrapped->hasPartInstanceInvalidDecorator() : 0; }
    int hasAssemblyModelerNotInModelModeDecorator() const override { return mWrapped != nullptr ? mWrapped->hasAssemblyModelerNotInModelModeDecorator() : 0; }
    int hasToolBodyEditedDecorator() const override { return mWrapped != nullptr ? mWrapped->hasToolBodyEditedDecorator() : 0; }
    int hasXrefPartsOutOfDateDecorator() const override { return 1; }
    Fw::Status addDepNode(const DbRef__TsFwDepNode& node, int flag) override
    {
        return mWrapped != nullptr ? mWrapped->addDepNode(node, flag) : Fw::eNotAllowedInState;
    }
    Fw::Status dirtyDepNode(const DbRef__TsFwDepNode& node) override
    {
        return mWrapped != nullptr ? mWrapped->dirtyDepNode(node) : Fw::eNotAllowedInState;
    }
    Fw::Status eraseDepNode(const DbRef__TsFwDepNode& node) override
    {
        return mWrapped != nullptr ? mWrapped->eraseDepNode(node) : Fw::eNotAllowedInState;
    }
    Fw::Status cleanDepNode(const DbRef__TsFwDepNode& node) override
    {
        return mWrapped != nullptr ? mWrapped->cleanDepNode(node) : Fw::eNotAllowedInState;
    }
    Fw::Status removeXrefPartsOutOfDate() override { return unlinkSelf(); }

private:
    TsFwDepMgrState* mWrapped = nullptr; // not owned: the manager owns the chain
};
