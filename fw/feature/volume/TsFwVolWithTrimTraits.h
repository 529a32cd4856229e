#pragma once
// The transient parameters of every profile-driven volume feature (extrusion,
// revolution, rib, sweep): profile, volume type, termination and operation
// type, thin info, trim body and the alternative traits of an undecided
// to-face direction. A creation or edit fills one and hands it to
// TsFwVolFeatWithTrim::make or apply; the computation object reads a feature
// back into one. The traits own the trim body, the alternative and the thin
// info: replacing or resetting one deletes the one held. Traits are copied only
// deeply, with makeCopy.
#include "feature/TsFwFeatureTraits.h"
#include "feature/TsFwVolumeFeat.h"
#include "feature/volume/TsFwTrimBrep.h"

#include <tsme/DbRef.h>

#include <string>

class BODY;
class FACE;
class plane;
class position;
class TsFwClosedProfile2d;
class TsFwParam;
class TsFwThinInfo;
class TsFwVolFeatWithTrim;
class unit_vector;
class WireOffsetAndCloseVisitor;

class TsFwVolWithTrimTraits : public TsFwFeatureTraits {
    FW_DECLARE_MEMBERS(TsFwVolWithTrimTraits);

    enum VolumeFeatureType : int { kSweep = 1, kExtrusion = 2, kRevolution = 3, kRib = 4, kLoft = 5 };

    TsFwVolWithTrimTraits();
    TsFwVolWithTrimTraits(const DbRef__TsFwPart& part, int mode);
    TsFwVolWithTrimTraits(const TsFwVolWithTrimTraits&) = delete;
    TsFwVolWithTrimTraits& operator=(const TsFwVolWithTrimTraits&) = delete;
    ~TsFwVolWithTrimTraits() override;

    void reset() override {}
    // Traits are applied through TsFwVolFeatWithTrim: 5000.
    Fw::Status apply() const override { return Fw::Status(5000); }
    // The base's, then the trim body's held topology; 5000 without a part.
    Fw::Status convertBREPEntities(int toLogical) override;
    // Back to a new feature's traits; deletes the trim body, alternative and thin info.
    void setToDefault() override;

    using TsFwFeatureTraits::makeCopy;
    // A new traits object of the caller's own class with the same state; the
    // base makes none. A failing fill leaves the new object for the caller.
    virtual Fw::Status makeCopy(TsFwVolWithTrimTraits*& copy) const;
    // A deep copy of this state into a freshly made traits object: a new trim
    // body, a new thin info; the to-face alternative is shared (the holder of
    // the copy forgets it before deleting the copy).
    virtual Fw::Status makeCopy(TsFwVolWithTrimTraits& target) const;
    virtual int closed() const { return 0; }
    virtual Fw::Status getStartDirection(unit_vector&) const { return Fw::Status(5000); }
    // The edited feature's thickness parameter; 5000 without a trimmed-volume feature.
    virtual Fw::Status getThinThickness(DbRef<TsFwParam>& param, bool first) const;
    // The direction flip a to-face termination sets for itself (extrusions only).
    virtual void setFlipForToFace(bool) {}
    virtual bool isFlipForToFace() const { return false; }
    // Gives the record a normal compute context; the kinds build the tool body.
    virtual Fw::Status makeToolBody(TsFwVolTrimComputeData& data);

    int getVolumeFeatureType() const { return mVolumeType; }
    void setVolumeFeatureType(int type) { mVolumeType = type; }
    void getProfile(DbRef<TsFwClosedProfile2d>& profile) const { profile = mProfile; }
    const DbRef<TsFwClosedProfile2d>& profile() const { return mProfile; }
    // A new profile drops the trim body's tool body; 0.
    Fw::Status setProfile(const DbRef<TsFwClosedProfile2d>& profile);
    int getTrimType() const { return mTrimType; }
    void setTrimType(int type);
    int getOperationType() const { return mOperationType; }
    void setOperationType(int type) { mOperationType = type; }

    Fw::Status getTrimBrep(TsFwTrimBrep*& trim) const;
    TsFwTrimBrep* trimBrep() const { return mpTrimBrep; }
    // Takes the trim body; the one held before is deleted.
    void setTrimBrep(TsFwTrimBrep* trim);
    // Forgets the trim body without deleting it (it was handed on).
    void setTrimBrepToNull() { mpTrimBrep = nullptr; }
    TsFwVolWithTrimTraits* getTrimTraitsForToFace() const { return mpToFace; }
    void setTrimTraitsForToFaceToNull() { mpToFace = nullptr; }
    bool isNeedToResolveToFaceDirection() const { return mpToFace != nullptr; }

    Fw::Status getThinInfo(TsFwThinInfo*& thin) const;
    bool isThinInfoPresent() const { return mpThin != nullptr; }
    // Takes the thin info; the one held before is deleted.
    void setThinInfo(TsFwThinInfo* thin);

