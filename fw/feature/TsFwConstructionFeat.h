#pragma once
// Base of every feature that builds or changes the part's body. Always user
// created. Adds the colour the user may give the feature's faces and edges,
// keeps the feature-ordering chain whole when such a feature is erased, tags
// the curves of its faces with their owner and records the part-history state
// after each compute, and keeps the per-drawing stack of parent-feature id
// lists used while nested feature ids are built.
#include "feature/TsFwFeature.h"

class TsDbExtents;
class TsFwParentFeatureIdList;
class TsFwConstructionFeat;

using TsFwConstructionFeatTsMeDbRefArray = DbRefTsMeValArray<TsFwConstructionFeat>;

class TsFwConstructionFeat : public TsFwFeature {
    FW_DECLARE_MEMBERS(TsFwConstructionFeat);

    // -1: the feature has no colour of its own.
    static constexpr int kNoColor = -1;

    TsFwConstructionFeat();
    TsFwConstructionFeat(const DbRef__TsFwPart& part, bool install);
    ~TsFwConstructionFeat() override;

    int copyFields(TsFwFeature* from);

    // --- database insertion (what the creation of each kind calls) -----------------
    using TsFwFeature::addToDatabase;
    // Adds the feature to the current drawing and its manager's graph, installed
    // in its part; when persistent, the part then mends its feature-ordering and
    // combine-ordering edges. The feature itself, or null when it was not added.
    TsFwConstructionFeat* addToDatabase(int persistent);
    // The same through a context; the ordering edges are mended when the context
    // is persistent and, for a node context, asks for connections.
    TsFwConstructionFeat* addToDatabase(TsMeDatabaseContext& context);

    // --- colour ------------------------------------------------------------------
    bool isColorable() const override { return true; }
    int getFeatureColor() const override { return mColor; }
    bool hasFeatureColor() const override { return mColor != kNoColor; }
    // Stores the colour; -1 first takes the old colour off the body.
    void setFeatureColor(int color) override;
    // Paints the faces and own edges of the feature (or of its composite).
    void applyFeatureColor() override;
    void removeFeatureColor() override;
    // 1 when every face of the feature shows the feature colour.
    int checkFeatureColors() const override;

    // --- parent-feature id stack ---------------------------------------------------
    Fw::Status pushParentFeatures(TsFwParentFeatureIdList& list);
    Fw::Status popParentFeatures(TsFwParentFeatureIdList& list);
    bool hasParentFeatureIdList(TsFwParentFeatureIdList*& list) const;
    // The features that pattern this one.
    Fw::Status isPatterned(TsFwConstructionFeatTsMeDbRefArray& patterns) const;

    // Box of the feature's faces and edges; 1 (not offered) without either.
    Tsrn::ErrorStatus getGeomExtents(TsDbExtents& extents) const override;

    // Highlights the feature's edges and faces where the instance shows them.
    void highlight(TsFwPartInstance& instance) override;
    void unhighlight(TsFwPartInstance& instance) override;

    // --- node and object slots -------------------------------------------------------
    int isPurgable() const override { return 0; }
    bool notifying(int) const override { return true; }
    void postCompute() override;
    // After a drawing is read: drawings before 2.0.0.14 had no ordering edges.
    void postRestore();
    void postRestore(const TsFwVersion& version);
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version);
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    Tsrn::ErrorStatus subErase(bool erasing) override;
    // The replica keeps the source's colour.
    int replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver) override;
    void highlightGeometry(TsFwPartInstance& instance, int on);

private:
    std::int32_t mColor = kNoColor;
};

namespace FwFeature {
// Gives every curve of the owner's related faces that has no OWNER_TAG one naming the owner.
void tagFeatureCurvesWithOwner(const DbRef__TsFwFeature& owner);
// Forgets the parent-feature id lists of a drawing.
void clearParentFeatureIdLists(const TsDbDatabase* db);
} // namespace FwFeature
