#pragma once
// Common part of the two transient decorators that run a trial update: the
// update computes on copies of the affected parts' bodies and only marks the
// nodes that fail (flag 0x4000); destroying the decorator puts the changed-node
// list and the node flags back and deletes the copies.
#include "depmgr/TsFwDepMgrDecoratorState.h"

#include <vector>

class BODY;

class TsFwDepMgrTrialState : public TsFwDepMgrDecoratorState {
public:
    TsFwDepMgrTrialState(const DbRef__TsFwDepMgr& mgr, const TsMeDGrNodeTsMeDbRefArray& seeds);
    ~TsFwDepMgrTrialState() override;

    // The pending kernel history goes to the parts before the trial starts.
    Fw::Status setup() override;
    Fw::Status changeState(TsFwDepMgrState* newState) override { return applyRule(Rule::RefuseAll, newState); }
    bool isFiled(TsDb::FilerType) const override { return false; }
    int permanentUpdate() const override { return 0; }
    int purgeAllowed() const override { return 0; }
    Fw::Status addDepNode(const DbRef__TsFwDepNode&, int) override { return Fw::eNotAllowedInState; }
    Fw::Status dirtyDepNode(const DbRef__TsFwDepNode&) override { return Fw::eNotAllowedInState; }
    Fw::Status eraseDepNode(const DbRef__TsFwDepNode&) override { return Fw::eNotAllowedInState; }
    Fw::Status cleanDepNode(const DbRef__TsFwDepNode& node) override;
    Fw::Status cleanup() override;
    // The trial goes on: the node is marked and remembered.
    Fw::Status computeFailedProcessing(const DbRef__TsFwDepNode& node, Fw::Status status) override;
    // Every affected part is recorded with a copy of its body.
    Fw::Status rollbackAffectedParts(const TsFwPartTsMeDbRefSet& parts) override;
    BODY* body(const DbRef__TsFwPart& part) const override;
    void setBody(const DbRef__TsFwPart& part, BODY* body) override;

    const TsMeDGrNodeTsMeDbRefArray& failures() const { return mFailures; }

protected:
    // Keeps the changed-node list the trial started from (once).
    void saveChangedList();
    // The manager's closure of the changed-node list replaces it.
    Fw::Status changedToAffected();
    static void setFlag(const TsDbObjectId& node, std::uint32_t bit, bool on);
    // The part takes part in the trial with a copy of the body (none for null).
    void keepCopy(const DbRef__TsFwPart& part, BODY* body);
    // The same with the body as it was before the feature; a part without
    // history takes part without a body and computes from its roots.
    void keepRolledBackCopy(const DbRef__TsFwPart& part, const DbRef__TsFwDepNode& feature, bool onlyPastFirstSolid);
    static int featurePosition(const DbRef__TsFwPart& part, const TsDbObjectId& feature);

    TsMeDGrNodeTsMeDbRefArray mSeeds;
    TsMeDGrNodeTsMeDbRefArray mSavedList;
    bool mSaved = false;

private:
    std::vector<TsDbObjectId> mParts;
    std::vector<BODY*> mBodies;
    TsMeDGrNodeTsMeDbRefArray mFailures;
};
