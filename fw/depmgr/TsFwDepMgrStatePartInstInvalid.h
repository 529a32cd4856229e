/*
 * Declares a decorator that limits editing but leaves the update itself to the state it wraps.
 * Each update step asks inner() and forwards the call when a state is there. With nothing wrapped,
 * a step uses either the base class rule or a neutral answer.
 */
#pragma once
// Model state 8: decorator: the active part instance is invalid.
#include "depmgr/TsFwDepMgrDecoratorState.h"

class TsFwDepMgrStatePartInstInvalid : public TsFwDepMgrDecoratorState {
public:
    explicit TsFwDepMgrStatePartInstInvalid(const DbRef__TsFwDepMgr& mgr = DbRef__TsFwDepMgr());
    ~TsFwDepMgrStatePartInstInvalid() override;

    std::uint8_t type() const override { return FwModelState::PartInstInvalid; }
    // Refuses without asking the wrapped state, even if that one would accept the sketch.
    int allowableSketch(const TsDbObjectId&) const override { return 0; }
    int acceptedBy(const TsFwDepMgrState* newState) const override { return newState->isValid(this); }
    Fw::Status changeState(TsFwDepMgrState* newState) override;

    // Without a valid active part only parameters may be edited; an erasure
    // still moves the model on (to FeatureDeleted when the chain takes it).
    Fw::Status dirtyDepNode(const DbRef__TsFwDepNode& node) override;
    Fw::Status eraseDepNode(const DbRef__TsFwDepNode& node) override;

    // An update runs the protocol of the state this one wraps.
    Fw::Status setup() override { return inner() != nullptr ? inner()->setup() : TsFwDepMgrState::setup(); }
    // With nothing wrapped there is nothing to clean up, which counts as success.
    Fw::Status cleanup() override { return inner() != nullptr ? inner()->cleanup() : Fw::eOk; }
    // With nothing wrapped the answer is 1, so the update counts as permanent.
    int permanentUpdate() const override { return inner() != nullptr ? inner()->permanentUpdate() : 1; }
    long lastIndexToCompute() const override
    {
        return inner() != nullptr ? inner()->lastIndexToCompute() : TsFwDepMgrState::lastIndexToCompute();
    }
    Fw::Status determineAffectedNodes() override
    {
        return inner() != nullptr ? inner()->determineAffectedNodes() : TsFwDepMgrState::determineAffectedNodes();
    }
    Fw::Status determineAffectedParts(TsFwPartTsMeDbRefSet& parts) override
    {
        // With nothing wrapped the set comes back as the caller passed it in.
        return inner() != nullptr ? inner()->determineAffectedParts(parts) : Fw::eOk;
    }
    Fw::Status rollbackAffectedParts(const TsFwPartTsMeDbRefSet& parts) override
    {
        return inner() != nullptr ? inner()->rollbackAffectedParts(parts) : Fw::eOk;
    }
    Fw::Status preliminaryTasks(const TsFwPartTsMeDbRefSet& parts) override
    {
        return inner() != nullptr ? inner()->preliminaryTasks(parts) : Fw::eOk;
    }
    // The status goes along with the node, because the answer may depend on it: a wrapped state
    // such as Behind returns it unchanged.
    Fw::Status computeFailedProcessing(const DbRef__TsFwDepNode& node, Fw::Status status) override
    {
        return inner() != nullptr ? inner()->computeFailedProcessing(node, status)
                                  : TsFwDepMgrState::computeFailedProcessing(node, status);
    }

private:
    // Null when no state is wrapped, so each forwarder tests it before use.
    TsFwDepMgrState* inner() const { return nextState(); }
};
