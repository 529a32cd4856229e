#pragma once
// The computation object of a loft: the ordered cross-sections it owns, its kind
// (linear, cubic, closed), end tangency with its weight and angle parameters, the
// termination, and the lateral face names of its last compute. It builds the tool
// body by skinning the sections (caps named 1 and 2, lateral faces from the
// section edges' tags) and leaves the boolean to the trimmed-volume road.
// TsFwBasicLoft is the class a loft files under.
#include "feature/sweeploft/TsFwLoftXsection.h"
#include "feature/volume/TsFwGenericTrimVol.h"

#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>

#include <cstdint>
#include <memory>
#include <vector>

class TsFwLoftFeat;
class TsFwLoftFeatTraits;

class TsFwGenericLoft : public TsFwGenericTrimVol {
    FW_DECLARE_MEMBERS(TsFwGenericLoft);

    // Flag bits.
    static constexpr std::uint16_t kLinear = 0x2;
    static constexpr std::uint16_t kTangentStart = 0x4;
    static constexpr std::uint16_t kTangentEnd = 0x8;
    static constexpr std::uint16_t kTerminationOn = 0x10;
    static constexpr std::uint16_t kClosed = 0x20;
    // Surface ids of the caps.
    static constexpr std::int32_t kStartCapName = 1;
    static constexpr std::int32_t kEndCapName = 2;
    // Parameter slots, in filing order.
    enum ParamSlot : int { kStartWeight = 0, kEndWeight = 1, kStartAngle = 2, kEndAngle = 3 };
    // A record with more sections than this is damaged.
    static constexpr std::uint32_t kMaxFiledSections = 100000;

    explicit TsFwGenericLoft(const DbRef<TsFwVolFeatWithTrim>& feature = DbRef<TsFwVolFeatWithTrim>());
    // Each loft owns its sections and parameters: never shared between two.
    TsFwGenericLoft(const TsFwGenericLoft&) = delete;
    TsFwGenericLoft& operator=(const TsFwGenericLoft&) = delete;
    ~TsFwGenericLoft() override;

    // --- state --------------------------------------------------------------------
    bool isTerminationConditionOn() const { return (mLoftFlags & kTerminationOn) != 0; }
    int getTerminationType() const { return mTermination; }
    bool isLoftTypeLinear() const { return (mLoftFlags & kLinear) != 0; }
    bool isLoftTypeClosed() const { return (mLoftFlags & kClosed) != 0; }
    bool isTangentToFaceAtStartOn() const { return (mLoftFlags & kTangentStart) != 0; }
    bool isTangentToFaceAtEndOn() const { return (mLoftFlags & kTangentEnd) != 0; }
    std::uint16_t loftFlags() const { return mLoftFlags; }
    unsigned getXsectionCount() const { return static_cast<unsigned>(mSections.size()); }
    // 5032 when the index holds no section.
    Fw::Status getXsection(unsigned index, TsFwLoftXsection*& out) const;
    bool haveEquivalentXsectionInLoft(const TsFwLoftXsection& section, int& index, bool) const;
    const std::vector<std::int32_t>& lateralFaceNames() const { return mLateralNames; }
    // The termination is on and ends at a work plane only (no face end).
    bool isTerminationPlaneOnly() const;
    // The face bound is there and its chosen crossing lies within those counted.
    bool hasValidCrossingChoice() const;
    // A from-to loft whose two ends are work planes (bound 0 the termination, 1 the start).
    bool isFromToPlanesOnly() const;
    // The face of bound `which` with its crossing (count, index; a face never
    // asked about counts one crossing); false without one or with a choice
    // beyond those counted.
    bool faceEnd(int which, FACE*& face, int& count, int& index) const;
    // The parameter driving the start (1) or end (0) weight or angle.
    Fw::Status getWeight(DbRef<TsFwParam>& param, int isStart) const;
    Fw::Status getLoftAngle(DbRef<TsFwParam>& param, int isStart) const;

