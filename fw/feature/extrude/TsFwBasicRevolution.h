#pragma once
// The computation objects of a revolution: the profile turned about its axis by
// an angle, both ways about the profile's plane, or a full turn cut back at a
// work plane. One class per termination, all on TsFwBasicRevolution, which holds
// the checks before a compute and builds the tool body.
#include "feature/volume/TsFwGenericTrimVol.h"

#include <tsdb/TdsName.h>
#include <vmekcom/FwCustomFilters.h>

class TsFwRevolutionTraits;
class straight;
class plane;

class TsFwBasicRevolution : public TsFwGenericTrimVol {
    FW_DECLARE_DATABASE_MEMBERS(TsFwBasicRevolution);

    explicit TsFwBasicRevolution(const DbRef<TsFwVolFeatWithTrim>& feature = DbRef<TsFwVolFeatWithTrim>());

    Fw::Status getTraits(TsFwVolWithTrimTraits& traits, int partial) const override;
    Fw::Status apply(const TsFwVolWithTrimTraits& traits, int creating) override;
    int getVolumeFeatureType() const override { return 3; }
    unsigned long maskBit() const override { return 512; }
    const char* uiName() const override;
    unsigned long customFilter() const override { return FW_REVO_FEAT; }
    TsMeDBString userName() const override { return TsMeDBString(); }
    Fw::Status makeToolBody(TsFwVolTrimComputeData& data) override;
    Fw::Status testToolBody(TsFwVolTrimComputeData&) override { return Fw::eOk; }
    Fw::Status getStartDirection(unit_vector& dir) const override;
    Fw::Status setEditability(int flags) override { return setSpecificEditability(flags & 0x1f); }
    // The profile has an axis and the axis crosses no edge of it: 5069 (told) when
    // it does, 5000 without an axis; 5079 for an operation other than the base one
    // on a part without a body.
    Fw::Status localPreCompute(TsFwVolTrimComputeData& data) override;
    // Bounds on extended faces divide the tool body by the faces' grown surfaces.
    Fw::Status prepareForExtFaceTerminations(TsFwVolTrimComputeData& data) override;
    // Drawings of 3.0.0.0 to 7.0.0.3 kept the flip of a profile whose work plane
    // faces away from its sketch plane the other way round: the feature's
    // reversed-direction bit is toggled once (found and fixed, 1). Midplane and
    // from-to revolutions have no direction to mend.
    int audit(int& errorsFound, int& errorsFixed) override;

    Fw::Status getAxis(straight& axis) const;
    // A point of the feature's edges off the axis (an end point, else a mid
    // point) and the first of its faces: where a dimension goes when the pick
    // gave none. 5000 when every edge lies on the axis; the axis query's status.
    virtual Fw::Status makeDefaultPick(TsGePoint3d& point, FACE*& face);

    // The tool body of the traits: each region of the profile turned about the
    // axis (both ways for the midplane kind), united, its faces named and its caps
    // recorded. Bodies of a failed build are deleted. 5032 (told) for an angle
    // outside 0 to 360 degrees; 5131 for several loops where the termination takes
    // one. Face and from-to kinds turn just short of a full turn (from-to both ways).
    static Fw::Status makeToolBodyFromTraits(TsFwRevolutionTraits& traits, TsFwVolTrimComputeData& data);
    // The plain normal of the profile's plane (the flag has no effect).
    static unit_vector getRevolutionDirection(const DbRef<TsFwClosedProfile2d>& profile, int flag);
    // The normal of the profile's plane, turned round when the flag is set: the
    // direction of the angle, to-plane and to-face kinds.
    static unit_vector getFlippedRevolutionDirection(const DbRef<TsFwClosedProfile2d>& profile, int flag);
    // The profile's plane in model space; 5000 when it cannot be placed.
    static Fw::Status profilePlane(const DbRef<TsFwClosedProfile2d>& profile, plane& out);
    // 0 when the profile's axis lies in its plane and crosses no edge of it; 5069 when
    // it crosses, 5032 when it leaves the plane, the axis query's status without one.
    // Tells nothing.
    static Fw::Status checkAxis(TsFwClosedProfile2d& profile);
    // Non-zero when the axis passes through an edge of the planar wire between its
    // end points; touching at a vertex or lying along a straight edge is allowed.
    static int axisCrossesWire(const straight& axis, BODY* wire);
};

