#pragma once
// Pairs the faces of two bodies by their ids: each id of one body maps to the
// equivalent id of the other (equivalent under the id order, which compares
// surface ids and feature names, never object identities). The value is the
// surface type of the face carrying the id, or -1 when the id cannot be paired
// unambiguously.
#include "feature/TsFwFeatureId.h"

#include <cstdint>
#include <map>

class BODY;
class TsDbIdMapping;

class FeatureIdMap {
public:
    static constexpr std::int32_t kAmbiguous = -1;

    // False when no equivalent key exists or it cannot be paired; otherwise the
    // equivalent key (the other body's id).
    bool lookup(const TsFwFeatureId& id, TsFwFeatureId& out) const;
    // The value of the equivalent key, inserted with 0 when absent.
    std::int32_t& operator[](const TsFwFeatureId& id) { return mMap[id]; }
    int size() const { return static_cast<int>(mMap.size()); }

    // Builds the map from the new body's face ids, then pairs the old body's face
    // ids with them and records the paired features in the id mapping.
    void build(const BODY* oldBody, const BODY* newBody, TsDbIdMapping& mapping);
    // Lists, for every tagged face of the old body, its match or that it has none.
    void printMatches(const BODY* oldBody) const;

private:
    std::map<TsFwFeatureId, std::int32_t> mMap;
};

// A map of the two bodies' face ids; the paired features go into the id mapping.
void buildFeatureIdMap(const BODY* oldBody, const BODY* newBody, TsDbIdMapping& mapping, FeatureIdMap& map);
