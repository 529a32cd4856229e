#pragma once
// The split faces: imprints where the tool sheet of its splitting object crosses the
// chosen faces of the part (none chosen: every face), so each face the sheet crosses
// from boundary to boundary becomes two or more faces; no material goes. The faces
// are held as face ids of its own, resolved at each compute. A crossing that would
// leave a slit instead of a split refuses the whole split (string 1639, 5000). It may
// compute in pattern and array instances when its faces are found there.
#include "feature/toolbody/TsFwSplitFeat.h"

#include <tsme/DbRef.h>

class TsFwSplitFaces : public TsFwSplitFeat {
    FW_DECLARE_DATABASE_MEMBERS(TsFwSplitFaces);

    TsFwSplitFaces();
    TsFwSplitFaces(const DbRef__TsFwPart& part, bool install);
    TsFwSplitFaces(const TsFwSplitFaces& other);
    ~TsFwSplitFaces() override;

    // A new split faces from the traits, in the drawing.
    static Fw::Status make(DbRef<TsFwSplitFaces>& out, const TsFwSplitFeatTraits& traits);
    // Faces chosen (or every face) and at most one splitting object.
    static bool isValidTraits(const TsFwSplitFeatTraits& traits);

    Fw::Status applyTraits(const TsFwSplitFeatTraits& traits) override;
    // Adds ids for newly chosen faces and erases those of faces no longer chosen; 0.
    Fw::Status setFacesToSplit(const TsFwSplitFeatTraits& traits);
    Fw::Status addFaceToSplit(FACE* face);
    Fw::Status removeFaceToSplit(FACE* face);
    // The index of the id whose face this is, or -1.
    int isFaceToSplit(FACE* face) const;
    // The faces the ids give in the current body, in order; 5000 when one is missing.
    Fw::Status getFacesToSplit(ENTITY_LIST& faces) const;
    bool isSplitAllFaces() const { return mFaces.isEmpty(); }
    int faceIdCount() const { return mFaces.length(); }
    const DbRefTsMeValArray<TsFwFaceId>& faceIds() const { return mFaces; }
    // Imprints the tool on every face of the part's body.
    Fw::Status applyAllFaces(BODY* tool);

    // --- pipeline stages ---------------------------------------------------------------
    bool canComputeInContext(const TsFwComputeContext& context, Fw::Status& status) const override;
    Fw::Status prelimToolTagAssign(BODY*) override { return Fw::eOk; }
    Fw::Status prelimPartTagAssign() override;
    Fw::Status applyToolBody(BODY*& tool) override;

    // --- feature slots -----------------------------------------------------------------
    Fw::Status getTraits(TsFwFeatureTraits& traits, int flag) const override;
    Fw::Status edit(TsFwFeatureId& id) override;
    void getValidTerminals(TsFwDepNodeTsMeDbRefArray* out) override;
    const char* uiName() const override;
    TsMeDBString userName() const override;
    unsigned long customFilter() const override;
    unsigned long maskBit() const override { return 0x2000; }
    void list() const override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    int replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver) override;

private:
    DbRefTsMeValArray<TsFwFaceId> mFaces;
};

using DbRef__TsFwSplitFaces = DbRef<TsFwSplitFaces>;
