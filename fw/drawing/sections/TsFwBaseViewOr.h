#pragma once
// Base views turned by a profile sketch of the part. TsFwBaseViewOr keeps what the
// drawing views worked out for a plane and remembers the break line or cut line it
// was made from (the section factories read it back); the views may not turn or
// reverse it. TsFwBaseViewOrientOffset looks edge-on at a cut line's sketch plane
// along one of the sketch's in-plane axes and follows the sketch on each update.
#include "app/FwRxClass.h"

#include <kd/TsKdBaseViewOr.h>

class TsFwBaseViewOr : public TsKdBaseViewOr {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwBaseViewOr);

    TsFwBaseViewOr() = default;
    // The plane and axis definitions and axis direction of an orientation the
    // drawing views made; the caller clears that one's references and erases it.
    TsFwBaseViewOr(const TsDbObjectId& profile, const TsDbObjectId& madeByViews);
    // Looking square at the profile's plane: z toward the viewer, x the sketch's X
    // axis (its Y where X runs along z), about the world origin. Left unturned for a
    // profile that does not open or a direction that is no vector.
    TsFwBaseViewOr(const TsDbObjectId& profile, const TsGeVector3d& towardViewer);

    void setAxisDirection(AxisDir) override {}
    void reversePlaneNormal() override {}
    // The sketch the orientation was made from (not owned).
    virtual TsDbObjectId getProfileRef() const;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    // Nothing is cloned where the drawing views forbid it.
    Tsrn::ErrorStatus deepClone(TsDbObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                int isPrimary = 1) const override;

protected:
    explicit TsFwBaseViewOr(const TsDbObjectId& profile) : mProfile(profile) {}

private:
    TsDbObjectId mProfile;
};

class TsFwBaseViewOrientOffset : public TsFwBaseViewOr {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwBaseViewOrientOffset);

    TsFwBaseViewOrientOffset() = default;
    // Looking along `direction` (model space) at the cut line's sketch: the
    // direction's code (FwSections::axisDirFromSketch) and the orientation it gives.
    TsFwBaseViewOrientOffset(const TsDbObjectId& cutLine, const TsGeVector3d& direction);

    // Through the orientation's origin, square to its z axis.
    void getPlane(TsGePoint3d& point, TsGeVector3d& normal) const override;
    // Follows the sketch (undo recorded); true also when the cut line is gone.
    bool update(const TsDbObjectId& view) override;
    virtual void recomputeOrientation();

    Tsrn::ErrorStatus deepClone(TsDbObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                int isPrimary = 1) const override;
};

namespace FwSections {
// The code of a direction in a profile's sketch axes: 0 along +X, 2 along -X, 3
// along +Y, 1 any other (also one out of the sketch plane, or a profile that does
// not open).
TsKdBaseViewOr::AxisDir axisDirFromSketch(const TsDbObjectId& profile, const TsGeVector3d& direction);
// The orientation a code gives for the profile's sketch axes X, Y, Z (model space):
// 0 x -Z y +Y, 1 x +X y +Z, 2 x +Z y +Y, 3 x +X y -Z, about the world origin. False
// (the matrix unchanged) for a profile that is null, erased or does not open.
bool orientationFromSketch(const TsDbObjectId& profile, TsKdBaseViewOr::AxisDir code, TsGeMatrix3d& matrix);
} // namespace FwSections
