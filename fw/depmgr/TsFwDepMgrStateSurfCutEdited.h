#pragma once
// Model state 3: a surface cut is being edited.
#include "depmgr/TsFwDepMgrState.h"

#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>

class TsFwDepMgrStateSurfCutEdited : public TsFwDepMgrState {
public:
    explicit TsFwDepMgrStateSurfCutEdited(const DbRef__TsFwDepMgr& mgr = DbRef__TsFwDepMgr());
    ~TsFwDepMgrStateSurfCutEdited() override;

    std::uint8_t type() const override { return FwModelState::SurfCutEdited; }
    int allowableSketch(const TsDbObjectId&) const override { return 1; }
    int acceptedBy(const TsFwDepMgrState* newState) const override { return newState->isValid(this); }
    Fw::Status changeState(TsFwDepMgrState* newState) override;
    int isPersistentEditedState() const override { return 1; }

protected:
    void beforeReplacing() override { cleanup(); }

public:

    // Field of a drawing of the older single-state layout.
    void setOldLayoutFields(const TsDbObjectId& feature) { mFeature = feature; }
    const TsDbObjectId& editedFeatureId() const { return mFeature; }
    // The surface cut whose edit the state stands for.
    void setEditedFeature(const TsDbObjectId& feature) { mFeature = feature; }
    // The edit rolled the edited feature's part back to it.
    Fw::Status listOfRolledBackParts(TsFwPartTsMeDbRefSet& parts, TsFwFeatureTsMeDbRefArray& features) const override
    {
        appendRolledBack(mFeature, parts, features);
        return Fw::eOk;
    }

private:
    TsDbObjectId mFeature;
};
