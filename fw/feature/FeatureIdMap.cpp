/*
 * Matches faces of an old and a new body through the ids tagged on their surfaces. The new body's
 * ids fill the map, then the old body's ids are looked up in it and the features they name are
 * paired in the id mapping. Lookups and the printed list rely on that build having run.
 */
#include "feature/FeatureIdMap.h"

#include "depid/StagCursor.h"

#include <gkr/api.h>
#include <gkr/geometry.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsrn/TsUtil.h>

#include <set>

namespace {
// Calls f(surface, id of its first tag) for every tagged face of the body.
template <class F>
void forTaggedFaces(const BODY* body, F f)
{
    if (!body)
        return;
    ENTITY_LIST faces;
    get_all_faces(const_cast<BODY*>(body), faces);
    for (int i = 0; i < faces.count(); ++i) {
        auto* face = static_cast<FACE*>(faces[i]);
        SURFACE* surface = face ? face->geometry() : nullptr;
        if (!surface)
            continue;
        StagCursor c(surface);
        if (!c.attribIteratorAtEnd())
            f(surface, c.featureId());
    }
}
} // namespace

bool FeatureIdMap::lookup(const TsFwFeatureId& id, TsFwFeatureId& out) const
{
    auto it = mMap.find(id);
    if (it == mMap.end() || it->second == kAmbiguous)
        return false;
    // Hands back the stored key, not the argument: the two compare equal but can name different
    // objects.
    out = it->first;
    return true;
}

void FeatureIdMap::build(const BODY* oldBody, const BODY* newBody, TsDbIdMapping& mapping)
{
    mMap.clear();
    forTaggedFaces(newBody, [&](SURFACE* surface, const TsFwFeatureId& id) {
        auto [it, inserted] = mMap.emplace(id, surface->equation().type());
        // A second new face with an equivalent id leaves no way to choose between them, so the id
        // is given up for both.
        if (!inserted)
            it->second = kAmbiguous;
    });
    std::set<TsDbObjectId> paired;
    forTaggedFaces(oldBody, [&](SURFACE* surface, const TsFwFeatureId& id) {
        auto it = mMap.find(id);
        if (it == mMap.end() || it->second == kAmbiguous)
            return;
        if (it->second != surface->equation().type())
            it->second = kAmbiguous; // this face is still paired
        const std::vector<TsDbObjectId> olds = id.getFeatureObjIds();
        const std::vector<TsDbObjectId> news = it->first.getFeatureObjIds();
        // Features are paired by position, which needs lists of equal length.
        if (olds.empty() || olds.size() != news.size())
            return;
        for (std::size_t i = 0; i < olds.size(); ++i)
            if (paired.insert(olds[i]).second)
                mapping.assign(TsDbIdPair(olds[i], news[i], false, false, false));
    });
}

void FeatureIdMap::printMatches(const BODY* oldBody) const
{
    forTaggedFaces(oldBody, [&](SURFACE*, const TsFwFeatureId& id) {
        TsFwFeatureId matched;
        if (lookup(id, matched)) {
            tsutPrintf("\n Matched. Old Feature Id:");
            id.print(nullptr);
            tsutPrintf("\n\n New Feature Id:");
            matched.print(nullptr);
            tsutPrintf("\n\n");
        } else {
            tsutPrintf("\n cannot be matched\n\n");
        }
    });
}

void buildFeatureIdMap(const BODY* oldBody, const BODY* newBody, TsDbIdMapping& mapping, FeatureIdMap& map)
{
    map.build(oldBody, newBody, mapping);
}
