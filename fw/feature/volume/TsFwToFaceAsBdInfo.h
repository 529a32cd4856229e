#pragma once
// A termination on a face of the part, possibly on the face extended. While
// the user picks it holds the kernel face; once installed in a feature it is
// its cross-section id, which re-finds the face after every recompute and then
// holds the candidate count and choice.
#include "feature/volume/TsFwBoundInfo.h"

class TsFwToFaceAsBdInfo : public TsFwBoundInfo {
public:
    static constexpr std::uint8_t kExtendedFace = 0x02;

    TsFwToFaceAsBdInfo() = default;
    explicit TsFwToFaceAsBdInfo(FACE* face) : mFace(face) {}
    explicit TsFwToFaceAsBdInfo(const DbRef<TsFwXsectId>& xsect) : mXsect(xsect) {}
    TsFwToFaceAsBdInfo(const TsFwToFaceAsBdInfo&) = default;
    TsFwToFaceAsBdInfo& operator=(const TsFwToFaceAsBdInfo&) = default;
    ~TsFwToFaceAsBdInfo() override;

    // Fills an existing face bound from the source (id, face, candidates, flags); 0.
    static Fw::Status make(const TsFwBoundInfo& source, TsFwToFaceAsBdInfo*& target);

    Fw::Status installInFeat(DbRef<TsFwVolFeatWithTrim>& feature) override;
    // As installInFeat for a feature being edited: the id joins the feature's
    // database as part of the feature's set, and the picked face and candidates
    // are always forgotten afterwards.
    Fw::Status installXsectId(DbRef<TsFwVolFeatWithTrim>& feature);
    Fw::Status unInstallInFeat(DbRef<TsFwVolFeatWithTrim>& feature) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    void scanRefs(TsDbObjectTsMeDbRefSet& set) const override;
    Fw::Status replicateNode(DGrNodeResolveDb* resolveDb, const TsFwBoundInfo* source, int flag) override;
    Fw::Status convertBREPEntities(const DbRef<TsFwPart>& part, int toLogical) override;
    // The picked face, else the face the cross-section id resolves to; 5000 when none.
    Fw::Status getAsFace(FACE*& face) const override;
    int isAface() const override { return 1; }
    int isEqualTo(const TsFwBoundInfo& other) const override;
    int isEmpty() const override { return mXsect.isNull() && mFace == nullptr ? 1 : 0; }

    int isTermToExtendedFace() const { return (mFaceFlags & kExtendedFace) != 0; }
    void setToExtendedFaceOn() { mFaceFlags |= kExtendedFace; }
    void setToExtendedFaceOff() { mFaceFlags = 0; }
    std::uint8_t faceFlags() const { return mFaceFlags; }
    FACE* pickedFace() const { return mFace; }
    void getXsectId(DbRef<TsFwXsectId>& ref) const { ref = mXsect; }
    void setXsectId(const DbRef<TsFwXsectId>& ref) { mXsect = ref; }
    // From the cross-section id once there is one, else the bound's own bytes.
    void getCandidates(int& count, int& index) const;
    void setCandidates(int count, int index);

private:
    Fw::Status install(DbRef<TsFwVolFeatWithTrim>& feature, bool edit);

    std::uint8_t mFaceFlags = 0;
    FACE* mFace = nullptr; // not owned
    std::int8_t mCandidates = 0;
    std::int8_t mIndex = -1;
    DbRef<TsFwXsectId> mXsect;
};
