#pragma once
// The transient parameters of a sweep: the trimmed-volume traits plus the path
// the profile follows (a 2D path of a sketch or a 3D path feature), the draft
// angle in degrees as expression text and the sweep method. A command fills one
// to make or edit a sweep; the tool body is built from one. The checks tell why
// a profile does not fit a path before any feature is made.
#include "feature/volume/TsFwVolWithTrimTraits.h"

#include <cstdint>
#include <string>

class TsFwPath2d;
class TsFwPath3dFeat;
class plane;
class position;
class unit_vector;

class TsFwSweepTraits : public TsFwVolWithTrimTraits {
    FW_DECLARE_MEMBERS(TsFwSweepTraits);

    enum SweepMethod : std::uint8_t {
        kParallel = 0,
        kNormal = 1
    };
    // Why a profile and a path do not fit together.
    enum ViolationDesc : std::int32_t {
        kNoViolation = 0,
        kNoPlaneOrStart = 1,     // the profile's plane or the path's start can't be found
        kStartNotOnPlane = 2,    // the path starts off the profile's plane
        kNormalAcrossTangent = 3 // the profile's normal is square to the path's start tangent
    };

    TsFwSweepTraits();
    TsFwSweepTraits(const DbRef__TsFwPart& part, int mode);
    ~TsFwSweepTraits() override = default;

    void getPath(DbRef<TsFwPath2d>& path) const { path = mPath; }
    const DbRef<TsFwPath2d>& path() const { return mPath; }
    // A new path drops the cached trial tool body.
    void setPath(const DbRef<TsFwPath2d>& path);
    void getPath3d(DbRef<TsFwPath3dFeat>& path) const { path = mPath3d; }
    const DbRef<TsFwPath3dFeat>& path3d() const { return mPath3d; }
    void setPath3d(const DbRef<TsFwPath3dFeat>& path);
    void getDraftAngle(std::string& text) const { text = mDraft; }
    const std::string& draftAngle() const { return mDraft; }
    // The expression must evaluate in the part's scope (its status otherwise, the
    // text unchanged); a new value drops the cached trial tool body.
    Fw::Status setDraftAngle(const std::string& text);
    // The edited sweep's draft parameter; 5000 without an edited feature.
    Fw::Status getDraftAngle(DbRef<TsFwParam>& draft) const;
    SweepMethod getSweepMethod() const { return static_cast<SweepMethod>(mMethod); }
    // A change drops the cached trial tool body.
    void setSweepMethod(SweepMethod method);
    // Radians: -89 to 89 degrees, the range offered to the user.
    static void getMinMaxDraftAngleValues(double& min, double& max);

    // The path's start lies on the profile's plane (1, 2 otherwise).
    bool isStartPointValidForPlaneOfProfile(ViolationDesc& why) const;
    // The profile's normal is not square to the path's start tangent (1, 3 otherwise).
    bool isProfilePlaneNormalPerpToStartTangent(ViolationDesc& why) const;
    // The path's start and its tangent there, in model space; the path's status.
    Fw::Status getPathStart(position& start, unit_vector& tangent) const;

    // The 2D path's closure, else the 3D path's.
    int closed() const override;
    Fw::Status getStartDirection(unit_vector& dir) const override;
    // 3 with no edited feature; else the feature's edit with these traits.
    Fw::Status apply() const override;
    // Back to the defaults, then (editing) the edited feature's values.
    void reset() override;
    void setToDefault() override;
    using TsFwVolWithTrimTraits::makeCopy;
    Fw::Status makeCopy(TsFwVolWithTrimTraits*& copy) const override;
    Fw::Status makeCopy(TsFwVolWithTrimTraits& target) const override;
    Fw::Status makeToolBody(TsFwVolTrimComputeData& data) override;

private:
    // The profile's plane and the path's start and tangent; false with 1 when either is missing.
    bool profilePlaneAndPathStart(plane& pl, position& start, unit_vector& tangent, ViolationDesc& why) const;

    DbRef<TsFwPath2d> mPath;
    DbRef<TsFwPath3dFeat> mPath3d;
    std::string mDraft = "0.0";
    std::uint8_t mMethod = kNormal;
};
