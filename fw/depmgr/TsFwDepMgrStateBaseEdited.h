#pragma once
// Model state 21: the base feature of a part is being edited as a host solid.
// Making the state makes the part of the edited instance the active part; the
// instance active before is shown and made active again when the state ends.
#include "depmgr/TsFwDepMgrState.h"
#include "feature/TsFwFeatureId.h"
#include "part/TsFwPartInstance.h"

class TsFwDepMgrStateBaseEdited : public TsFwDepMgrState {
public:
    explicit TsFwDepMgrStateBaseEdited(const DbRef__TsFwDepMgr& mgr = DbRef__TsFwDepMgr());
    TsFwDepMgrStateBaseEdited(const DbRef__TsFwDepMgr& mgr, const TsFwFeatureId& featureId,
                              const DbRef__TsFwFeature& feature, const TsFwPartInstance& instance);
    ~TsFwDepMgrStateBaseEdited() override;

    std::uint8_t type() const override { return FwModelState::BaseEdited; }
    int acceptedBy(const TsFwDepMgrState* newState) const override { return newState->isValid(this); }
    Fw::Status changeState(TsFwDepMgrState* newState) override;
    int isPersistentEditedState() const override { return 1; }

    const DbRef__TsFwFeature& editedFeature() const { return mFeature; }
    const TsFwFeatureId& featureId() const { return mFeatureId; }
    // The instance active before the edit (empty when the edit kept it).
    const TsFwPartInstance& savedInstance() const { return mSavedInstance; }
    // The edited feature's part, else the saved instance's, else the active part.
    DbRef__TsFwPart partToEdit() const;

    Fw::Status addDepNode(const DbRef__TsFwDepNode& node, int flag) override;
    Fw::Status eraseDepNode(const DbRef__TsFwDepNode& node) override;
    Fw::Status listOfRolledBackParts(TsFwPartTsMeDbRefSet& parts, TsFwFeatureTsMeDbRefArray& features) const override;
    int allowInvisibleActivePart() const override { return 1; }
    // Shows the saved instance's part again and makes it the active part.
    Fw::Status cleanup() override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    void beforeReplacing() override { cleanup(); }

private:
    TsFwFeatureId mFeatureId;
    DbRef__TsFwFeature mFeature;
    TsFwPartInstance mSavedInstance;
};
