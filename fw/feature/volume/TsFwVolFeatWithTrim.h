#pragma once
// The one persistent class behind every profile-driven volume feature
// (extrusion, revolution, sweep, rib). A thin shell: the whole definition and
// behaviour live in one computation object (TsFwGenericTrimVol) chosen by
// volume type and termination; the feature delegates to it, files its class
// name and fields after its own, and swaps it for one of another class when an
// edit changes the termination. Creation and edit go through traits
// (TsFwVolWithTrimTraits).
#include "feature/TsFwVolumeFeat.h"
#include "feature/volume/TsFwGenericTrimVol.h"

class TsFwVolWithTrimTraits;

class TsFwVolFeatWithTrim : public TsFwVolumeFeat {
    FW_DECLARE_DATABASE_MEMBERS(TsFwVolFeatWithTrim);

    enum TerminationType : int {
        kBlind = 0,
        kToPlane = 1,
        kThrough = 2,
        kToFace = 3,
        kMidplane = 4,
        kFromTo = 5,
        kMidplaneThrough = 6,
        kToNext = 7,
        kToExtendedFace = 8,
    };
    // Flag bits of the node the feature keeps.
    static constexpr std::uint32_t kReversedDir = 0x80000;
    static constexpr std::uint32_t kPreKLV40Feature = 0x100000;
    static constexpr std::uint32_t kPreKLV40ProfileTagging = 0x200000;
    static constexpr std::uint32_t kPreKLV40BetaOneFile = 0x400000;
    static constexpr std::uint32_t kNonAccessibleSketchPlane = 0x1000000;
    static constexpr std::uint32_t kPreKLV50AlphaFeature = 0x2000000;
    static constexpr std::uint32_t kPreKLV50Feature = 0x4000000;

    TsFwVolFeatWithTrim();
    explicit TsFwVolFeatWithTrim(const DbRef__TsFwPart& part);
    ~TsFwVolFeatWithTrim() override;

    // Creates a feature in the traits' part: 6 when the feature or its
    // computation object cannot be made, else the first failing step.
    static Fw::Status make(const TsFwVolWithTrimTraits& traits, DbRef<TsFwVolFeatWithTrim>& out);
    // Applies traits to a new or an existing feature.
    Fw::Status apply(const TsFwVolWithTrimTraits& traits, int isNew);

    TsFwGenericTrimVol* computation() const { return mpObject; }
    int getTrimType() const;
    int getVolumeFeatureType() const;
    TsFwVolumeFeat::OperationType getOperationType() const;
    Fw::Status getDepth(DbRef<TsFwParam>& param) const;
    Fw::Status getAngle(DbRef<TsFwParam>& param) const;
    Fw::Status getDraftAngle(DbRef<TsFwParam>& param) const;
    Fw::Status getThinThickness(DbRef<TsFwParam>& param, bool first) const;
    bool isThinInfoExtendOn() const;

    // Makes `node` an input of the feature.
    static Fw::Status connect(DbRef<TsFwVolFeatWithTrim>& feature, DbRef<TsFwDepNode>& node);
    static Fw::Status connectAndAddToDB(DbRef<TsFwVolFeatWithTrim>& feature, DbRef<TsFwDepNode>& node);
    // Disconnects `node` from the feature, and erases it when nothing else uses it.
    static Fw::Status disconnectFromFeatAndErase(DbRef<TsFwVolFeatWithTrim>& feature, DbRef<TsMeDGrNode>& node);

    // --- flag bits -----------------------------------------------------------------
    bool IsReversedDirBitOn() const { return isFlagBitOn(kReversedDir); }
    void setReversedDirBitOn() { setFlagBitOn(kReversedDir); }
    void setReversedDirBitOff() { setFlagBitOff(kReversedDir); }
    bool IsAPreKLV40Feature() const { return isFlagBitOn(kPreKLV40Feature); }
    void setPreKLV40FeatureBitOff() { setFlagBitOff(kPreKLV40Feature); }
    bool usePreKLV40ProfileTaggingScheme() const { return isFlagBitOn(kPreKLV40ProfileTagging); }
    bool IsAPreKLV40BetaOneFile() const { return isFlagBitOn(kPreKLV40BetaOneFile); }
    void setPreKLV40BetaOneFileOn() { setFlagBitOn(kPreKLV40BetaOneFile); }
    bool IsNonAccessibleSketchPlaneBitOn() const { return isFlagBitOn(kNonAccessibleSketchPlane); }
    void setNonAccessibleSketchPlaneBitOn() { setFlagBitOn(kNonAccessibleSketchPlane); }
    void setNonAccessibleSketchPlaneBitOff() { setFlagBitOff(kNonAccessibleSketchPlane); }
    bool IsAPreKLV50AlphaFeature() const { return isFlagBitOn(kPreKLV50AlphaFeature); }
    bool IsAPreKLV50Feature() const { return isFlagBitOn(kPreKLV50Feature); }
    void setPreKLV50FeatureBitOff() { setFlagBitOff(kPreKLV50Feature); }

    // --- slots ---------------------------------------------------------------------
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    void postRestore();
    int audit(int& errorsFound, int& errorsFixed) override;
    TsMeDBString userName() const override;
    const char* uiName() const override;
    unsigned long customFilter() const override;
    unsigned long maskBit() const override;
    Fw::Status make(TsFwFeatureComputeData*& data) override;
    Fw::Status compute(const TsFwComputeContext& context) override;
    void getValidTerminals(TsFwDepNodeTsMeDbRefArray* out) override;
    void getDeleteGroup(TsFwDepNodeTsMeDbRefArray& group) const override;
    Fw::Status editDimensions() override;
    Fw::Status edit(TsFwFeatureId& id) override;
    Tsrn::ErrorStatus setScaleFlag() override;
    Fw::Status displayDimensions(FACE* face, const TsGePoint3d& point, const TsGeMatrix3d& xform) override;
    void undisplayDimensions() override;
    void blank() override;
    void unblank() override;
    void list() const override;
    Fw::Status getConsumedSketch(TsFwFeatureTsMeDbRefArray& out) const override;
    Fw::Status getTraits(TsFwFeatureTraits& traits, int flag) const override;
    Fw::Status setEditability(int value) override;
    bool canSupportMultipleLoops(TsMeDBString& message) const override;
    int closed() const override;
    void setOperationType(OperationType type) override;
    OperationType operationType() const override;
    void scanRefs(TsDbObjectTsMeDbRefSet& set) const;

protected:
    // Adds the new feature (of this class or a kind's own) to the drawing and
    // applies the traits to it; on failure nothing of it stays (6 when the
    // feature or its computation object cannot be made).
    static Fw::Status install(TsFwVolFeatWithTrim* feature, const TsFwVolWithTrimTraits& traits,
                              DbRef<TsFwVolFeatWithTrim>& out);
    // Older records make their computation object while they read.
    void adoptComputation(TsFwGenericTrimVol* object) { setComputation(object); }
    int replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver) override;

private:
    // Installs a computation object; the one held before is deleted.
    void setComputation(TsFwGenericTrimVol* object);

    TsFwGenericTrimVol* mpObject = nullptr;
};

using DbRef__TsFwVolFeatWithTrim = DbRef<TsFwVolFeatWithTrim>;
