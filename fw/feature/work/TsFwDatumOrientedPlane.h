#pragma once
// A sketch plane: an oriented work plane made of a work plane and a work axis
// that fixes the sketch's x direction. It keeps its placement (origin, x
// direction and normal as a rigid matrix from sketch-plane to part
// coordinates); on a work plane it takes it again from that plane (and its
// axis) at each compute, so the sketch follows the plane when it moves.
// Without a work plane it keeps the placement it was made with.
#include "feature/work/TsFwDatumFeat.h"

#include <tsge/TsGeMatrix3d.h>

class plane;
class unit_vector;
class vector;

class TsFwDatumOrientedPlane : public TsFwDatumFeat {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwDatumOrientedPlane);

    TsFwDatumOrientedPlane() = default;
    TsFwDatumOrientedPlane(const DbRef__TsFwPart& part, const TsDbObjectId& workPlane, const TsDbObjectId& workAxis,
                           int axisType, int flag1, int flag2);
    ~TsFwDatumOrientedPlane() override = default;

    const TsDbObjectId& rDatumPlane() const { return mWorkPlane; }
    const TsDbObjectId& rDatumAxis() const { return mWorkAxis; }
    int axisType() const { return mAxisType; }
    // From sketch-plane to part coordinates.
    TsGeMatrix3d getTransform() const;
    // The sketch plane's normal in part coordinates; false for a degenerate placement.
    bool getPlaneNormal(unit_vector& out) const;
    // The sketch transform on a plane: origin at its root point, z along its
    // normal, x along xDir projected onto the plane (without one, or when it
    // runs along the normal, the drawing's x projected, or its y when the
    // normal runs along x). 5032 for a plane that is not finite or has no normal.
    static Fw::Status transformOnPlane(const plane& p, const vector* xDir, TsGeMatrix3d& out);
    // Takes the placement from the work plane (and work axis) anew: 0, 5000
    // when there is no work plane or it has no placement (nothing changes).
    Fw::Status placeOnWorkPlane();
    // Moves the placement along with the work plane's frame since the last
    // placement or follow: what the sketch plane had relative to the plane (its
    // side, its origin in the plane) is kept. The first follow after a read only
    // notes the frame (a drawing is saved and undone up to date).
    Fw::Status followWorkPlane();
    // eInvalidInput (and nothing changes) for a matrix with an entry that is
    // not finite; a degenerate placement is kept: the sketch on it refuses it.
    Tsrn::ErrorStatus setTransform(const TsGeMatrix3d& m);

    // The placement follows its part when the part is moved, turned or
    // scaled: a scaling moves the origin and keeps the axes of unit length.
    Fw::Status transformBy(const TsGeMatrix3d& xform) override;
    // The placement of the array instance being computed, which profiles on the
    // plane apply after getTransform(): the matrix a feature array gave (the
    // identity outside an instance compute); with node flag 0x400, the module-wide
    // array-instance transform instead. Neither is filed or undone.
    void setPatternTransform(const TsGeMatrix3d& xform) override;
    TsGeMatrix3d matPatternTransform() const override;
    Fw::Status compute(const TsFwComputeContext& context) override;
    // On a work plane, it becomes a dependency successor of the plane (and of
    // its work axis), by either road into the database: a work plane or axis
    // with no successor would be purged by the next update after a deletion.
    TsMeObject* addToDatabase(TsMeDatabaseContext* ctx) override;
    TsFwDepNode* addToDatabase(int persistence, TsDbDatabase* db, int flag) override;
    // A copy lies where its source lies, on the copies of its work plane and
    // axis when they were copied too.
    int replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    // Ties the plane to its work plane and axis as their dependency successor.
    void connectInputs();
    TsDbObjectId mWorkPlane;
    TsDbObjectId mWorkAxis;
    std::int32_t mAxisType = 0;
    std::int32_t mFlags = 0;
    TsGeMatrix3d mPlacement;
    // The work plane's frame the placement was last set or moved for; not filed.
    TsGeMatrix3d mFrame;
    bool mFrameKnown = false;
    // Given by the feature array for the instance it computes; not filed.
    TsGeMatrix3d mPatternTransform;
};