    // --- slots ----------------------------------------------------------------------
    Fw::Status getTraits(TsFwVolWithTrimTraits& traits, int flag) const override;
    // The loft's options asked again through the modeller interface's feature edit.
    Fw::Status edit(TsFwFeatureId& id) override;
    // Takes the sections (new ones become inputs of the feature, dropped ones
    // leave it), the kind, tangency, parameters and operation; 5032 for traits
    // that are no loft input or fail the loft's checks.
    Fw::Status apply(const TsFwVolWithTrimTraits& traits, int isNew) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    void getValidTerminals(TsFwDepNodeTsMeDbRefArray* out) const override;
    void getDeleteGroup(TsFwDepNodeTsMeDbRefArray& out) const override;
    int getTrimType() const override { return isTerminationConditionOn() ? mTermination : 0; }
    void list() const override;
    Fw::Status consume() override;
    void blank() override;
    void unblank() override;
    Fw::Status getConsumedSketch(TsFwFeatureTsMeDbRefArray& out) const override;
    int getVolumeFeatureType() const override { return 5; }
    // Each edge-loop section's ids put in step with its loop in the body the loft
    // stands on (split, gone and new edges); the compute runs it before the skin.
    // The first failure; the sections after it are left as they were.
    Fw::Status synchronizeLoopAsLoftXsections();
    // An edge id of a loop section that found no edge in this update: the loop
    // lets it go (the feature disconnects it; the next compute erases it) so that
    // the compute puts the loop in step. False when it is no such id or the
    // loop's last one.
    bool dropLoopEdgeId(const TsDbObjectId& id);
    // Every section's sketch leaves the feature; the first failure, after all are tried.
    Fw::Status unInstall() override;
    // The feature is erased: each section's own objects go (a loop's name); the
    // first failure, after all are tried.
    Fw::Status deleteForErase();
    void postRestore() override;
    unsigned long maskBit() const override { return 4096; }
    const char* uiName() const override;
    unsigned long customFilter() const override;
    TsMeDBString userName() const override;
    int closed() const override { return isLoftTypeClosed() ? 1 : 0; }
    Fw::Status makeToolBody(TsFwVolTrimComputeData& data) override;
    Fw::Status testToolBody(TsFwVolTrimComputeData&) override { return Fw::eOk; }
    // A to-plane end cuts the tool back to its work plane (the side meeting the
    // start cap stays; 5000 when no one side does, 5001 when the cut fails). Face
    // ends are left to the constrained boolean; from-to ends at work planes are
    // cut by trimFromTo.
    Fw::Status trimToolBody(TsFwVolTrimComputeData& data) override;
    Fw::Status applyToolBody(TsFwVolTrimComputeData& data) override;
    // From-to with one or two work-plane ends: the tool is cut at the start plane
    // (else the termination plane), keeping the half that meets the other end;
    // when that half holds the start cap the ends run against the loft (the old
    // start cap becomes the far end and the compute data is marked reversed). Two
    // planes: cut again at the termination plane towards the first cut. The cut
    // faces are named as the ends they make (start 1, termination 2). 5000 when no
    // one half meets the other end or nothing is left between, 5001 when a cut
    // fails.
    Fw::Status trimFromTo(TsFwVolTrimComputeData& data);
    // The tool joined to, cut from or intersected with the part through the
    // constrained boolean, which keeps the stretch from the start cap up to the
    // crossing the face bound holds as chosen (counted from the other end when
    // reversed). On success the tool is consumed; a failure leaves part and tool
    // as they were: 5000 for an operation it cannot map or no face end, the
    // face's status when it does not resolve, 5001 for a failed boolean (its
    // outcome registered and its text printed).
    virtual Fw::Status applyConstrainedToolBody(BODY* toolBody, const FACE* startCap, const FACE* endCap,
                                                const TsFwComputeContext& ctx, int reversed) const;
    // The constrained boolean's kind of an operation: 0 unite, 1 intersect, 2
    // subtract; a tool-body compute always unites. False for another operation.
    static bool constrainedBooleanKind(int operation, bool toolBodyContext, int& kind);
    Fw::Status localPreCompute(TsFwVolTrimComputeData& data) override;
    void scanRefs(TsDbObjectTsMeDbRefSet& set) const override;
    Fw::Status replicateNode(DGrNodeResolveDb* resolveDb, const TsFwGenericTrimVol& source, int flag) override;

    // The skin of the traits' sections: caps named 1 and 2 and recorded as the
    // start and end entities, lateral faces named from the section edges' tags.
    // A failure registers the kernel's outcome; nothing made is left behind.
    // The lateral faces' names, in the order the faces were named, go to `names`.
    // The evaluated value of a weight or angle parameter and its status.
    static Fw::Status evaluateParameter(const DbRef<TsFwParam>& param, double& value);
    // Display arrows of a section's laws: for each coedge its law at the middle of
    // its range times `scale`, at the coedge's middle; for a work point one point and
    // eight arrows round it. 5000 for a section whose laws cannot be made (a curve
    // along the normal, a value not finite), its status for a wire that cannot be
    // read (a loop whose edges are not found); nothing is appended then.
    static Fw::Status computeVectorFieldForXSection(const TsFwLoftXsection& xsect, const TsFwLoftXsection* other,
                                                    int side, double scale, double angle, int usePartners,
                                                    int reserved, std::vector<TsGeVector3d>& vectors,
                                                    std::vector<TsGePoint3d>& points);

    static Fw::Status makeToolBodyFromTraits(TsFwLoftFeatTraits& traits, TsFwVolTrimComputeData& data,
                                             std::vector<std::int32_t>* names = nullptr);

private:
    void setParamSlot(int slot, const DbRef<TsFwParam>& param) { mParams[slot] = param; }

    std::uint16_t mLoftFlags = 0;
    std::vector<std::unique_ptr<TsFwLoftXsection>> mSections;
    DbRef<TsFwParam> mParams[4];
    int mTermination = 0;
    int mTwist = 0;
    std::vector<std::int32_t> mLateralNames;
    // Edge ids let go during an update, erased by the next compute (not filed).
    std::vector<TsDbObjectId> mDroppedEdgeIds;
};

class TsFwBasicLoft : public TsFwGenericLoft {
    FW_DECLARE_DATABASE_MEMBERS(TsFwBasicLoft);

    explicit TsFwBasicLoft(const DbRef<TsFwVolFeatWithTrim>& feature = DbRef<TsFwVolFeatWithTrim>())
        : TsFwGenericLoft(feature)
    {}
};
