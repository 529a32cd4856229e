#pragma once
// The computation object every extrusion shares: the draft-angle parameter, the
// values moved between the feature and the extrusion traits, and the tool body
// swept from the profile's sheets. The termination kinds derive from it.
#include "feature/volume/TsFwGenericTrimVol.h"

#include <gkr/sweep.h>
#include <tsdb/TdsName.h>
#include <vmekcom/FwCustomFilters.h>

class BODY;
class FACE;
class TsFwComputeContext;
class TsFwExtrusionTraits;
class sweep_options;
class unit_vector;
class vector;

class TsFwBasicExtrusion : public TsFwGenericTrimVol {
    FW_DECLARE_DATABASE_MEMBERS(TsFwBasicExtrusion);

    explicit TsFwBasicExtrusion(const DbRef<TsFwVolFeatWithTrim>& feature = DbRef<TsFwVolFeatWithTrim>());

    const DbRef<TsFwParam>& rDraftParam() const { return mDraft; }
    // Older records hand over their draft parameter as they are read.
    void setDraftAngle(const DbRef<TsFwParam>& param) { mDraft = param; }
    Fw::Status getDraftAngle(DbRef<TsFwParam>& param) const;
    // The draft angle typed at the command line: beyond plus or minus 90 degrees is
    // refused (5032), a cancel answers 5014; the new expression is set on the
    // parameter (its failure told and answered).
    Fw::Status editDimensions() override;
    // The draft angle shown on the model as a two-line angular dimension at the
    // pick point (in the space the transform leads to); 5000 when it cannot be
    // made. Any earlier one is taken away first.
    Fw::Status displayDimensions(FACE* face, const TsGePoint3d& point, const TsGeMatrix3d& xform) override;
    void undisplayDimensions() override;
    // The feature edit: the traits handed to the user-interface module's
    // extrusion edit and applied when the user accepts (5000 without the module).
    Fw::Status edit(TsFwFeatureId& id) override;

    // 5032 for traits that are not an extrusion's; the profile alone with a
    // flag; else the draft text, the flip (the feature's reversed-direction bit)
    // and the volume type.
    Fw::Status getTraits(TsFwVolWithTrimTraits& traits, int flag) const override;
    // The draft parameter made or given the traits' text; the flip becomes the
    // feature's reversed-direction bit (cleared for midplane and from-to, which
    // run both ways), and a changed flip marks an existing feature edited.
    Fw::Status apply(const TsFwVolWithTrimTraits& traits, int isNew) override;
    // The generic replication, then (flag 0) the replica of the source's draft
    // parameter; 1000 when the replication has none.
    Fw::Status replicateNode(DGrNodeResolveDb* resolveDb, const TsFwGenericTrimVol& source, int flag) override;
    // The object taking over on a change of termination gets the draft
    // parameter, its shown dimension and the thin info (shared until this one
    // is uninstalled).
    Fw::Status transferCommonInformation(TsFwGenericTrimVol& target) const override;
    // Lets go of the thin info handed over; 0.
    Fw::Status unInstall() override;
    Fw::Status setEditability(int flags) override { return setSpecificEditability(flags & 0x1f); }
    // Drawings older than 3.0.0.14 (or a check left pending) have the flip
    // compared with the sketch plane; before 4.0.0.15 the beta-one bit is set.
    void postRestore() override;
    void scanRefs(TsDbObjectTsMeDbRefSet& set) const override;
    // The sketch plane's normal, turned round when the feature runs reversed.
    unit_vector getExtrusionDirection() const;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    int getVolumeFeatureType() const override { return 2; }
    unsigned long maskBit() const override { return 256; }
    const char* uiName() const override;
    unsigned long customFilter() const override { return FW_EXTR_FEAT; }
    TsMeDBString userName() const override { return TsMeDBString(); }
    Fw::Status makeToolBody(TsFwVolTrimComputeData& data) override;
    Fw::Status testToolBody(TsFwVolTrimComputeData&) override { return Fw::eOk; }
    Fw::Status getStartDirection(unit_vector& dir) const override;
    // Only the base operation (0) may run on a part without a body: any other
    // answers 5079 under a normal compute, as there is nothing to join or cut.
    Fw::Status localPreCompute(TsFwVolTrimComputeData& data) override;
    // Bounds on extended faces divide the tool body by the faces' grown surfaces.
    Fw::Status prepareForExtFaceTerminations(TsFwVolTrimComputeData& data) override;
    // A thin wall whose ends reach on to the part first has its open profile set
    // into the tool body (embedOpenProfile), then the framework applies it.
    Fw::Status applyToolBody(TsFwVolTrimComputeData& data) override;