    // Trim-body forwarding.
    Fw::Status getBoundInfo(TsFwBoundInfoTsMePtrArray& array) const;
    Fw::Status getBoundsInfo(TsFwBoundInfo*& bound, int isFrom) const;
    Fw::Status setBoundInfo(const TsFwBoundInfoTsMePtrArray& array);
    Fw::Status setBoundsInfo(TsFwBoundInfo*, int) { return Fw::Status(0); }
    // Termination set-up while the user picks: the bound is set (borrowed) and,
    // for a face, the first stage runs on a copy of the part body and the face's
    // candidates are found. An extrusion to a face also tries the opposite
    // direction: the one that meets the face is taken, 5026 when neither does, and
    // the alternative stays pending when both do. A termination on an extended face
    // first grows the face's surface into a sheet that divides the tool body; when
    // only one direction meets the face itself, that one is taken.
    Fw::Status setBoundsInfoStage1(const TsFwBoundInfo& bound, int isFrom);
    // While both directions of a to-face extrusion meet the face: true adopts the
    // opposite direction (the alternative's trim body and flip), false keeps the
    // first; either way the alternative goes.
    void setFlagToResolveToFaceDirection(int flag);
    void synchronize();
    // Drops the work of a face termination's first stage.
    Fw::Status setBoundsInfoStage2(const TsFwBoundInfo& bound, int isFrom);
    // The first stage of the selective boolean on a copy of the part body.
    Fw::Status performSelBoolStage1(TsFwTrimBrep& trimBody);

    // --- extended faces (TsFwVolWithTrimTraitsExtFace.cpp) --------------------
    // Whether the face itself, within its own boundary, meets the tool body: 0
    // when it does (and for a plane bound), 5026 when not.
    Fw::Status checkForXnWithExtFace(const TsFwBoundInfo& bound, TsFwVolTrimComputeData& data) const;
    // Divides the tool body by a two-sided sheet on the face's extended surface,
    // whose faces carry the termination mark (kind 1 from, 2 to; value 2); 5026
    // when the extension misses the tool body. Nothing for other bounds.
    Fw::Status prepareForExtFaceTerm(const TsFwBoundInfo& bound, TsFwVolTrimComputeData& data, bool isFrom) const;
    // A two-sided sheet on the whole extended surface of the face (a plane: a disc
    // covering the tool body's section; cylinders and cones 4 D long, spheres and
    // tori whole; D the diagonal of the part's root body box). 5032 without a
    // face, 5001 when the kernel cannot make it or the surface is of another kind.
    Fw::Status getBoundedBodyForExtFace(TsFwVolTrimComputeData& data, FACE* face, BODY* partBody,
                                        BODY*& out) const;
    // A disc on the plane that covers the tool body's section, 5 % larger.
    virtual Fw::Status toolBodyPlaneIntersection(const TsFwVolTrimComputeData& data, FACE* startFace,
                                                 FACE* endFace, const plane& pl, BODY* toolBody, position& centre,
                                                 double& radius) const;
    Fw::Status getComputeData(TsFwVolTrimComputeData*& data) const;
    bool hasBoundsInformation() const;
    bool doesBoundsInfoHaveFaceTrim() const;
    bool doesBoundsInfoHaveExtFaceTrim() const;

    // --- thin walls of open profiles (TsFwVolWithTrimTraitsThin.cpp) -----------
    // The side a one-sided wall goes to: the profile's first edge direction
    // crossed with the sketch normal (negated when the thin info is reversed);
    // 0 with dir unchanged when there is no profile or no wire.
    Fw::Status getThinDirection(unit_vector& dir) const;
    // Thicknesses, sides, extension and direction from the thin info; 5000 without one.
    Fw::Status getOffsetVisitor(WireOffsetAndCloseVisitor& visitor) const;
    // The outline of the thin wall, never extended to the part box; 5000 without a wire.
    virtual Fw::Status makeOffsetWire(BODY*& wire) const;
    // True when the profile can be offset by the first (or second) thickness.
    bool isThicknessValid(bool first) const;

protected:
    // Kinds hold an alternative of their own class while a direction is undecided.
    void setTrimTraitsForToFace(TsFwVolWithTrimTraits* alternative);
    // The trim body's cached tool body is dropped when a value it was built from changes.
    void dropToolBody();
    // The new expression text replaces the stored one unless both have the same value
    // (within resabs, or exactly) and are both plain numbers or the same text; a changed
    // value drops the tool body. The evaluation's status when either text does not
    // evaluate (the stored text then stays).
    Fw::Status setValueText(std::string& stored, const std::string& text, bool exact);
    // 3 while the traits make a new feature, 0 for an edit.
    Fw::Status newFeatureStatus() const;
    // Back to the defaults, then (editing) the edited feature's values, updating the
    // model in rollback mode.
    void resetFromFeature();
    // A parameter of the edited feature by the feature's getter; 5000 without one.
    Fw::Status getFeatureParam(Fw::Status (TsFwVolFeatWithTrim::*get)(DbRef<TsFwParam>&) const,
                               DbRef<TsFwParam>& param) const;

private:
    void clearOwned();

    int mVolumeType = 0;
    DbRef<TsFwClosedProfile2d> mProfile;
    int mTrimType = 0;
    int mOperationType = TsFwVolumeFeat::kCut;
    TsFwTrimBrep* mpTrimBrep = nullptr;
    TsFwVolWithTrimTraits* mpToFace = nullptr;
    TsFwThinInfo* mpThin = nullptr;
};
