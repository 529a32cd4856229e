#pragma once
// A sketch plane: an oriented work plane made of a work plane and a work axis
// that fixes the sketch's x direction. Until the work-plane kinds place it, it
// keeps the placement it was made with (origin, x direction and normal as a
// rigid matrix from sketch-plane to part coordinates).
#include "feature/work/TsFwDatumFeat.h"

#include <tsge/TsGeMatrix3d.h>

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
    // eInvalidInput (and nothing changes) for a matrix with an entry that is
    // not finite; a degenerate placement is kept: the sketch on it refuses it.
    Tsrn::ErrorStatus setTransform(const TsGeMatrix3d& m);

    // The placement follows its part when the part is moved, turned or
    // scaled: a scaling moves the origin and keeps the axes of unit length.
    Fw::Status transformBy(const TsGeMatrix3d& xform) override;
    Fw::Status compute(const TsFwComputeContext& context) override;
    // A copy lies where its source lies, on the copies of its work plane and
    // axis when they were copied too.
    int replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    TsDbObjectId mWorkPlane;
    TsDbObjectId mWorkAxis;
    std::int32_t mAxisType = 0;
    std::int32_t mFlags = 0;
    TsGeMatrix3d mPlacement;
};
