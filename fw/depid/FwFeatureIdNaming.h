#pragma once
// What the topology ids share beyond the feature id's own operations: their
// status codes, the body behind a body id, and whether an id refers to a
// feature.
#include "depid/TsFwBodyId.h"
#include "feature/TsFwFeatureId.h"

class ENTITY_LIST;
class SURFACE;

namespace FwDepId {

// Status codes of the topology ids beyond the common ones.
constexpr Fw::Status eNotFound = Fw::eGenericError;                           // 5000
constexpr Fw::Status eNotPlanar = static_cast<Fw::Status>(5008);                 // a plane was wanted
constexpr Fw::Status eSeveralCandidates = Fw::eNonDeterministic;              // 5016, one is still given
constexpr Fw::Status eLoopSubsetMatch = static_cast<Fw::Status>(5017);        // full run, lengths differ
constexpr Fw::Status eLoopRunOfThree = static_cast<Fw::Status>(5018);
constexpr Fw::Status eLoopRunOfTwo = static_cast<Fw::Status>(5019);
constexpr Fw::Status eAmbiguousMatch = static_cast<Fw::Status>(5020);         // one is still given

// (array instance, array feature) pairs of recorded array-parent links.
using InstancePairs = FwInstanceFeatureSet;

// The body of a body id (null when the id is null or has none).
const BODY* bodyOf(const DbRef__TsFwBodyId& bodyId);
// The id's surfaces in the body id's body (5000 without a body), as the feature
// id finds them.
Fw::Status findSurfaces(const TsFwFeatureId& id, const DbRef__TsFwBodyId& bodyId, ENTITY_LIST& surfaces);
Fw::Status findSurface(const TsFwFeatureId& id, const DbRef__TsFwBodyId& bodyId, SURFACE*& surface);
// True when the feature is among the id's graph connections or array pairs.
bool refersTo(const TsFwFeatureId& id, const DbRef__TsFwFeature& feature);

} // namespace FwDepId
