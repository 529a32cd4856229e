#pragma once
// What the topology ids do with a feature id beyond comparing it: read it off
// a face, find the surfaces of a body that carry it, collect the features it
// refers to and depends on, and map it when features are copied or arrayed.
#include "depid/TsFwBodyId.h"
#include "feature/TsFwFeatureId.h"

#include <set>
#include <utility>

class DGrNodeResolveDb;
class ENTITY_LIST;
class FACE;
class SURFACE;

using TsFwFeatureTsMeDbRefSet = DbRefTsMeValSet<TsFwFeature>;

namespace FwDepId {

// Status codes of the topology ids beyond the common ones.
constexpr Fw::Status eNotFound = Fw::eGenericError;                           // 5000
constexpr Fw::Status eFoundFromSurfaces = static_cast<Fw::Status>(5015);      // found by geometry
constexpr Fw::Status eSeveralCandidates = static_cast<Fw::Status>(5016);      // one is still given
constexpr Fw::Status eLoopSubsetMatch = static_cast<Fw::Status>(5017);        // full run, lengths differ
constexpr Fw::Status eLoopRunOfThree = static_cast<Fw::Status>(5018);
constexpr Fw::Status eLoopRunOfTwo = static_cast<Fw::Status>(5019);
constexpr Fw::Status eAmbiguousMatch = static_cast<Fw::Status>(5020);         // one is still given

struct InstancePairLess {
    bool operator()(const std::pair<unsigned long, DbRef__TsFwFeature>& a,
                    const std::pair<unsigned long, DbRef__TsFwFeature>& b) const
    {
        return a.first != b.first ? a.first < b.first : a.second.id() < b.second.id();
    }
};
// (array instance, array feature) pairs of recorded array-parent links.
using InstancePairs = std::set<std::pair<unsigned long, DbRef__TsFwFeature>, InstancePairLess>;

// True only when both features are in the same part, differ, and a comes first.
bool isEarlierInOwner(const DbRef__TsFwFeature& a, const DbRef__TsFwFeature& b);
// The feature id of a face from the SURFACE_ID tags of its surface: the first
// tag's, replaced by each later tag whose owner comes earlier in the same part;
// an empty id when there is no tag.
TsFwFeatureId initFromFace(const FACE* face);
// The surfaces of the body that carry a tag equal to the id, in the body's
// surface order: 0 exactly one, 5016 several, 5000 none or no body.
Fw::Status getSurfaces(const TsFwFeatureId& id, const DbRef__TsFwBodyId& bodyId, ENTITY_LIST& surfaces);
Fw::Status findSurfaces(const TsFwFeatureId& id, const DbRef__TsFwBodyId& bodyId, ENTITY_LIST& surfaces);
// The first of them (null on 5000), with the same statuses.
Fw::Status findSurface(const TsFwFeatureId& id, const DbRef__TsFwBodyId& bodyId, SURFACE*& surface);
// The body of a body id (null when the id is null or has none).
BODY* bodyOf(const DbRef__TsFwBodyId& bodyId);

// The features whose compute made what the id names: its owner when that is
// live, else its graph connections; the array pairs when asked.
void collectReferencedFeatures(const TsFwFeatureId& id, TsFwFeatureTsMeDbRefSet& features, InstancePairs* pairs);
// The features a reference through the id is connected to directly: every
// containing feature and the leaf.
void getDependencyGraphConnections(const TsFwFeatureId& id, TsFwFeatureTsMeDbRefSet& features, InstancePairs* pairs);
// True when the id refers to the feature in its leaf, a parent link or an array pair.
bool refersTo(const TsFwFeatureId& id, const DbRef__TsFwFeature& feature);
// Drops the first parent link when its feature reference is null.
void dropNullHeadParent(TsFwFeatureId& id);
// When the id's owner feature is among the children, appends an array link
// (the array, instance -1) to the parent chain.
void insertArrayParentBeforeChildren(TsFwFeatureId& id, const DbRef__TsFwFeature& arrayFeature,
                                     const TsFwFeatureTsMeDbRefArray& children);
// The id becomes the source with every feature reference mapped to its copy;
// references the resolver does not map stay as they are.
Fw::Status replicateFeatureId(TsFwFeatureId& id, DGrNodeResolveDb* resolver, const TsFwFeatureId& source, int flag);

} // namespace FwDepId
