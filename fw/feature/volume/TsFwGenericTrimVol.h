#pragma once
// The computation object a trimmed-volume feature owns: the feature's
// definition (profile, terminations as bound infos, operation type, thin info)
// and its compute road: build the tool body from the profile, name it, test
// and trim it, and join it to, cut it from or intersect it with the part body.
// One concrete class per volume type and termination supplies the tool body,
// the trim, the parameters and the dimensions; the factory picks it by name
// from the host's class dictionary, where the kinds register themselves.
#include "feature/TsFwFeature.h"
#include "feature/TsFwVolumeFeat.h"
#include "feature/volume/TsFwTrimBrep.h"

#include <tsdb/TsRxObject.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsge/TsGePoint3d.h>

#include <vector>

class BODY;
class FACE;
class TsFwClosedProfile2d;
class TsFwComputeContext;
class TsFwParam;
class TsFwThinInfo;
class TsFwVersion;
class TsFwVolFeatWithTrim;
class TsFwVolWithTrimTraits;
class TsFwVolTrimComputeData;
class unit_vector;

using TsFwBoundInfoList = std::vector<TsFwBoundInfo*>;

class TsFwGenericTrimVol : public TsRxObject {
    FW_DECLARE_MEMBERS(TsFwGenericTrimVol);

    static constexpr std::uint8_t kThinInfoPresent = 0x02;
    static constexpr std::uint8_t kRibFlip = 0x04;
    // The name filed for a feature without a computation object.
    static constexpr const char* kDefaultFeatName = "/*MSG0*/kDefaultFeat";

    ~TsFwGenericTrimVol() override;

    // The factory: the class serving the volume type and termination, made for
    // the feature; 6 when no class serves the pair or none is registered.
    static Fw::Status make(int type, int kind, const DbRef<TsFwVolFeatWithTrim>& feature,
                           TsFwGenericTrimVol*& out);
    // The name of the class serving the pair; null when none does.
    static const char* className(int type, int kind);
    // Creates the compute record once and hands it out; 0.
    Fw::Status make(TsFwFeatureComputeData*& out);

