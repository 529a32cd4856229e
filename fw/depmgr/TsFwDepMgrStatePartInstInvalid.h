#pragma once
// Model state 8: decorator: the active part instance is invalid.
#include "depmgr/TsFwDepMgrState.h"

class TsFwDepMgrStatePartInstInvalid : public TsFwDepMgrState {
public:
    explicit TsFwDepMgrStatePartInstInvalid(const DbRef__TsFwDepMgr& mgr = DbRef__TsFwDepMgr());
    ~TsFwDepMgrStatePartInstInvalid() override;

    std::uint8_t type() const override { return FwModelState::PartInstInvalid; }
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
        kind = FwModelState::PartInstInvalid;
        return 1;
    }
    int isDecorator() const override { return 1; }
    ModelState modelState() const override { return mWrapped != nullptr ? mWrapped->modelState() : FwModelState::Stable; }
    int isStable() const override { return mWrapped != nullptr ? mWrapped->isStable() : 0; }
    int isPersistentEditedState() const override { return mWrapped != nullptr ? mWrapped->isPersistentEditedState() : 0; }
    int hasPartInstanceInvalidDecorator() const override { return 1; }
    int hasAssemblyModelerNotInModelModeDecorator() const override { return mWrapped != nullptr ? mWrapped->hasAssemblyModelerNotInModelModeDecorator() : 0; }
    int hasToolBodyEditedDecorator() const override { return mWrapped != nullptr ? mWrapped->hasToolBodyEditedDecorator() : 0; }
    int hasXrefPartsOutOfDateDecorator() const override { return mWrapped != nullptr ? mWrapped->hasXrefPartsOutOfDateDecorator() : 0; }
    bool notifying() const override { return mWrapped != nullptr && mWrapped->notifying(); }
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
    // An update runs the protocol of the state this one wraps.
    Fw::Status setup() override { return mWrapped != nullptr ? mWrapped->setup() : TsFwDepMgrState::setup(); }
    Fw::Status cleanup() override { return mWrapped != nullptr ? mWrapped->cleanup() : Fw::eOk; }
    int permanentUpdate() const override { return mWrapped != nullptr ? mWrapped->permanentUpdate() : 1; }
    long lastIndexToCompute() const override { return mWrapped != nullptr ? mWrapped->lastIndexToCompute() : TsFwDepMgrState::lastIndexToCompute(); }
    Fw::Status determineAffectedNodes() override { return mWrapped != nullptr ? mWrapped->determineAffectedNodes() : TsFwDepMgrState::determineAffectedNodes(); }
    Fw::Status determineAffectedParts(TsFwPartTsMeDbRefSet& parts) override { return mWrapped != nullptr ? mWrapped->determineAffectedParts(parts) : Fw::eOk; }
    Fw::Status rollbackAffectedParts(const TsFwPartTsMeDbRefSet& parts) override { return mWrapped != nullptr ? mWrapped->rollbackAffectedParts(parts) : Fw::eOk; }
    Fw::Status preliminaryTasks(const TsFwPartTsMeDbRefSet& parts) override { return mWrapped != nullptr ? mWrapped->preliminaryTasks(parts) : Fw::eOk; }
    Fw::Status computeFailedProcessing(const DbRef__TsFwDepNode& node, Fw::Status status) override
    {
        return mWrapped != nullptr ? mWrapped->computeFailedProcessing(node, status) : TsFwDepMgrState::computeFailedProcessing(node, status);
    }
    Fw::Status removePartInstInvalid() override { return unlinkSelf(); }
    Fw::Status removeAssmNotInModelMode() override { return mWrapped != nullptr ? mWrapped->removeAssmNotInModelMode() : Fw::eNotAllowedInState; }
    Fw::Status removeToolBodyEdited() override { return mWrapped != nullptr ? mWrapped->removeToolBodyEdited() : Fw::eNotAllowedInState; }
    Fw::Status removeDetermineComputeFailures() override { return mWrapped != nullptr ? mWrapped->removeDetermineComputeFailures() : Fw::eNotAllowedInState; }
    Fw::Status removeDetermineUnsuppressFailures() override { return mWrapped != nullptr ? mWrapped->removeDetermineUnsuppressFailures() : Fw::eNotAllowedInState; }
    Fw::Status removeXrefPartsOutOfDate() override { return mWrapped != nullptr ? mWrapped->removeXrefPartsOutOfDate() : Fw::eNotAllowedInState; }

private:
    TsFwDepMgrState* mWrapped = nullptr; // not owned: the manager owns the chain
};
