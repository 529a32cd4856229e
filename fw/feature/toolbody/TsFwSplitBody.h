#pragma once
// The split body: cuts the part with the tool sheet of its splitting object and removes
// the material on one side, so the part keeps the other. The sheet faces along the
// work plane's normal (a face's outward normal, a split line's sketch normal x line
// direction); with `flipNormal` 0 it is turned round first, so the side the sheet
// first faced is the side that goes. The kernel's split keeps each void with the piece
// that holds it, so no void shell is left outside the kept material. Computed only in a normal compute context: it is never patterned or arrayed.
// A part of several lumps must be crossed in every lump (5150).
#include "feature/toolbody/TsFwSplitFeat.h"

#include <vector>

class TsFwSplitBody : public TsFwSplitFeat {
    FW_DECLARE_DATABASE_MEMBERS(TsFwSplitBody);

    // Records of drawings before 4.0.0.14: the tool need not meet every lump.
    static constexpr unsigned kSkipLumpCheck = 0x400000;
    // Records of drawings before 5.0.0.14: the side still comes from the part.
    static constexpr unsigned kConvertLegacyNormal = 0x1000000;
    static constexpr Fw::Status kMissesLump = Fw::Status(5150);

    TsFwSplitBody();
    TsFwSplitBody(const DbRef__TsFwPart& part, bool install);
    TsFwSplitBody(const TsFwSplitBody& other);
    ~TsFwSplitBody() override;

    // A new split body from the traits (exactly one splitting object), in the drawing.
    static Fw::Status make(DbRef<TsFwSplitBody>& out, const TsFwSplitFeatTraits& traits);
    static bool isValidTraits(const TsFwSplitFeatTraits& traits);

    Fw::Status applyTraits(const TsFwSplitFeatTraits& traits) override;
    void setFlipNormal(bool flip);
    int flipNormal() const { return mFlipNormal; }
    bool orientToolByLine() const { return mOrientToolByLine; }

    // --- pipeline stages ---------------------------------------------------------------
    Fw::Status makeToolBody(BODY*& tool, const TsFwComputeContext& context, bool orientByLine) override;
    Fw::Status prelimToolTagAssign(BODY* tool) override;
    Fw::Status prelimPartTagAssign() override;
    Fw::Status applyToolBody(BODY*& tool) override;
    // True for a one-lump body, else when the sheet meets every lump.
    static bool checkToolCutsAllLumps(BODY* body, BODY* tool);
    // How many lumps of the body the sheet does not cross (-1: no body); the lump count.
    static int lumpsMissed(BODY* body, BODY* tool, int& lumpCount);

    // --- feature slots -----------------------------------------------------------------
    Fw::Status getTraits(TsFwFeatureTraits& traits, int flag) const override;
    const char* uiName() const override;
    TsMeDBString userName() const override;
    unsigned long customFilter() const override;
    unsigned long maskBit() const override { return 0x1000; }
    void list() const override;
    void postRestore() override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    int replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver) override;
    bool legacyNormalMark() const override { return isFlagBitOn(kConvertLegacyNormal); }
    void clearLegacyNormalMark() override { setFlagBitOff(kConvertLegacyNormal); }
    void setFlipFromLegacy(bool flip) override { mFlipNormal = flip ? 1 : 0; }

private:
    // Records before 5.0.0.14 split by a split line: the side comes from the cut faces
    // the split left on the part, compared with a new sheet; no match keeps the mark.
    void convertSplitLineSide(const std::vector<FACE*>& tagged);

    int mFlipNormal = 0;
    bool mOrientToolByLine = true;
};

using DbRef__TsFwSplitBody = DbRef<TsFwSplitBody>;
