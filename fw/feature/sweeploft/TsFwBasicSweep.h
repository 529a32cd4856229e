#pragma once
// The computation objects of a sweep: the profile moved along a 2D path of a
// sketch or along a 3D path feature, joined to, cut from or intersected with the
// part. TsFwBasicSweep sweeps along the whole path; TsFwSweepTo ends at a work
// plane, a face, an extended face or the next face; TsFwSweepFromTo runs between
// two terminations. The base holds the paths, the draft parameter and the method
// and builds the tool body.
#include "feature/volume/TsFwGenericTrimVol.h"

#include <tsdb/TdsName.h>
#include <vmekcom/FwCustomFilters.h>

#include <cstdint>

class TsFwPath2d;
class TsFwPath3dFeat;
class TsFwSweepTraits;

class TsFwBasicSweep : public TsFwGenericTrimVol {
    FW_DECLARE_DATABASE_MEMBERS(TsFwBasicSweep);

    enum SweepMethod : std::uint8_t {
        kParallel = 0,
        kNormal = 1
    };

    explicit TsFwBasicSweep(const DbRef<TsFwVolFeatWithTrim>& feature = DbRef<TsFwVolFeatWithTrim>());

    // --- accessors (no undo, nothing else changes) ----------------------------------
    DbRef<TsFwPath2d> rPath() const { return mPath; }
    DbRef<TsFwPath3dFeat> rPath3d() const { return mPath3d; }
    DbRef<TsFwParam> rDraft() const { return mDraft; }
    void setPath(const DbRef<TsFwPath2d>& path) { mPath = path; }
    void setPath3d(const DbRef<TsFwPath3dFeat>& path) { mPath3d = path; }
    void setDraftAngle(const DbRef<TsFwParam>& draft) { mDraft = draft; }
    SweepMethod getSweepMethod() const { return static_cast<SweepMethod>(mMethod); }
    void setSweepMethod(SweepMethod method) { mMethod = method; }

    // --- slots ---------------------------------------------------------------------
    // Fills a TsFwSweepTraits: the paths, the draft text and the method.
    Fw::Status getTraits(TsFwVolWithTrimTraits& traits, int flag) const override;
    // Takes the paths, the draft and the method over; 5032 when the traits name
    // no path; a changed method marks the feature edited.
    Fw::Status apply(const TsFwVolWithTrimTraits& traits, int isNew) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    // The generic replication, then (flag 0) the replicas of the paths and the draft.
    Fw::Status replicateNode(DGrNodeResolveDb* resolveDb, const TsFwGenericTrimVol& source, int flag) override;
    void getValidTerminals(TsFwDepNodeTsMeDbRefArray* out) const override;
    void getDeleteGroup(TsFwDepNodeTsMeDbRefArray& out) const override;
    void list() const override;
    // The profile's consumption, then the path's.
    Fw::Status consume() override;
    Fw::Status editDimensions() override;
    Fw::Status displayDimensions(FACE* face, const TsGePoint3d& point, const TsGeMatrix3d& xform) override;
    void undisplayDimensions() override;
    void blank() override;
    void unblank() override;
    Fw::Status getConsumedSketch(TsFwFeatureTsMeDbRefArray& out) const override;
    int getVolumeFeatureType() const override { return 1; }
    unsigned long maskBit() const override;
    const char* uiName() const override;
    unsigned long customFilter() const override { return FW_SWEP_PATH_ONLY_FEAT; }
    TsMeDBString userName() const override;
    int closed() const override;
    Fw::Status makeToolBody(TsFwVolTrimComputeData& data) override;
    Fw::Status testToolBody(TsFwVolTrimComputeData&) override { return Fw::eOk; }
    // The draft parameter (the framework reads a sweep's draft through this slot).
    Fw::Status getAngle(DbRef<TsFwParam>& param) const override;
    Fw::Status getStartDirection(unit_vector& direction) const override;
    Fw::Status prepareForExtFaceTerminations(TsFwVolTrimComputeData& data) override;
    // Profile, flags and operation, then the paths, draft, method and dimension name.
    Fw::Status transferCommonInformation(TsFwGenericTrimVol& target) const override;
    // The generic checks, then a path must be set and still be there (5000).
    Fw::Status localPreCompute(TsFwVolTrimComputeData& data) override;
    void scanRefs(TsDbObjectTsMeDbRefSet& set) const override;

    // --- tool body ---------------------------------------------------------------------
    // The tool body of the traits along their 2D or 3D path, its faces named and its
    // caps recorded. 5131 for a profile of several loops with termination 1, 3, 5 or 8;
    // the parallel method checks the path (5106 to 5108) and sweeps rigidly without
    // draft; the normal method sweeps with the draft (40/1 told when the kernel
    // refuses it). Bodies of a failed build are deleted.
    static Fw::Status makeToolBodyFromTraits(TsFwSweepTraits& traits, TsFwVolTrimComputeData& data);
    // Along a 3D path: the path's law, tagged wire and options, no draft; the lateral
    // faces named from the kernel's annotations.
    static Fw::Status makeToolBodyFor3dPath(TsFwSweepTraits& traits, TsFwVolTrimComputeData& data);

    const TdsName& dimensionName() const { return mDimension; }

private:
    DbRef<TsFwPath2d> mPath;
    DbRef<TsFwPath3dFeat> mPath3d;
    DbRef<TsFwParam> mDraft;
    std::uint8_t mMethod = kNormal;
    TdsName mDimension = {0, 0}; // never filed
};

class TsFwSweepTo : public TsFwBasicSweep {
    FW_DECLARE_DATABASE_MEMBERS(TsFwSweepTo);

    explicit TsFwSweepTo(const DbRef<TsFwVolFeatWithTrim>& feature = DbRef<TsFwVolFeatWithTrim>())
        : TsFwBasicSweep(feature)
    {}
    // 7 without bounds; else by the first: 1 work plane, 8 extended face, 3 face.
    int getTrimType() const override;
    const char* uiName() const override;
    TsMeDBString userName() const override;
    unsigned long customFilter() const override;
    Fw::Status unInstall() override;
    // A work-plane termination cuts away the tool beyond the plane as seen from the
    // start cap; other terminations are the selective boolean's (0).
    Fw::Status trimToolBody(TsFwVolTrimComputeData& data) override;
};

class TsFwSweepFromTo : public TsFwBasicSweep {
    FW_DECLARE_DATABASE_MEMBERS(TsFwSweepFromTo);

    explicit TsFwSweepFromTo(const DbRef<TsFwVolFeatWithTrim>& feature = DbRef<TsFwVolFeatWithTrim>())
        : TsFwBasicSweep(feature)
    {}
    int getTrimType() const override { return 5; }
    const char* uiName() const override;
    TsMeDBString userName() const override;
    unsigned long customFilter() const override { return FW_SWEP_MID_PLANE_CONSTR_FEAT; }
    // Each bound leaves the feature; the first failure.
    Fw::Status unInstall() override;
    // Work-plane bounds cut the tool back: the to-plane keeps the start cap's side,
    // the from-plane the end cap's side. Face bounds are the selective boolean's.
    Fw::Status trimToolBody(TsFwVolTrimComputeData& data) override;
};
