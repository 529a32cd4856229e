#pragma once
// A face draft of a part: chosen faces of the body tilted by an angle. It holds one draft
// operation (plane, shadow or edge draft), files it after its run-time class name,
// hands the input to it, replaces it when an edit changes the draft type and forwards
// the compute, listing and replication to it.
#include "feature/localmod/TsFwLocalModFeat.h"
#include "feature/localmod/TsFwFaceTaperTraits.h"

#include <cstdint>
#include <string>

class TsFwSpecificTaper;
class TsFwParam;
class TsFwFaceId;
class TsMeDGrNode;

class TsFwFaceTaperFeat : public TsFwLocalModFeat {
    FW_DECLARE_DATABASE_MEMBERS(TsFwFaceTaperFeat);

    // Read from a drawing of release 5.0.0.0 up to 6.0.0.0.
    static constexpr std::uint32_t kKLV50Feature = 0x400000;
    // Edge-draft repair of release 7.0 (for a face draft, not the array-base bit).
    static constexpr std::uint32_t kKLV70EdgeTaperRepair = 0x800000;

    TsFwFaceTaperFeat() = default;
    explicit TsFwFaceTaperFeat(const DbRef__TsFwPart& part) : TsFwLocalModFeat(part, true) {}
    // Copies own their operation: a copy outlives its source.
    TsFwFaceTaperFeat(const TsFwFaceTaperFeat& other);
    TsFwFaceTaperFeat& operator=(const TsFwFaceTaperFeat&) = delete;
    ~TsFwFaceTaperFeat() override;

    // A new face draft of the traits' part: 6 when it cannot be made; any failure of the
    // operation is returned and nothing stays in the drawing.
    static Fw::Status make(const TsFwFaceTaperTraits& traits, DbRef<TsFwFaceTaperFeat>& out);
    // Hands a copy of the traits to the operation; an edit that changes the type
    // replaces the operation (the old one keeps its inputs when it refuses to let go).
    Fw::Status apply(const TsFwFaceTaperTraits& traits, int isNew);
    Fw::Status getTraits(TsFwFeatureTraits& traits, int flag) const override;
    // The face-draft dialog of the user-interface module (5000 without it).
    Fw::Status edit(TsFwFeatureId& id) override;
    Fw::Status disconnectAndErase(const DbRef<TsMeDGrNode>& node, int erase);

    TsFwSpecificTaper* taper() const { return mpTaper; }
    TsFwFaceTaperTraits::DraftType taperType() const;
    DbRef<TsFwParam> getAngle() const;
    int hasDraftFaces() const;
    int isDraftPlane(const DbRef<TsFwFaceId>& faceId) const;

    void setKLV50FeatureBitOn() { setFlagBitOn(kKLV50Feature); }
    void setKLV50FeatureBitOff() { setFlagBitOff(kKLV50Feature); }
    bool isKLV50FeatureBitOn() const { return isFlagBitOn(kKLV50Feature); }
    void setKLV70EdgeTaperFeatRepairOn() { setFlagBitOn(kKLV70EdgeTaperRepair); }
    void setKLV70EdgeTaperFeatRepairOff() { setFlagBitOff(kKLV70EdgeTaperRepair); }
    // In an array's sub-model the bit is the array-base bit: the copies there never repair.
    bool isKLV70EdgeTaperFeatRepairOn() const { return isFlagBitOn(kKLV70EdgeTaperRepair) && !isInArray(); }

    // --- feature and node slots ---------------------------------------------------------------
    Fw::Status compute(const TsFwComputeContext& context) override;
    TsMeDBString userName() const override;
    const char* uiName() const override;
    unsigned long customFilter() const override;
    unsigned long maskBit() const override { return 8; }
    void list() const override;
    Tsrn::ErrorStatus setScaleFlag() override;
    void scanRefs(DbRefTsMeValSet<TsDbObject>& set) const;
    void postRestore() override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    int replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver) override;

private:
    void setTaper(TsFwSpecificTaper* taper);

    TsFwSpecificTaper* mpTaper = nullptr;
    // The operation class a record named that is no draft operation (not filed): the
    // compute says so instead of succeeding without a draft.
    std::string mUnknownKind;
};
