#pragma once
// A group of features made together as one copy. It records its members (its
// successors through composite-feature edges, in the order added), the
// parameters that drive them, a type and an owner text given by its creator
// and an optional colour for the whole group. It changes no geometry of its
// own; it is highlighted, coloured, edited, copied, filed and purged as one
// unit. Code outside the module makes groups; nothing here creates one.
#include "feature/TsFwFeature.h"

#include <functional>

class TsDbDatabase;
class TsFwParam;
class TsMeDatabaseContext;

class TsFwCompositeFeat : public TsFwFeature {
    FW_DECLARE_DATABASE_MEMBERS(TsFwCompositeFeat);

    static constexpr int kNoColor = -1;
    // Graph-node flag that keeps a group from being purged.
    static constexpr std::uint32_t kKeepFlag = 0x200;
    // What a registered edit function does with a group: true when it edited it.
    using EditFunction = std::function<bool(TsFwCompositeFeat*)>;

    TsFwCompositeFeat();
    // A user-created group of the part, installed in its feature list once added.
    explicit TsFwCompositeFeat(const DbRef__TsFwPart& part);
    ~TsFwCompositeFeat() override;

    // --- members and texts ------------------------------------------------------------
    // Connects the feature as a successor of the group through a new composite-
    // feature edge and appends it; 5000 when the edge cannot be made or connected.
    Fw::Status addFeature(const DbRef__TsFwFeature& feature);
    const TsFwFeatureTsMeDbRefArray& getFeatures() const { return mFeatures; }
    void setDrivingParameters(const DbRefTsMeValArray<TsFwParam>& params);
    void getDrivingParameters(DbRefTsMeValArray<TsFwParam>& out) const;
    void setFeatureType(const char* text);
    const char* getFeatureType() const { return mFeatureType.c_str(); }
    void setOwnerInfo(const char* text);
    const char* getOwnerInfo() const { return mOwnerInfo.c_str(); }

    // --- database insertion (as for construction features) -------------------------------
    using TsFwFeature::addToDatabase;
    // Adds the group to the current drawing and its manager's graph; when
    // persistent, the part then mends its ordering edges. The group, or null.
    TsFwCompositeFeat* addToDatabase(int persistent);
    TsFwCompositeFeat* addToDatabase(TsMeDatabaseContext& context);

    // The document's composite edit function (one per drawing; empty: none).
    static void setCompFeatEditFcn(const TsDbDatabase* db, EditFunction fn);

    // --- colour ---------------------------------------------------------------------------
    bool isColorable() const override { return true; }
    int getFeatureColor() const override { return mColor; }
    bool hasFeatureColor() const override { return mColor != kNoColor; }
    // Stores the colour (not applied here); -1 first takes the old one off the body.
    void setFeatureColor(int color) override;
    void applyFeatureColor() override;
    void removeFeatureColor() override;
    int checkFeatureColors() const override;

    // --- feature and node slots ------------------------------------------------------------
    TsMeDBString userName() const override;
    const char* uiName() const override;
    unsigned long customFilter() const override;
    Fw::Status edit(TsFwFeatureId& id) override;
    // Not offered: 5024.
    Fw::Status edit(TsFwPartInstance& instance, FACE* face, const TsGePoint3d& point,
                    const TsGeMatrix3d& xform) override;
    void highlight(TsFwPartInstance& instance) override;
    void unhighlight(TsFwPartInstance& instance) override;
    // False while kKeepFlag is set; else true once no member is left.
    int isPurgable() const override;
    void scanRefs(DbRefTsMeValSet<TsDbObject>& set) const;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    // Reads the record as a drawing of that modeller version files it.
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version);
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    // The replica's members and parameters are the replicas of the source's.
    int replicateFrom(const TsFwFeature& source, DGrNodeResolveDb* resolver) override;

private:
    void highlightGeometry(TsFwPartInstance& instance, int on);

    TsFwFeatureTsMeDbRefArray mFeatures;
    DbRefTsMeValArray<TsFwParam> mParams;
    std::string mFeatureType;
    std::string mOwnerInfo;
    std::int16_t mColor = kNoColor;
};
