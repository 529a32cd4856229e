#pragma once
// The bend: the part body bent along a straight bend line (an open profile of one
// line in a sketch of the part), on one side of the line or both, by two of angle,
// radius and width held as parameters of the part. Its compute finds the lumps
// beside the line, bends the body in place through the kernel and names the faces
// the bend made; a bend line touching no lump fails with 5144 and changes nothing.
#include "feature/localmod/TsFwLocalModFeat.h"
#include "feature/toolbody/FwBendInfo.h"

#include <gkr/position.h>
#include <gkr/vector.h>

#include <vector>

class BODY;
class TsFwBendTraits;

class TsFwBendFeat : public TsFwLocalModFeat {
    FW_DECLARE_DATABASE_MEMBERS(TsFwBendFeat);

    static constexpr Fw::Status kFailed = Fw::Status(5000);
    static constexpr Fw::Status kKernelFailed = Fw::Status(5001);
    static constexpr Fw::Status kNoLump = Fw::Status(5144);

    TsFwBendFeat() = default;
    TsFwBendFeat(const DbRef__TsFwPart& part, bool install) : TsFwLocalModFeat(part, install) {}
    TsFwBendFeat& operator=(const TsFwBendFeat& other);
    ~TsFwBendFeat() override = default;

    static Fw::Status make(const TsFwBendTraits& traits, DbRef<TsFwBendFeat>& out);
    Fw::Status applyTraits(const TsFwBendTraits& traits, bool creating);
    Fw::Status copyFields(TsFwBendFeat& other) const;
    const FwBendInfo& bendInfo() const { return mInfo; }

    // The start and end of the bend line's one straight edge (5000 otherwise).
    static Fw::Status bendLinePoints(const TsDbObjectId& bendLine, std::vector<position>& points);
    // The normal of the bend line's sketch plane.
    static Fw::Status sketchNormal(const TsDbObjectId& bendLine, unit_vector& normal);
    // The lumps of body beside the bend line on side w, as bodies of their own (the
    // caller deletes them): those holding a bend-line point, else those it crosses.
    static void sideLumps(BODY* body, const unit_vector& w, const std::vector<position>& points,
                          std::vector<BODY*>& lumps);
    // A point of each side lump (its first vertex), appended.
    static void bendRegionPoints(BODY* body, const unit_vector& w, const std::vector<position>& points,
                                 std::vector<position>& out);

    // --- feature slots -----------------------------------------------------------------
    Fw::Status compute(const TsFwComputeContext& context) override;
    Fw::Status getTraits(TsFwFeatureTraits& traits, int flag) const override;
    Fw::Status edit(TsFwFeatureId& id) override;
    void getValidTerminals(TsFwDepNodeTsMeDbRefArray* out) override;
    const char* uiName() const override;
    TsMeDBString userName() const override;
    unsigned long customFilter() const override;
    Tsrn::ErrorStatus setScaleFlag() override;
    void blank() override;
    void unblank() override;
    using TsFwLocalModFeat::unblank;
    void list() const override;
    Fw::Status getConsumedSketch(TsFwFeatureTsMeDbRefArray& out) const override;
    unsigned long maskBit() const override { return 0x400000; }
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    // After a drawing is read: repeated ordering edges to one predecessor become one.
    void postRestore() override;
    void removeDuplicateOrderEdges();

protected:
    int replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver) override;

private:
    // Names the faces of the bent zone (keep: their surface ids as they are) or the
    // faces moved beside them (the high half raised by 10000).
    void nameFaces(const std::vector<FACE*>& faces, const std::vector<FACE*>& neighbours, bool keep,
                   std::vector<const void*>& named);

    FwBendInfo mInfo;
};