    // The tool body of the traits: the profile's sheets swept along the extrusion
    // direction by the depth, with the draft, one way or (midplane, midplane
    // through, from-to) both ways; the faces named from the profile's tags and the
    // caps recorded in the compute data. Bodies of a failed build are deleted and
    // the part body stays as it was. 5005 (told on the command line) for a depth
    // below 0 or above 1e6; 5024 for several loops trimmed without a thin wall;
    // with bit 0 of the product setting "KVFEATCHECK" a drafted body's faces are
    // checked (5128 for a bad face).
    static Fw::Status makeToolBodyFromTraits(TsFwExtrusionTraits& traits, TsFwVolTrimComputeData& data);
    // The options of the tool body's sweeps for the feature (null while it is being
    // made): the draft, gap type 0 for a feature read from a drawing older than 4.0
    // beta 1 (else 2), a solid sweep, and draft repair level 1 for a feature older
    // than release 5.
    static sweep_options toolBodySweepOptions(const DbRef__TsFwFeature& feature, double draftRadians);
    // With bit 0 of the product setting "KVFEATCHECK" and a draft, the faces of
    // the tool body are checked: 5128 for a bad face, 5001 when the kernel
    // fails; a thin wall reaching on to the part then loses the trim marks it
    // left on the part body. 0 otherwise.
    static Fw::Status checkToolBodyFaces(const TsFwExtrusionTraits& traits, BODY* body, double draftRadians);
    // The blind depth of the text, held to 0 .. 1e6 (5005 beyond, with three lines told).
    static Fw::Status getBlindToolBodyDepth(const DbRef<TsFwPart>& part, const std::string& text, double& depth);
    // The depth from the sheet's back face to the termination plane (bound 0, else
    // bound 1 when bound 0 is missing or a face), the plane moved for array instances
    // (FwToolBodyDepth::nullToolBodyDepthToPlane). No bound: depth 0 and 0; a bound
    // that is not a work plane: 5000.
    static Fw::Status NullToolBToPlaneExt(const TsFwExtrusionTraits& traits, const TsFwComputeContext& context,
                                          BODY* sheet, FACE* backFace, const vector& dir, double draft,
                                          double& depth);
    // The larger of the depths to the two work planes of a from-to extrusion (bound 1,
    // then bound 0, whose status is the answer); 5000 when either is not a work plane.
    static Fw::Status NullToolBMidPlExt(const TsFwExtrusionTraits& traits, const TsFwComputeContext& context,
                                        BODY* sheet, FACE* backFace, const vector& dir, double draft, double& depth);

private:
    // The sweep depth of one sheet by the termination kind: blind and midplane keep
    // the depth given; to plane, through (and the face kinds) and from-to compute it.
    static Fw::Status toolBodyDepth(const TsFwExtrusionTraits& traits, const TsFwComputeContext& context,
                                    const sweep_options& options, BODY* sheet, const unit_vector& dir, double& depth);

protected:
    // The cap marks (start 1, end 2) on the tool body, and the open profile set
    // into it: its ends marked "INTERSECTION" by whether they meet the part
    // when continued, and the ribbon of the wall's outline at the sketch plane
    // marked "OPEN_PROFILE", so that the to-next selection keeps the wall's
    // cells between the part's faces. A closed profile has nothing to set in.
    Fw::Status embedOpenProfile(TsFwVolTrimComputeData& data);
    // The sketch plane (origin, normal) and the extrusion direction, moved by the transform.
    Fw::Status planeAndDirection(const TsGeMatrix3d& xform, TsGePoint3d& origin, TsGeVector3d& normal,
                                 TsGeVector3d& dir) const;
    TsDbObjectId partOfFeature() const;
    // A feature of a part that is not the active one shows its dimensions on its
    // profile, made the active sketch in the transform the part is seen in.
    void activateProfileUnlessPartActive(const TsGeMatrix3d& xform) const;
    // Toggles the feature's reversed-direction bit when the profile's own plane
    // faces away from its sketch plane. With check set, only for drawings older
    // than 3.0.0.14 or a pending check, and only on a stable model (else the
    // check is left pending for the next compute).
    void fixReverseBitFlag(int check);
    // The draft dimension's name, cleared when another object takes it over.
    void clearDraftDimName() { tdsNameClear(mDraftDim); }

private:
    DbRef<TsFwParam> mDraft;
    TdsName mDraftDim = {0, 0};
};

