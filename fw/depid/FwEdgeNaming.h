#pragma once
// What the edge records share: narrowing the surface searches to a few faces,
// the face-name lists of the two faces at an edge, and the common edges of
// two names.
#include "depid/FwFeatureIdNaming.h"
#include "depid/SurfaceIdResolverList.h"

#include <vector>

class CURVE;
class EDGE;
class ENTITY;

namespace FwDepId {

// Faces and their neighbours narrow the feature-id surface searches until
// clearCandidateFaces; every caller clears within the same call.
void restrictCandidateFaces(const ENTITY_LIST& faces);
void clearCandidateFaces();

// The ids of a surface's tags in part order, except one equal to `except`.
void appendTagIds(const SURFACE* surface, SurfaceIdResolverList& list, const TsFwFeatureId* except);
// The lists of two surfaces: the earliest feature naming both first, then the rest.
void buildFaceIdLists(const SURFACE* a, const SURFACE* b, SurfaceIdResolverList& la, SurfaceIdResolverList& lb);
// Whether the two surfaces carry tags of one feature.
bool haveCommonTagFeature(const SURFACE* a, const SURFACE* b);

// The common edges of the faces on a's surfaces and those on b's, their
// curves (each once, in edge order) and the surfaces of each name; 5000 when
// there is no body, a name finds no surface or the faces share no edge.
Fw::Status findEdgesBetweenFeatureIds(const DbRef__TsFwBodyId& bodyId, const TsFwFeatureId& a, const TsFwFeatureId& b,
                                      std::vector<EDGE*>& edges, std::vector<CURVE*>& curves,
                                      ENTITY_LIST* surfacesA = nullptr, ENTITY_LIST* surfacesB = nullptr);

// The feature of the entity's OWNER_TAG; null when it has none.
DbRef__TsFwFeature getOwnerTagFeature(const ENTITY* entity);

// The graph inputs of an edge named by two lists and made by owner R.
void connectResolverListPair(const DbRef__TsFwFeature& owner, const SurfaceIdResolverList& a,
                             const SurfaceIdResolverList& b, TsFwFeatureTsMeDbRefSet& features, InstancePairs* pairs);

} // namespace FwDepId
