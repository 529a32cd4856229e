/*
 * Declares a decorator that does little more than hold a queue. While it is set, dirtyDepNode is
 * the one graph change it takes in, and the steps of an update are refused or answered with an
 * empty result. The work happens in removeXrefPartsOutOfDate, which reads the queue, unlinks the
 * state and hands over to the manager.
 */
#pragma once
// Model state 18: decorator: parts of external references changed. It keeps
// the bridge nodes queued while it is set (not filed); removing it brings the
// graph up to date with the references: reloaded ones release what they
// suppressed and are recomputed, unloaded ones suppress what depends on them.
#include "depmgr/TsFwDepMgrDecoratorState.h"

class TsFwDepMgrStateXrefPartsOutOfDate : public TsFwDepMgrDecoratorState {
public:
    explicit TsFwDepMgrStateXrefPartsOutOfDate(const DbRef__TsFwDepMgr& mgr = DbRef__TsFwDepMgr());
    ~TsFwDepMgrStateXrefPartsOutOfDate() override;

    std::uint8_t type() const override { return FwModelState::XrefPartsOutOfDate; }
    // newState is used without a null test, so callers must check it first.
    int acceptedBy(const TsFwDepMgrState* newState) const override { return newState->isValid(this); }
    Fw::Status changeState(TsFwDepMgrState* newState) override;
    // Gives the live list, not a copy: it grows as further nodes are reported.
    const TsFwDepNodeTsMeDbRefArray& nodes() const { return mNodes; }

    bool notifying() const override { return false; }
    int purgeAllowed() const override { return 0; }
    int permanentUpdate() const override { return 0; }
    int allowInvisibleActivePart() const override
    {
        // The answer belongs to the wrapped state; with nothing wrapped it is 0.
        return nextState() != nullptr ? nextState()->allowInvisibleActivePart() : 0;
    }
    Fw::Status addDepNode(const DbRef__TsFwDepNode&, int) override { return Fw::eNotAllowedInState; }
    Fw::Status dirtyDepNode(const DbRef__TsFwDepNode& node) override;
    Fw::Status eraseDepNode(const DbRef__TsFwDepNode&) override { return Fw::eNotAllowedInState; }
    // Accepted without effect, unlike setup and the determine steps around it, which refuse.
    Fw::Status computeFailedProcessing(const DbRef__TsFwDepNode&, Fw::Status) override { return Fw::eOk; }
    Fw::Status setup() override { return Fw::eNotAllowedInState; }
    Fw::Status determineAffectedNodes() override { return Fw::eNotAllowedInState; }
    Fw::Status preliminaryTasks(const TsFwPartTsMeDbRefSet&) override { return Fw::eOk; }
    Fw::Status rollbackAffectedParts(const TsFwPartTsMeDbRefSet&) override { return Fw::eNotAllowedInState; }
    Fw::Status determineAffectedParts(TsFwPartTsMeDbRefSet&) override { return Fw::eNotAllowedInState; }
    // As an index, -1 lies before the first one, so there is nothing to compute.
    long lastIndexToCompute() const override { return -1; }
    DbRef__TsFwDepNode earliestAffectedFeature(const DbRef__TsFwPart&) const override { return {}; }
    Fw::Status cleanup() override;
    Fw::Status removeParametricBoolean(const DbRef<TsFwFeature>&) override { return Fw::eNotAllowedInState; }
    // This and the four removals after it concern other decorators and are refused here; only the
    // state's own removal is carried out.
    Fw::Status removePartInstInvalid() override { return Fw::eNotAllowedInState; }
    Fw::Status removeAssmNotInModelMode() override { return Fw::eNotAllowedInState; }
    Fw::Status removeToolBodyEdited() override { return Fw::eNotAllowedInState; }
    Fw::Status removeDetermineComputeFailures() override { return Fw::eNotAllowedInState; }
    Fw::Status removeDetermineUnsuppressFailures() override { return Fw::eNotAllowedInState; }
    Fw::Status removeXrefPartsOutOfDate() override;

private:
    // Holds no null and no duplicate ids, in the order they were reported. Nodes other than
    // bridges may be in it and are skipped on removal.
    TsFwDepNodeTsMeDbRefArray mNodes;
};