// Blind: a depth along the direction.
class TsFwBlindExtrusion : public TsFwBasicExtrusion {
    FW_DECLARE_DATABASE_MEMBERS(TsFwBlindExtrusion);
    unsigned long customFilter() const override { return FW_EXTR_BLIND_FEAT; }

    explicit TsFwBlindExtrusion(const DbRef<TsFwVolFeatWithTrim>& feature = DbRef<TsFwVolFeatWithTrim>())
        : TsFwBasicExtrusion(feature)
    {}
    int getTrimType() const override { return 0; }
    Fw::Status getDepth(DbRef<TsFwParam>& param) const override;
    // The extrusion's replication, then (flag 0) the replica of the source's
    // depth parameter; 1000 when the replication has none.
    Fw::Status replicateNode(DGrNodeResolveDb* resolveDb, const TsFwGenericTrimVol& source, int flag) override;
    // The depth, then the draft angle, typed at the command line; a depth of 0 or
    // less is refused (5032). The depth is set only when the draft angle's edit
    // succeeded.
    Fw::Status editDimensions() override;
    // The draft angle, then the depth as an aligned dimension from the sketch
    // plane (midplane: centred on it); 5000 when either cannot be made.
    Fw::Status displayDimensions(FACE* face, const TsGePoint3d& point, const TsGeMatrix3d& xform) override;
    void undisplayDimensions() override;
    // Older records hand over their depth parameter as they are read.
    void setDepth(const DbRef<TsFwParam>& param) { mDepth = param; }
    const DbRef<TsFwParam>& rDepthParam() const { return mDepth; }
    const char* uiName() const override;
    TsMeDBString userName() const override;
    // The depth parameter scales with the part; 0.
    Fw::Status setScaleFlag() override;
    // The depth parameter leaves the feature and is erased (5000 when it cannot
    // be); the draft dimension's name is cleared.
    Fw::Status unInstall() override;
    void scanRefs(TsDbObjectTsMeDbRefSet& set) const override;
    Fw::Status getTraits(TsFwVolWithTrimTraits& traits, int flag) const override;
    Fw::Status apply(const TsFwVolWithTrimTraits& traits, int isNew) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    DbRef<TsFwParam> mDepth;
    TdsName mDepthDim = {0, 0};
};

// Midplane: half the depth each way.
class TsFwMidplaneExtrusion : public TsFwBlindExtrusion {
    FW_DECLARE_DATABASE_MEMBERS(TsFwMidplaneExtrusion);
    unsigned long customFilter() const override { return FW_REVO_MID_PLANE_FEAT; }

    explicit TsFwMidplaneExtrusion(const DbRef<TsFwVolFeatWithTrim>& feature = DbRef<TsFwVolFeatWithTrim>())
        : TsFwBlindExtrusion(feature)
    {}
    int getTrimType() const override { return 4; }
    const char* uiName() const override;
    TsMeDBString userName() const override;
};
