#pragma once
// The common base of the split features: it holds the splitting object (a work plane,
// a face of the part through its own face id, or a split line), builds the tool sheet
// from it and runs the compute pipeline whose stages the split faces and the split
// body fill in (tool sheet, naming of the tool, marking of the part, application of
// the tool, final naming of the part). The base alone never computes: its application
// and its marking of the part refuse (5000). At most one splitting object is set.
#include "feature/localmod/TsFwLocalModFeat.h"

#include <gkr/vector.h>

class BODY;
class ENTITY_LIST;
class FACE;
class plane;
class TsFwComputeContext;
class TsFwDatumPlane;
class TsFwFaceId;
class TsFwProfile2d;
class TsFwSplitFeatTraits;

class TsFwSplitFeat : public TsFwLocalModFeat {
    FW_DECLARE_DATABASE_MEMBERS(TsFwSplitFeat);

    static constexpr Fw::Status kFailed = Fw::Status(5000);
    static constexpr Fw::Status kKernelFailed = Fw::Status(5001);
    static constexpr Fw::Status kNoIdObject = Fw::Status(16);

    TsFwSplitFeat();
    TsFwSplitFeat(const DbRef__TsFwPart& part, bool install);
    TsFwSplitFeat(const TsFwSplitFeat& other);
    ~TsFwSplitFeat() override;

    // --- splitting object ------------------------------------------------------------
    virtual Fw::Status applyTraits(const TsFwSplitFeatTraits& traits);
    // Plane, then face, then profile; the first failure stops the others.
    Fw::Status setSplitingObject(const TsFwSplitFeatTraits& traits);
    // Each setter keeps the dependency edge equal to the stored reference; a new
    // face gets a face id of its own and the old one is erased.
    Fw::Status setSplitingPlane(const TsDbObjectId& plane);
    Fw::Status setSplitingFace(FACE* face);
    Fw::Status setSplitingProfile(const TsDbObjectId& profile);
    const DbRef<TsFwDatumPlane>& rSplitingPlane() const { return mPlane; }
    const DbRef<TsFwFaceId>& rSplitingFaceId() const { return mFaceId; }
    const DbRef<TsFwProfile2d>& rSplitingProfile() const { return mProfile; }
    // The face the face id gives in the current body: 0 (null without a face id), or
    // 5000 when the id no longer resolves.
    Fw::Status resolveSplitingFace(FACE*& face) const;

    // False with a face and a work plane, or a profile with either.
    static bool isValidTraits(const TsFwSplitFeatTraits& traits);
    // 0 for a materialized part, else a message and 5000.
    static Fw::Status validatePart(const TsDbObjectId& part);

    // --- pipeline stages ---------------------------------------------------------------
    virtual Fw::Status makeToolBody(BODY*& tool, const TsFwComputeContext& context, bool orientByLine);
    virtual Fw::Status applyToolBody(BODY*& tool);
    virtual Fw::Status consumeProfile();
    virtual Fw::Status unconsumeProfile();
    virtual bool canComputeInContext(const TsFwComputeContext& context, Fw::Status& status) const;
    virtual Fw::Status prelimToolTagAssign(BODY* tool);
    virtual Fw::Status prelimPartTagAssign();
    virtual Fw::Status finalPartTagAssign(ENTITY_LIST& edgesBefore, const TsFwComputeContext& context);

    // --- tool sheet geometry -------------------------------------------------------------
    // A plane face spanning the body's box (grown by a tenth per axis) as seen in the
    // plane, facing along the plane's normal; 5001 when the kernel refuses.
    static Fw::Status makeBoundingPlaneFace(BODY* body, const plane& pl, FACE*& face);
    // The start offset and sweep vector that carry a wire in the plane through the whole
    // grown box along the plane's normal.
    static void getSplitLineSweep(BODY* body, const plane& pl, vector& start, vector& sweep);
    // A planar face's outward normal (0), else (0,0,0) and 5000.
    static Fw::Status getPlanarFaceNormal(FACE* face, vector& normal);
    // Turns the sheet round when its first face's normal points against v.
    static void orientSheetToNormal(BODY* sheet, const vector& v);

    // --- feature slots -----------------------------------------------------------------
    Fw::Status compute(const TsFwComputeContext& context) override;
    Fw::Status getTraits(TsFwFeatureTraits& traits, int flag) const override;
    unsigned long customFilter() const override;
    void blank() override;
    void unblank() override;
    Fw::Status getConsumedSketch(TsFwFeatureTsMeDbRefArray& out) const override;
    void list() const override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

    // The outward normal of a planar part face the split body carries from a drawing's
    // restore to its first tool sheet (not filed).
    void setLegacyNormal(const vector& v) { mLegacyNormal = v; }
    const vector& legacyNormal() const { return mLegacyNormal; }

protected:
    // The replica's references are those of the source's replicas; 1000 when one has
    // none or all end up null.
    int replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver) override;
    // Whether the legacy-normal mark is on (the split body files it with its flags).
    virtual bool legacyNormalMark() const { return false; }
    virtual void clearLegacyNormalMark() {}
    // Sets the split body's side from the legacy normal's agreement with the face.
    virtual void setFlipFromLegacy(bool flip) { (void)flip; }
    // Drops the edge to a stored input and, for a face id, the id itself.
    Fw::Status dropInput(const TsDbObjectId& input, bool erase);
    // Puts a new split into the drawing and applies the traits (the part must be
    // materialized); a split the traits do not suit is erased again. The new id in made.
    static Fw::Status addWithTraits(TsFwSplitFeat* feature, const TsFwSplitFeatTraits& traits, TsDbObjectId& made);
    // A face id of the part's body for the face, in the drawing and an input of this
    // feature; 16 when none can be made.
    Fw::Status makeFaceId(FACE* face, TsDbObjectId& made);

private:
    Fw::Status makePlaneOrFaceSheet(BODY*& tool, BODY* body, const TsFwComputeContext& context);
    Fw::Status makeSplitLineSheet(BODY*& tool, BODY* body, const TsFwComputeContext& context, bool orientByLine);
    void copySplitFields(const TsFwSplitFeat& other);

    DbRef<TsFwFaceId> mFaceId;
    DbRef<TsFwDatumPlane> mPlane;
    DbRef<TsFwProfile2d> mProfile;
    vector mLegacyNormal{0, 0, 0};
};

using DbRef__TsFwSplitFeat = DbRef<TsFwSplitFeat>;