    // --- operations of every kind, in slot order ------------------------------
    virtual Fw::Status getTraits(TsFwVolWithTrimTraits& traits, int flag) const;
    virtual Fw::Status apply(const TsFwVolWithTrimTraits& traits, int isNew);
    virtual Fw::Status copyFields(TsFwGenericTrimVol*) { return Fw::Status(0); }
    virtual Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& dbVersion);
    virtual Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const;
    virtual Fw::Status replicateNode(DGrNodeResolveDb* resolveDb, const TsFwGenericTrimVol& source, int flag);
    virtual void getValidTerminals(TsFwDepNodeTsMeDbRefArray* out) const;
    virtual void getDeleteGroup(TsFwDepNodeTsMeDbRefArray&) const {}
    virtual int getTrimType() const { return 0; }
    virtual void list() const {}
    virtual Fw::Status applyToolBody(TsFwVolTrimComputeData& data);
    virtual Fw::Status consume();
    virtual Fw::Status edit(TsFwFeatureId&) { return Fw::Status(0); }
    virtual Fw::Status editDimensions() { return Fw::Status(5021); }
    virtual Fw::Status displayDimensions(FACE*, const TsGePoint3d&, const TsGeMatrix3d&) { return Fw::Status(0); }
    virtual void undisplayDimensions() {}
    virtual void blank();
    virtual void unblank();
    virtual Fw::Status getConsumedSketch(TsFwFeatureTsMeDbRefArray& out) const;
    virtual int getVolumeFeatureType() const = 0;
    virtual Fw::Status unInstall() { return Fw::Status(0); }
    virtual void postRestore() {}
    virtual unsigned long maskBit() const = 0;
    virtual const char* uiName() const = 0;
    virtual unsigned long customFilter() const = 0;
    virtual TsMeDBString userName() const = 0;
    virtual int closed() const { return 0; }
    // The road every trimmed volume takes; the caller keeps the record.
    virtual Fw::Status compute(const TsFwComputeContext& context);
    virtual Fw::Status makeToolBody(TsFwVolTrimComputeData& data) = 0;
    virtual Fw::Status testToolBody(TsFwVolTrimComputeData& data) = 0;
    virtual Fw::Status trimToolBody(TsFwVolTrimComputeData&) { return Fw::Status(0); }
    virtual Fw::Status getDepth(DbRef<TsFwParam>&) const { return Fw::Status(5000); }
    virtual Fw::Status getAngle(DbRef<TsFwParam>&) const { return Fw::Status(5000); }
    virtual Fw::Status setScaleFlag() { return Fw::Status(0); }
    virtual Fw::Status setEditability(int) { return Fw::Status(5000); }
    virtual Fw::Status getStartDirection(unit_vector&) const { return Fw::Status(5000); }
    virtual Fw::Status prepareForExtFaceTerminations(TsFwVolTrimComputeData&) { return Fw::Status(0); }
    // The kinds' extended-face step on traits filled from this object: each bound
    // on an extended face (the from-bound of a from-to too) divides the record's
    // tool body by the face's grown surface.
    Fw::Status prepareExtendedFaces(TsFwVolWithTrimTraits& traits, TsFwVolTrimComputeData& data) const;
    // Profile, flags and operation type; 0.
    virtual Fw::Status transferCommonInformation(TsFwGenericTrimVol& target) const;
    virtual Fw::Status localPreCompute(TsFwVolTrimComputeData& data);
    virtual Fw::Status localPostCompute(BODY* toolBody, TsFwVolTrimComputeData& data);
    virtual int audit(int& errorsFound, int& errorsFixed);

    // --- fields ------------------------------------------------------------------
    const DbRef<TsFwVolFeatWithTrim>& feature() const { return mFeature; }
    void setFeature(const DbRef<TsFwVolFeatWithTrim>& feature) { mFeature = feature; }
    Fw::Status getProfile(DbRef<TsFwClosedProfile2d>& profile) const;
    Fw::Status setProfile(const DbRef<TsFwClosedProfile2d>& profile);
    const DbRef<TsFwClosedProfile2d>& profile() const { return mProfile; }
    int getOperationType() const { return mOperationType; }
    void setOperationType(int type) { mOperationType = type; }
    std::uint8_t flags() const { return mFlags; }
    void setFlags(std::uint8_t flags) { mFlags = flags; }
    Fw::Status getBoundInfo(TsFwBoundInfo*& bound, int which) const;
    const TsFwBoundInfoList& boundInfos() const { return mBounds; }
    // Replaces the list (the object owns the bounds); 0.
    Fw::Status setBoundInfo(const TsFwBoundInfoList& list);
    Fw::Status getThinInfo(TsFwThinInfo*& thin) const;
    // An object dropped after a failed change of termination gives back the
    // thin info it was handed: the object that stays keeps (or gets back) it.
    void handThinInfoBack(TsFwGenericTrimVol& keeper);
    // Takes the thin info; the one held before is deleted.
    void setThinInfo(TsFwThinInfo* thin);
    bool isThinInfoPresent() const { return (mFlags & kThinInfoPresent) != 0; }
    void setThinInfoPresent() { mFlags |= kThinInfoPresent; }
    Fw::Status getComputeData(TsFwVolTrimComputeData*& data) const;
    // Holds the record; with owns the object deletes it unless it hands it
    // out first (make hands it to the update engine, which deletes it).
    void setComputeData(TsFwVolTrimComputeData* data, bool owns = false);
    bool hasBoundsInformation() const { return !mBounds.empty(); }
    bool doesBoundsInfoHaveFaceTrim() const;
    bool doesBoundsInfoHaveExtFaceTrim() const;
    Fw::Status installInFeat(TsFwBoundInfo* bound, int first);
    Fw::Status unInstallInFeat(TsFwBoundInfo* bound, int first);
    // Every bound leaves the feature; the first failure, else 0.
    Fw::Status unInstallAllBounds();
    bool isBoundInfoUsedInTrim(const TsFwBoundInfo& bound, bool& first) const;
    Fw::Status applyBoundInformation(const TsFwVolWithTrimTraits& traits, int isNew, bool& edited);
    Fw::Status installBoundInfo(const TsFwBoundInfoList& list, DbRef<TsFwVolFeatWithTrim>& feature, int isNew);
    Fw::Status cleanUpBoundInformation();
    // Creates or updates a driving parameter of the feature.
    Fw::Status setParam(const TsMeDBString& expression, DbRef<TsFwParam>& param);
    Fw::Status evaluateParameter(const DbRef<TsFwParam>& param, double& value) const;
    // The text of a driving parameter of the feature; one that is missing or
    // unreadable (a damaged drawing) is told with its role ("depth") and fails.
    Fw::Status drivingText(const DbRef<TsFwParam>& param, const char* role, std::string& text) const;
    Fw::Status setSpecificEditability(int value);
    // The objects the definition refers to; the kinds add their parameters.
    virtual void scanRefs(TsDbObjectTsMeDbRefSet& set) const;
    // The selective road of face and to-next terminations.
    Fw::Status applyToolBodyUsingSelectiveBoolean(TsFwVolTrimComputeData& data);
    // A cut that left the part's volume as it was, told by the feature's and the
    // part's names: 5026 while computes run strict, else a noted warning and 0.
    Fw::Status reportIneffectiveCut() const;
    // The kernel wire of the profile's loops for the compute (the caller owns
    // it): a closed profile's checked wire of all loops; of an open profile,
    // the thin-wall outline for an extrusion, else the split of the part box.
    static Fw::Status getWire(const TsFwComputeContext& context, const DbRef<TsFwClosedProfile2d>& profile,
                              const TsFwVolWithTrimTraits& traits, BODY*& wire);
    // Instance contexts only: the instance transform, folded into the geometry.
    static Fw::Status applyPatternTransform(BODY*& body, const TsFwComputeContext& context);

protected:
    explicit TsFwGenericTrimVol(const DbRef<TsFwVolFeatWithTrim>& feature = DbRef<TsFwVolFeatWithTrim>());
    // Shares the pointers of the source (bounds, record, thin info).
    TsFwGenericTrimVol(const TsFwGenericTrimVol& other);
    TsFwGenericTrimVol& operator=(const TsFwGenericTrimVol&) = delete;
    void setToDefault();
    // Lets go of the thin info without deleting it: the object that took over
    // on a change of termination owns it now.
    void releaseThinInfo() { mpThin = nullptr; }

private:
    void deleteBounds();

    DbRef<TsFwVolFeatWithTrim> mFeature;
    std::uint8_t mFlags = 0;
    DbRef<TsFwClosedProfile2d> mProfile;
    TsFwBoundInfoList mBounds;
    int mOperationType = TsFwVolumeFeat::kJoin;
    TsFwVolTrimComputeData* mpData = nullptr;
    bool mOwnsData = false;
    TsFwThinInfo* mpThin = nullptr;
};
