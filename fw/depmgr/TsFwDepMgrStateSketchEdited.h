#pragma once
// Model state 2: a sketch feature is being edited in place.
#include "depmgr/TsFwDepMgrState.h"

#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>

class TsFwDepMgrStateSketchEdited : public TsFwDepMgrState {
public:
    explicit TsFwDepMgrStateSketchEdited(const DbRef__TsFwDepMgr& mgr = DbRef__TsFwDepMgr());
    ~TsFwDepMgrStateSketchEdited() override;

    std::uint8_t type() const override { return FwModelState::SketchEdited; }
    int acceptedBy(const TsFwDepMgrState* newState) const override { return newState->isValid(this); }
    Fw::Status changeState(TsFwDepMgrState* newState) override;
    int isPersistentEditedState() const override { return 1; }
    // Only the sketches the edited feature consumes.
    int allowableSketch(const TsDbObjectId& sketch) const override;

protected:
    void beforeReplacing() override { cleanup(); }

public:

    // Fields of a drawing of the older single-state layout.
    void setOldLayoutFields(const TsDbObjectId& feature, bool restoreUcs, const TsGePoint3d& origin,
                            const TsGeVector3d& xDir, const TsGeVector3d& yDir)
    {
        mFeature = feature;
        mRestoreUcs = restoreUcs;
        mUcsOrigin = origin;
        mUcsXDir = xDir;
        mUcsYDir = yDir;
    }
    const TsDbObjectId& editedFeatureId() const { return mFeature; }
    // The edit rolled the edited feature's part back to it.
    Fw::Status listOfRolledBackParts(TsFwPartTsMeDbRefSet& parts, TsFwFeatureTsMeDbRefArray& features) const override
    {
        appendRolledBack(mFeature, parts, features);
        return Fw::eOk;
    }
    bool restoreUcs() const { return mRestoreUcs; }
    const TsGePoint3d& ucsOrigin() const { return mUcsOrigin; }
    const TsGeVector3d& ucsXDir() const { return mUcsXDir; }
    const TsGeVector3d& ucsYDir() const { return mUcsYDir; }

private:
    TsDbObjectId mFeature;
    bool mRestoreUcs = false;
    TsGePoint3d mUcsOrigin;
    TsGeVector3d mUcsXDir{1, 0, 0};
    TsGeVector3d mUcsYDir{0, 1, 0};
};
