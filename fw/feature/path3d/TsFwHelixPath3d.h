#pragma once
// A helix path: winds around a work axis from a start point on a sketch plane
// across the axis. Its values are parameters of the part (revolutions, pitch or
// height, start angle, one or two diameters, taper angle), so it follows its
// parameters, its axis and its sketch plane.
#include "feature/path3d/TsFwHelixPath3dTraits.h"
#include "feature/path3d/TsFwSpecificPath3d.h"

#include <gkr/position.h>
#include <gkr/vector.h>

class TsFwDatumAxis;
class TsFwDatumOrientedPlane;
class TsFwParam;

class TsFwHelixPath3d : public TsFwSpecificPath3d {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwHelixPath3d);

    using DefinitionType = TsFwHelixPath3dTraits::HelixDefinitionType;

    // At most this many steps sample a helix for display (and one point more).
    static constexpr int kMaxSampleSteps = 8192;

    TsFwHelixPath3d() = default;
    explicit TsFwHelixPath3d(const DbRef<TsFwPath3dFeat>& owner) : TsFwSpecificPath3d(owner) {}
    TsFwHelixPath3d(const TsFwHelixPath3d&) = default;
    TsFwHelixPath3d& operator=(const TsFwHelixPath3d&) = default;
    ~TsFwHelixPath3d() override = default;

    // Whether the radius stays positive over the whole helix: for a taper up to
    // the end of the height, for an inward spiral while pitch times revolutions
    // stays below the smaller radius. Angles in degrees.
    static int isValidDefinition(double height, double pitch, double revolutions, double major, double minor,
                                 double taperAngle, int flipNormal);
    // Appends points along the helix (angles in degrees, diameters): 15 degree steps
    // at a deviation <= 0, else steps within the deviation; never more than
    // kMaxSampleSteps steps, the last point exactly at the end. 5000 for a radius
    // <= 0 or a value that is not finite.
    static Fw::Status getPtsOnHelix(std::vector<TsGePoint3d>& points, const vector& xDirection,
                                    const vector& axisDirection, double major, double minor, const position& origin,
                                    double startAngle, double taperAngle, double pitch, double height,
                                    double revolutions, int flipNormal, int clockwise, double deviation);

    DefinitionType definitionType() const { return mDefinition; }
    const DbRef<TsFwParam>& firstParameter() const { return mFirst; }
    const DbRef<TsFwParam>& secondParameter() const { return mSecond; }
    const DbRef<TsFwParam>& startAngleParameter() const { return mStartAngle; }
    const DbRef<TsFwParam>& majorDiameterParameter() const { return mMajorDiameter; }
    const DbRef<TsFwParam>& minorDiameterParameter() const { return mMinorDiameter; }
    const DbRef<TsFwParam>& taperAngleParameter() const { return mTaperAngle; }

    // --- the operations of a path ----------------------------------------------------
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    Fw::Status replicateNode(DGrNodeResolveDb* resolver, const TsFwSpecificPath3d& source, int pass) override;
    // 5000, and why, for a record read without a definition, an axis or a sketch plane.
    Fw::Status compute() override;
    Fw::Status getPtsOnPath(std::vector<TsGePoint3d>& points, double deviation) const override;
    Tsrn::ErrorStatus setScaleFlag() override;
    void list() const override;
    Fw::Status getPathStart(position& start) const override;
    Fw::Status getPathStartTangentVector(unit_vector& tangent) const override;
    Fw::Status makeTraits(TsFwPath3dTraits*& traits, int flag) const override;
    Fw::Status getPathEntity(ENTITY*& entity, const law* pathLaw, bool nameEdges) const override;
    Fw::Status getPathSweepOptions(path_sweep_options& options, const law* pathLaw) const override;
    int isClosed() const override { return 0; }
    const char* userName() const override;
    const char* uiName() const override { return userName(); }
    Fw::Status getPathLaw(law*& out) const override;
    Fw::Status applyTraits(const TsFwPath3dTraits& traits, int creating) override;
    Fw::Status getTraits(TsFwPath3dTraits& traits, int flag) const override;
    Fw::Status unInstall() override;
    PathType pathType() const override { return TsFwPath3dTraits::kHelix; }

private:
    struct Values {
        double major = 0, minor = 0, startAngle = 0, taperAngle = 0, pitch = 0, height = 0, revolutions = 0;
    };
    struct Frame {
        position origin;
        vector x, z;
    };
    Fw::Status setHelixParameters(const TsFwHelixPath3dTraits& traits);
    Fw::Status setAxis(const TsFwHelixPath3dTraits& traits, int creating);
    Fw::Status setSketchPlane(const TsFwHelixPath3dTraits& traits, int creating);
    Fw::Status setHelixTraitsStrings(TsFwHelixPath3dTraits& traits) const;
    Fw::Status evaluateHelixParameters(Values& v) const;
    Fw::Status getPitchHeightRevolutions(Values& v) const;
    Fw::Status getHelixCoordSystem(Frame& f) const;
    // The law of the helix and, through axis, the direction of advance it used.
    Fw::Status makeLaw(const Frame& f, const Values& v, law*& out, vector* axis) const;

    DbRef<TsFwDatumAxis> mAxis;
    DbRef<TsFwDatumOrientedPlane> mSketchPlane;
    DefinitionType mDefinition = TsFwHelixPath3dTraits::kNoDefinition;
    DbRef<TsFwParam> mFirst;  // revolutions (definitions 0, 1, 3) or height (2)
    DbRef<TsFwParam> mSecond; // pitch (definitions 0, 2, 3) or height (1)
    int mFlipNormal = 0;
    int mClockwise = 0;
    DbRef<TsFwParam> mStartAngle;
    DbRef<TsFwParam> mMajorDiameter;
    DbRef<TsFwParam> mMinorDiameter; // null with one diameter
    DbRef<TsFwParam> mTaperAngle;
};
