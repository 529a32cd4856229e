#pragma once
// The polar feature array: count instances about an axis normal to a sketch
// plane through a centre (a sketched work point, or where a work axis meets
// the plane). Instance k (0 the base feature itself) is turned k steps; a
// non-turning array only moves each instance by what the turn does to a
// reference work point.
#include "feature/pattern/TsFwFeatureArray.h"

#include <tsdb/TdsName.h>

class FwPolarArrayInput;
class TsFwDatumAxis;
class TsFwDatumOrientedPlane;
class TsFwParam;
class TsFwWorkPointSketch;

class TsFwPolarFeatArray : public TsFwFeatureArray {
    FW_DECLARE_DATABASE_MEMBERS(TsFwPolarFeatArray);

    enum PolarAngleType : std::uint8_t {
        kStepAngle = 0,  // the angle between neighbours
        kWholeAngle = 1, // from the first to the last instance
        kFullCircle = 2, // 360 / count; the angle is not read
        kLegacyStep = 3, // drawings before 2.0.0.20: read as the step
    };
    // Why a centre on a work axis cannot be found.
    static constexpr Fw::Status kAxisInPlane = Fw::Status(5025);
    static constexpr Fw::Status kAxisParallel = Fw::Status(5026);

    TsFwPolarFeatArray();
    explicit TsFwPolarFeatArray(const DbRef__TsFwPart& part);
    ~TsFwPolarFeatArray() override;

    // A polar array of `group` (base feature first) at the end of its part,
    // the count and angle from the record's expressions (each a new parameter
    // of the part). See TsFwFeatureArray::make.
    struct Placement {
        PolarAngleType angleType = kStepAngle;
        DbRef<TsFwWorkPointSketch> centre;
        DbRef<TsFwDatumAxis> axis;
        bool rotate = true;
        DbRef<TsFwWorkPointSketch> reference;
        DbRef<TsFwDatumOrientedPlane> plane;
    };
    static Fw::Status make(const DbRef__TsFwPart& part, const TsFwFeatureTsMeDbRefArray& group,
                           const Placement& placement, const FwPolarArrayInput& values, TsDbObjectId& out);

    void SetPolarArrayParam(const DbRef<TsFwParam>& count, PolarAngleType angleType, const DbRef<TsFwParam>& angle,
                            const DbRef<TsFwWorkPointSketch>& centre, const DbRef<TsFwDatumAxis>& axis, bool rotate,
                            const DbRef<TsFwWorkPointSketch>& reference, const DbRef<TsFwDatumOrientedPlane>& plane);
    void GetPolarArrayParam(DbRef<TsFwParam>& count, PolarAngleType& angleType, DbRef<TsFwParam>& angle,
                            DbRef<TsFwWorkPointSketch>& centre, DbRef<TsFwDatumAxis>& axis, bool& rotate,
                            DbRef<TsFwWorkPointSketch>& reference, DbRef<TsFwDatumOrientedPlane>& plane) const;
    bool useWorkPlaneNormal() const { return mUseWorkPlaneNormal != 0; }

    // The instance count: the parameter's status, or 5000 for a count that is
    // not a number, negative or above 65535.
    Fw::Status count(int& n) const;
    // The step in degrees by the angle type; the angle parameter's status when
    // the type reads it and it cannot give a value.
    Fw::Status stepAngle(double& degrees) const;
    // The placement of instance k: the count's or the angle's status, 5025 or
    // 5026 (said on the command line) for an axis in or parallel to the plane,
    // 5000 when the centre, plane or reference point cannot be had.
    Fw::Status calcPatternTransform(double k, TsGeMatrix3d& out) const;
    // The largest instance named by an id outside the array (0 without any).
    int getMinInstance() const;

    Fw::Status connectFeatureArray() override;
    Fw::Status arrayInstanceTransform(std::uint32_t instance, TsGeMatrix3d& out) const override;
    int nNumInstances() const override;
    Fw::Status instanceOrder(std::vector<std::uint32_t>& out) const override;
    int messageModule() const override { return 52; }

    Fw::Status compute(const TsFwComputeContext& context) override;
    // The values asked through the module's interface object and set on the
    // parameters, all or none (see setParameterTexts); 5000 without the
    // interface object, its own answer when it refuses.
    Fw::Status editDimensions() override;
    // The angle as a three-point angular dimension about the centre (count of
    // 2 or more, not a full circle) and the count as a text at the picked
    // instance, in the grip colour, tied to their parameters; 5000 when one
    // of them cannot be made, the transform's status when it fails.
    Fw::Status displayDimensions(FACE* face, const TsGePoint3d& point, const TsGeMatrix3d& xform) override;
    void undisplayDimensions() override;
    Tsrn::ErrorStatus setScaleFlag() override { return Tsrn::eOk; }
    int replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    void scanRefs(DbRefTsMeValSet<TsDbObject>& set) const;
    const char* uiName() const override;
    TsMeDBString userName() const override;

    // The centre of the turn (model space) and its direction; the status of a
    // centre that cannot be found (5025, 5026, 5000).
    Fw::Status centreAndDirection(TsGePoint3d& centre, TsGeVector3d& direction) const;

private:

    TdsName mCountText = {0, 0};
    TdsName mAngleDim = {0, 0};
    DbRef<TsFwParam> mCount;
    std::uint8_t mAngleType = kStepAngle;
    DbRef<TsFwParam> mAngle;
    DbRef<TsFwWorkPointSketch> mCentre;
    DbRef<TsFwDatumAxis> mAxis;
    bool mRotate = true;
    DbRef<TsFwWorkPointSketch> mReference;
    DbRef<TsFwDatumOrientedPlane> mPlane;
    std::uint8_t mUseWorkPlaneNormal = 0;
};
