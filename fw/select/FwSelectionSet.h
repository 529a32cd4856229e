#pragma once
// The modeller's selection sets on the command-input toolkit, and the
// conversion of a toolkit selection into a pick list for the pick functions.
#include "part/FwPartPick.h"
#include "select/FwSelection.h"

#include <gkr/entity_list.h>
#include <vmekcom/ComSelection.h>
#include <tsrn/TsRnCodes.h>

#include <cstdint>
#include <vector>

class ENTITY;

// Bits of a part type's positive filter beside the toolkit's: features nested
// in others are offered level by level (else only each face's owner), and
// each pattern instance is a selection of its own.
inline constexpr unsigned FW_NESTED_FEATS = 0x800000;
inline constexpr unsigned FW_PATTERN_INSTANCE = 0x1000000;

// The features one feature pick found, with the part instance each was
// found in, the id of the face it was found through and that face's marker.
struct FwSelPacket {
    std::vector<DbRef<TsFwFeature>> features;
    std::vector<TsFwFeatureId> featureIds;
    std::vector<TsFwPartInstance> instances;
    std::vector<int> markers;

    int length() const { return static_cast<int>(features.size()); }
    bool empty() const { return features.empty(); }
    void clear();
};

class FwSelectionSet : public ComSelectionSet {
public:
    // Statuses of a feature pick.
    static constexpr Fw::Status kNoFeature = static_cast<Fw::Status>(5026);
    static constexpr Fw::Status kDuplicate = static_cast<Fw::Status>(5041);
    static constexpr Fw::Status kFilteredOut = static_cast<Fw::Status>(5042);

    using ComSelectionSet::ComSelectionSet;
    ~FwSelectionSet() override;

    CI_Selection* newSelection(const EntityType* type) override;
    // Clears the pick caches and prepares the part filter for the prompt.
    int enterFieldCB() override;
    void prePromptInitialization();
    // A set asking for features of parts also takes face picks on them: the
    // part type's positive filter gains CI_FACE_SUBENT, and its positive and
    // negative bits are kept as the set's feature filter and excluded bits.
    void initPartSelCustomFilters();
    void clearDynamicSelData();
    void activateDynFeatSelection(int on) { activateDynamicSelection(on, 0.0); }

    void resetFilterStats() override;
    // The base's messages, then: holes of a refused termination, base
    // features, features not found (each singular for one or for a single
    // pick, else plural with the count).
    void getFilterMessages(std::vector<std::string>& messages, int single) override;
    virtual void failedFeatureFilterCB(const DbRef<TsFwFeature>& feature);

    static DbRef<TsFwFeature> getFeatureFromId(const TsFwFeatureId& id);
    // Whether the feature is of a kind the set asks for (FW_FEATURES: any).
    int passesFeatureFilter(const DbRef<TsFwFeature>& feature) const;
    CI_Bitfield featureFilterBits() const { return mFeatureFilter; }
    CI_Bitfield excludedBits() const { return mExcluded; }

    int numFeaturesNotFound() const { return mFeaturesNotFound; }
    void setNumFeaturesNotFound(int n) { mFeaturesNotFound = n; }
    int numInvalidBaseFeatSels() const { return mInvalidBase; }
    void setNumInvalidBaseFeatSels(int n) { mInvalidBase = n; }
    int numInvalidHoleTermTypeSels() const { return mInvalidHoleTerm; }
    void setNumInvalidHoleTermTypeSels(int n) { mInvalidHoleTerm = n; }
    int numExternalPartSels() const { return mExternalParts; }
    void setNumExternalPartSels(int n) { mExternalParts = n; }
    void setLastSSTdsName(const tds_name name)
    {
        mLastName[0] = name[0];
        mLastName[1] = name[1];
    }
    const std::intptr_t* lastSSTdsName() const { return mLastName; }

    // Counts of refused picks the selections report (the set's own; the
    // base's statistics count the others).
    using CI_SelectionSet::countNotOfType;
    void countFeatureNotFound() { ++mFeaturesNotFound; }
    void countInvalidBaseFeature() { ++mInvalidBase; }

    // Feature picks (features behind faces and edges): 0 with the packet,
    // kNoFeature, kDuplicate (the last feature offered is held already) or
    // kFilteredOut (all found were of kinds not asked for; feature names the
    // first).
    Fw::Status getFeaturesFromFacePick(const TsGePoint3d& point, int activeOnly, int notDynamic,
                                       DbRef<TsFwFeature>& feature, FwSelPacket& packet);
    // The faces the view ray through the point crosses, with their instances,
    // in the order of the hits (the active instance's only, or every one).
    void getPartFacesFromPkPt(const TsGePoint3d& point, std::vector<ENTITY*>& faces,
                              std::vector<TsFwPartInstance>& instances, int activeOnly);
    Fw::Status getFeaturesFromEdgePick(const std::vector<TsFwPartInstance>& instances, const std::vector<int>& markers,
                                       const TsGePoint3d& point, int activeOnly, int notDynamic,
                                       DbRef<TsFwFeature>& feature, FwSelPacket& packet);
    void getAcisEntsFromMarkers(const std::vector<int>& markers, const std::vector<TsFwPartInstance>& instances,
                                const TsGePoint3d& point, std::vector<ENTITY*>& faces, ENTITY_LIST& edges,
                                std::vector<TsFwPartInstance>& faceInstances);
    void getFacesFromEdge(const TsGePoint3d& point, int marker, const TsFwPartInstance& instance,
                          std::vector<ENTITY*>& faces, std::vector<TsFwPartInstance>& faceInstances);
    Fw::Status getFeaturesFromFaces(const ENTITY_LIST& edges, const std::vector<ENTITY*>& faces,
                                    const std::vector<TsFwPartInstance>& faceInstances, DbRef<TsFwFeature>& feature,
                                    FwSelPacket& packet);
    // The packet of the last feature pick (kept while its bodies stand).
    const FwSelPacket& cachedPacket() const { return mPacket; }

private:
    // The bodies the caches were built on: each instance's part with the body
    // it had and the kernel's model serial then. A cache whose key no longer
    // matches names faces of a body that changed or is gone.
    struct BodyKey {
        std::vector<std::pair<TsDbObjectId, const void*>> bodies;
        unsigned long serial = 0;
        bool operator==(const BodyKey& o) const { return bodies == o.bodies && serial == o.serial; }
    };
    static BodyKey keyOf(const std::vector<TsFwPartInstance>& instances);
    void dropStaleCaches(const BodyKey& key);

    int mFeaturesNotFound = 0;
    int mInvalidBase = 0;
    int mInvalidHoleTerm = 0;
    int mExternalParts = 0;
    std::intptr_t mLastName[2] = {0, 0};
    CI_Bitfield mFeatureFilter;
    CI_Bitfield mExcluded;
    FwSelPacket mPacket;
    std::vector<ENTITY*> mFaces;
    std::vector<int> mMarkers;
    BodyKey mCacheKey;
};

// A one-record pick list of the selection: the hit entity inside block
// references as the sub-entity (none when the hit is the picked entity), the
// path from the hit out through its containers, the marker and pick point.
void convCISel2TsFwPickList(const CI_Selection& selection, TsFwPickList& picks);
