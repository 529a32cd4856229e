#pragma once
// Model state 13: decorator: tool bodies of combines are being edited in
// place. It keeps the stack of the combines opened (a tool body opened while
// another one is open goes on top of it), makes the tool body on top the
// active part, orders the parts so that tool parts compute before the parts
// that combine them, and lets an update stop after a chosen target part.
#include "depmgr/TsFwDepMgrDecoratorState.h"
#include "feature/TsFwFeatureId.h"
#include "part/TsFwPartInstance.h"

#include <vector>

class TsFwDepMgrStateToolBodyEdited : public TsFwDepMgrDecoratorState {
public:
    explicit TsFwDepMgrStateToolBodyEdited(const DbRef__TsFwDepMgr& mgr = DbRef__TsFwDepMgr());
    // baseInstance: the instance active when the first tool body is opened.
    TsFwDepMgrStateToolBodyEdited(const DbRef__TsFwDepMgr& mgr, const TsFwPartInstance& baseInstance);
    ~TsFwDepMgrStateToolBodyEdited() override;

    std::uint8_t type() const override { return FwModelState::ToolBodyEdited; }
    int acceptedBy(const TsFwDepMgrState* newState) const override { return newState->isValid(this); }
    Fw::Status changeState(TsFwDepMgrState* newState) override;

    // Updates the current drawing's model up to the tool body just below the
    // top of the stack, between host transactions. 0; 5000 when no tool body is
    // open (with the "up to date" message) or the update failed (its work is
    // undone and the failure explained).
    static Fw::Status updateToolBodyEdit();
    // Updates every opened tool body down to the base part, also those of a
    // reference being edited in place (whose edit then ends). 0 or 5000 as above.
    static Fw::Status updateAllToolBodyEdits();

    const TsFwPartInstance& baseInstance() const { return mBaseInstance; }
    // The opened combines, bottom first.
    const DbRefTsMeValArray<TsFwFeature>& stack() const { return mStack; }

    // The stack.
    Fw::Status addParametricBoolean(const DbRef<TsFwFeature>& boolean, const TsFwFeatureId& featureId,
                                    const TsFwPartInstance& instance) override;
    Fw::Status removeParametricBoolean(const DbRef<TsFwFeature>& boolean) override;
    Fw::Status removeToolBodyEdited() override;
    long nbrEditedToolBodies() const override { return mStack.length(); }
    DbRef__TsFwPart lastStackedToolBody() const override;
    void prioritizedParts(TsFwPartTsMeDbRefSet& parts) const override { parts = mPrioritized; }

    // The update's target: k counts stack entries from the top; k equal to
    // the stack height names the base part. 5000 out of range.
    Fw::Status setTargetActivePart(long k) override;
    DbRef__TsFwPart targetActivePart() const override;
    long lastIndexToCompute() const override;
    Fw::Status setup() override;
    Fw::Status cleanup() override;
    Fw::Status cleanDepNode(const DbRef__TsFwDepNode& node) override;
    Fw::Status rollbackAffectedParts(const TsFwPartTsMeDbRefSet& parts) override;
    Fw::Status listOfRolledBackParts(TsFwPartTsMeDbRefSet& parts, TsFwFeatureTsMeDbRefArray& features) const override;

    // The wrapped state's.
    int allowInvisibleActivePart() const override;
    int permanentUpdate() const override;
    BODY* body(const DbRef__TsFwPart& part) const override;
    void setBody(const DbRef__TsFwPart& part, BODY* body) override;
    Fw::Status computeFailedProcessing(const DbRef__TsFwDepNode& node, Fw::Status status) override;
    Fw::Status determineAffectedNodes() override;
    Fw::Status preliminaryTasks(const TsFwPartTsMeDbRefSet& parts) override;
    Fw::Status determineAffectedParts(TsFwPartTsMeDbRefSet& parts) override;
    DbRef__TsFwDepNode earliestAffectedFeature(const DbRef__TsFwPart& part) const override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    // Makes the instance the active part of the current document.
    static void activate(const TsFwPartInstance& instance);
    // Tells the application that the tool bodies the id's links name went.
    void notifyRemoved(const TsFwFeatureId& id) const;
    Fw::Status rebuildPrioritizedParts();

    TsFwPartInstance mBaseInstance;
    DbRef__TsFwPart mTargetPart;
    TsFwPartTsMeDbRefSet mPrioritized;
    DbRefTsMeValArray<TsFwFeature> mStack;
    std::vector<TsFwFeatureId> mStackIds;
};
