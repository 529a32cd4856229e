#pragma once
// Model state 19: parts are recomputed from their base features, each on a
// body the state owns (transient, never filed). The parts themselves keep
// their bodies; a node failing to convert its data marks the translation
// failed.
#include "depmgr/TsFwDepMgrState.h"

#include <vector>

class TsFwDepMgrStateTranslateParts : public TsFwDepMgrState {
public:
    explicit TsFwDepMgrStateTranslateParts(const DbRef__TsFwDepMgr& mgr = DbRef__TsFwDepMgr());
    ~TsFwDepMgrStateTranslateParts() override;

    std::uint8_t type() const override { return FwModelState::TranslateParts; }
    int acceptedBy(const TsFwDepMgrState* newState) const override { return newState->isValid(this); }
    Fw::Status changeState(TsFwDepMgrState* newState) override;
    bool notifying() const override { return true; }
    bool isFiled(TsDb::FilerType) const override { return false; }

    DbRef__TsFwPart targetActivePart() const override { return TsFwDepMgrState::targetActivePart(); }
    // The single part the translation touches, else null.
    DbRef__TsFwPart partToEdit() const;
    int allowInvisibleActivePart() const override { return 1; }
    int purgeAllowed() const override { return 0; }
    int permanentUpdate() const override { return 1; }
    Fw::Status cleanDepNode(const DbRef__TsFwDepNode& node) override;
    Fw::Status addDepNode(const DbRef__TsFwDepNode&, int) override { return Fw::eNotAllowedInState; }
    Fw::Status dirtyDepNode(const DbRef__TsFwDepNode& node) override;
    Fw::Status eraseDepNode(const DbRef__TsFwDepNode&) override { return Fw::eNotAllowedInState; }
    BODY* body(const DbRef__TsFwPart& part) const override;
    void setBody(const DbRef__TsFwPart& part, BODY* body) override;
    Fw::Status computeFailedProcessing(const DbRef__TsFwDepNode& node, Fw::Status status) override;
    Fw::Status setup() override;
    Fw::Status determineAffectedNodes() override;
    Fw::Status determineAffectedParts(TsFwPartTsMeDbRefSet& parts) override;
    Fw::Status rollbackAffectedParts(const TsFwPartTsMeDbRefSet& parts) override;
    Fw::Status preliminaryTasks(const TsFwPartTsMeDbRefSet&) override { return Fw::eOk; }
    Fw::Status cleanup() override;
    Fw::Status removeParametricBoolean(const DbRef<TsFwFeature>&) override { return Fw::eNotAllowedInState; }
    Fw::Status nextState(TsFwDepMgrState*) override { return Fw::eNotAllowedInState; }
    bool failed() const { return mFailed; }

private:
    int indexOf(const TsDbObjectId& part) const;

    bool mFailed = false;
    std::vector<TsDbObjectId> mParts;
    std::vector<BODY*> mBodies; // owned, one per part
};
