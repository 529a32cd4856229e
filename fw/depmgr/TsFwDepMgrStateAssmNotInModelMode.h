/*
 * Answers graph requests in place of the wrapped state: direct edits and the update steps
 * overridden here get a refusal or an empty result, so they never reach the rest of the chain.
 * State changes are still forwarded inwards, and addDepNode lets one kind of node through.
 */
#pragma once
// Model state 9: decorator: the assembly modeller is not in model mode.
#include "depmgr/TsFwDepMgrDecoratorState.h"

class TsFwDepMgrStateAssmNotInModelMode : public TsFwDepMgrDecoratorState {
public:
    explicit TsFwDepMgrStateAssmNotInModelMode(const DbRef__TsFwDepMgr& mgr = DbRef__TsFwDepMgr());
    ~TsFwDepMgrStateAssmNotInModelMode() override;

    std::uint8_t type() const override { return FwModelState::AssmNotInModelMode; }
    int allowableSketch(const TsDbObjectId&) const override { return 0; }
    // Repeated in each concrete class because the static type of this selects the isValid
    // overload.
    int acceptedBy(const TsFwDepMgrState* newState) const override { return newState->isValid(this); }
    // Answers 0 even when the wrapped state refuses, and a refused newState has been destroyed by
    // then, so callers can neither read success from the status nor keep using the pointer.
    Fw::Status changeState(TsFwDepMgrState* newState) override;

    // Dependency ids still join the wrapped state, parameters are taken
    // without effect, nothing else changes; nothing is computed while this
    // state is outermost.
    Fw::Status addDepNode(const DbRef__TsFwDepNode& node, int flag) override;
    Fw::Status dirtyDepNode(const DbRef__TsFwDepNode&) override { return Fw::eNotAllowedInState; }
    Fw::Status eraseDepNode(const DbRef__TsFwDepNode&) override { return Fw::eNotAllowedInState; }
    int permanentUpdate() const override { return 0; }
    // Non-zero, so an update does not go on after a failed node.
    Fw::Status computeFailedProcessing(const DbRef__TsFwDepNode&, Fw::Status) override { return Fw::eNotAllowedInState; }
    Fw::Status setup() override { return Fw::eNotAllowedInState; }
    Fw::Status determineAffectedNodes() override { return Fw::eNotAllowedInState; }
    Fw::Status preliminaryTasks(const TsFwPartTsMeDbRefSet&) override { return Fw::eNotAllowedInState; }
    Fw::Status rollbackAffectedParts(const TsFwPartTsMeDbRefSet&) override { return Fw::eNotAllowedInState; }
    Fw::Status determineAffectedParts(TsFwPartTsMeDbRefSet&) override { return Fw::eNotAllowedInState; }
    Fw::Status cleanup() override { return Fw::eNotAllowedInState; }
    long lastIndexToCompute() const override { return -1; }
    DbRef__TsFwDepNode earliestAffectedFeature(const DbRef__TsFwPart&) const override { return {}; }
};
