#pragma once
// Menu state of a drawing document: five conditions of the modeller (a part
// is active, the model's edit state and the one before it, an update failed,
// the active part has a sketch plane), filed with the drawing so undo and redo
// bring them back, and the rules that grey out the product's menu items the
// conditions forbid and enable them again when the condition ends. The rules
// change no condition; the setters record undo before they change one.
#include "FwRxClass.h"
#include "depmgr/TsFwDepMgrState.h"

#include <vmekcom/KlvxMenuState.h>

class KlvxFwMenuState : public KlvxMenuState {
public:
    FW_DECLARE_DATABASE_MEMBERS(KlvxFwMenuState);
    using ModelState = FwModelState::Value;

    KlvxFwMenuState();
    ~KlvxFwMenuState() override;
    KlvxFwMenuState(const KlvxFwMenuState& other);
    KlvxFwMenuState& operator=(const KlvxFwMenuState& other);

    // --- conditions (the object open for write) ------------------------------
    // A value equal to the stored one changes nothing and records no undo.
    void OnActivePartChange(bool hasActivePart);
    void OnActiveSkPlane(bool hasSketchPlane);
    void OnUpdateFailure(bool failed);
    // Keeps the state it leaves as the previous model state.
    void OnPartEditState(ModelState state);
    // The model/paper space switched: every rule runs again.
    void OnMSpaceSwitch();

    bool hasActivePart() const { return mHasActivePart; }
    ModelState modelState() const { return mModelState; }
    ModelState previousModelState() const { return mPrevModelState; }
    bool updateFailure() const { return mUpdateFailure; }
    bool sketchPlane() const { return mSketchPlane; }

    // --- rules: set the items of their list to their condition ---------------
    void OnActivePartChange();
    void OnActiveSkPlane();
    void OnFtEditState();
    void OnSkEditState();
    void OnXrefEditState();
    void OnUpdateFailure();
    // The edit rule of the model state (of the previous one when stable).
    void OnPartEditState();

    void disableItems() override;
    void InitializeUI() override;
    void DocumentActivated() override;

    // The model state of the current document's drawing; during an in-place
    // reference edit, the one of the reference being edited.
    static ModelState effectiveModelState();
    // The model state of a dependency manager (stable for none).
    static ModelState modelStateOf(const TsDbObjectId& depMgr);
    // The part has a current sketch plane (none is made by asking).
    static bool hasSketchPlane(const TsDbObjectId& part);

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    // The edit rule of a state (1, 2 or 17); false for another state.
    bool runEditRule(ModelState state);
    void reapplyEditRule() { runEditRule(mModelState); }
    // What an edit rule re-applies once its state ended.
    void reapplyAfterEdit();
    // An edit rule: its items enabled in the stable state only.
    void applyEditRule(int rule);
    // A condition setter: a new value is backed up, stored and its rule run.
    void setCondition(bool& condition, bool value, void (KlvxFwMenuState::*rule)());

    bool mHasActivePart = false;
    ModelState mModelState = FwModelState::Stable;
    ModelState mPrevModelState = FwModelState::Stable;
    bool mUpdateFailure = false;
    bool mSketchPlane = false;
};