// By an angle (also the "through" termination, a full turn).
class TsFwAngleRevolution : public TsFwBasicRevolution {
    FW_DECLARE_DATABASE_MEMBERS(TsFwAngleRevolution);
    unsigned long customFilter() const override { return FW_REVO_ANGLE_FEAT; }

    explicit TsFwAngleRevolution(const DbRef<TsFwVolFeatWithTrim>& feature = DbRef<TsFwVolFeatWithTrim>())
        : TsFwBasicRevolution(feature)
    {}
    Fw::Status getTraits(TsFwVolWithTrimTraits& traits, int partial) const override;
    Fw::Status apply(const TsFwVolWithTrimTraits& traits, int creating) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    const char* uiName() const override;
    TsMeDBString userName() const override;
    int closed() const override;
    Fw::Status getAngle(DbRef<TsFwParam>& param) const override;
    // Leaving the feature (an edit chose another termination): the angle parameter
    // is disconnected and erased unless something else uses it; 5000 when it cannot be.
    Fw::Status unInstall() override;

    // The generic replication, then (flag 0) the replica of the source's angle
    // parameter; 1000 when the replication has none.
    Fw::Status replicateNode(DGrNodeResolveDb* resolveDb, const TsFwGenericTrimVol& source, int flag) override;
    // A new angle asked on the command line: 5032 (message 6) for one not inside
    // (0, 360), 5021 when it is the same, else the parameter takes it; 0.
    Fw::Status editDimensions() override;
    // The angle shown on the model as a two-line angular dimension about the
    // axis, from the profile to the revolution's end (the point picked on the
    // axis moves to the default pick); 5000 when none can be made.
    Fw::Status displayDimensions(FACE* face, const TsGePoint3d& point, const TsGeMatrix3d& xform) override;
    void undisplayDimensions() override;

    const DbRef<TsFwParam>& rAngleParam() const { return mAngle; }
    void setAngle(const DbRef<TsFwParam>& param) { mAngle = param; }
    // The drawing named an angle parameter it does not hold: the open cleared
    // the reference, which would read as an older drawing's full revolution.
    bool angleLost() const { return mAngleLost; }

protected:
    // The dimension's lines from the axis: to the profile and to its turn by
    // the angle, or (midplane) half the angle each way about the profile.
    Fw::Status displayAngle(const TsGePoint3d& point, const TsGeMatrix3d& xform, bool midplane);
    // The edit with the prompt and the out-of-range message of the kind.
    Fw::Status editAngle(unsigned promptNumber, const char* prompt, unsigned rangeNumber, const char* range);
    const TdsName& dimensionName() const { return mDimension; }
    void setDimensionName(const TdsName name) { mDimension[0] = name[0], mDimension[1] = name[1]; }

    void setAngleLost(bool lost) { mAngleLost = lost; }

private:
    DbRef<TsFwParam> mAngle;
    bool mAngleLost = false; // not filed: the next open of the file finds it again
    TdsName mDimension = {0, 0};
};

// Half the angle each way about the profile's plane; the flip has no effect.
// Registered under TsFwBasicRevolution; in code it shares the angle's fields.
class TsFwMidplaneRevolution : public TsFwAngleRevolution {
    FW_DECLARE_DATABASE_MEMBERS(TsFwMidplaneRevolution);
    unsigned long customFilter() const override { return FW_EXTR_MID_PLANE_FEAT; }

    explicit TsFwMidplaneRevolution(const DbRef<TsFwVolFeatWithTrim>& feature = DbRef<TsFwVolFeatWithTrim>())
        : TsFwAngleRevolution(feature)
    {}
    int getTrimType() const override { return 4; }
    const char* uiName() const override;
    TsMeDBString userName() const override;
    Fw::Status editDimensions() override;
    // Symmetric about the profile; the flip has no effect.
    Fw::Status displayDimensions(FACE* face, const TsGePoint3d& point, const TsGeMatrix3d& xform) override;
};
