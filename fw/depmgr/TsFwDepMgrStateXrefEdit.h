#pragma once
// Model state 17: an external reference of the drawing is being edited in
// place (filed for undo only). The host drawing's graph takes no changes and
// its updates compute nothing: the edit's updates go to the reference's own
// manager. Its reactor keeps the edited reference marked modified while the
// modeller reports changes of parts, features and tables there.
#include "depmgr/TsFwDepMgrState.h"

#include <tsme/TsImAppReactor.h>

#include <memory>

class TsFwXrefEditReactor : public TsImAppReactor {
public:
    void onErasePart(const Id& part, ImReactorContext) override { mark(part); }
    void onFeatureAdded(const Id& part, const Id&, ImReactorContext) override { mark(part); }
    void onFeatureRemoved(const Id& part, const Id&, ImReactorContext) override { mark(part); }
    void onFeatureModified(const Id& part, const Id&, ImReactorContext) override { mark(part); }
    void onFeatureSetVersioned(const Id& part, const Id&, ImReactorContext) override { mark(part); }
    void onFeatureSetSuppressed(const Id& part, const Id&, ImReactorContext) override { mark(part); }
    void onFeatureClearVersioned(const Id& part, const Id&, ImReactorContext) override { mark(part); }
    void onFeatureClearSuppressed(const Id& part, const Id&, ImReactorContext) override { mark(part); }
    void onFeatureNameChanged(const Id& part, const Id&, const char*, ImReactorContext) override { mark(part); }
    void onFeatureReordered(const Id& part, const Id&, ImReactorContext) override { mark(part); }
    void onLoftUiObjectChanged(const Id& part, const Id&, ImReactorContext) override { mark(part); }
    // The erased loop object is named by the second id.
    void onLoftUiObjectRemoved(const Id&, const Id& object, ImReactorContext) override { mark(object); }
    void onLoftUiObjectRenamed(const Id& part, const Id&, ImReactorContext) override { mark(part); }
    void onReserved1(ImReactorContext) override {}
    void onSurfCutSurfaceReleased(const Id& feature, ImReactorContext) override { mark(feature); }
    void onPartTableAttached(const Id& part, const Id&, ImReactorContext) override { mark(part); }
    void onParamMgrTableAttached(const Id& table, ImReactorContext) override { mark(table); }
    void onPartTableDetached(const Id& part, ImReactorContext) override { mark(part); }
    void onParamMgrTableDetached(const Id& table, ImReactorContext) override { mark(table); }
    void onTableVersionAdded(const Id& table, const Id&, ImReactorContext) override { mark(table); }
    void onTableVersionErased(const Id& table, const Id&, ImReactorContext) override { mark(table); }
    void onTableVersionActivated(const Id& table, const Id&, ImReactorContext) override { mark(table); }

private:
    static void mark(const Id& object);
};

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
    const TsImAppReactor* reactor() const { return mReactor.get(); }
    // The path of the part the edited reference had active in its own drawing
    // when a part of it was taken into the edit; it is active there again when
    // that edit ends. Empty when it had none.
    const TsDbObjectIdArray& referenceActivePath() const { return mReferenceActivePath; }
    void setReferenceActivePath(const TsDbObjectIdArray& path) { mReferenceActivePath = path; }

    bool notifying() const override { return false; }
    DbRef__TsFwPart targetActivePart() const override { return {}; }
    int allowInvisibleActivePart() const override { return 0; }
    int purgeAllowed() const override { return 0; }
    int permanentUpdate() const override { return 0; }
    Fw::Status cleanDepNode(const DbRef__TsFwDepNode&) override { return Fw::eGenericError; }
    Fw::Status addDepNode(const DbRef__TsFwDepNode&, int) override { return Fw::eGenericError; }
    Fw::Status dirtyDepNode(const DbRef__TsFwDepNode&) override { return Fw::eGenericError; }
    Fw::Status eraseDepNode(const DbRef__TsFwDepNode&) override { return Fw::eGenericError; }
    Fw::Status computeFailedProcessing(const DbRef__TsFwDepNode&, Fw::Status) override { return Fw::eNotAllowedInState; }
    Fw::Status setup() override { return Fw::eNotAllowedInState; }
    Fw::Status determineAffectedNodes() override { return Fw::eNotAllowedInState; }
    Fw::Status preliminaryTasks(const TsFwPartTsMeDbRefSet&) override { return Fw::eOk; }
    Fw::Status rollbackAffectedParts(const TsFwPartTsMeDbRefSet&) override { return Fw::eNotAllowedInState; }
    Fw::Status determineAffectedParts(TsFwPartTsMeDbRefSet&) override { return Fw::eNotAllowedInState; }
    long lastIndexToCompute() const override { return -1; }
    DbRef__TsFwDepNode earliestAffectedFeature(const DbRef__TsFwPart&) const override { return {}; }
    Fw::Status cleanup() override;
    Fw::Status removeParametricBoolean(const DbRef<TsFwFeature>&) override { return Fw::eNotAllowedInState; }

private:
    std::unique_ptr<TsFwXrefEditReactor> mReactor;
    // The drawing whose application object holds the reactor.
    TsDbDatabase* mHost = nullptr;
    TsDbObjectIdArray mReferenceActivePath;
};
