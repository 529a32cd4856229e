#pragma once
// The link between features and the topology of a part body, read from the face
// tags: which features own a face, which ids a face carries, which faces and
// edges a feature, an id or a parent chain made, which features contain picked
// edges or faces, which edges meet at a vertex and which body owns an entity.
// Missing bodies, faces and features are skipped: an empty result is the answer.
#include "feature/TsFwFeatureId.h"
#include "feature/TsFwFeatureIdTsMeValArray.h"

class BODY;
class ENTITY;
class ENTITY_LIST;
class SURFACE;
class TsDbExtents;
class VERTEX;

// The owners of the surface's face tags, then the features that modified it.
void getOwnerFeatures(const SURFACE* surface, TsFwFeatureTsMeDbRefSet& features);
// Distinct ids of the entity's face tags (surface id -1, no vertex names), then
// leaf-only ids of the features other than shells that modified it.
void collectEntityFeatureIds(const ENTITY* entity, TsFwFeatureIdTsMeValArray& ids);
// Adds the features of the set that own one of the edges or faces of the list.
void selectFeaturesContainingEdgeorFace(const ENTITY_LIST& entities, const TsFwFeatureTsMeDbRefSet& features,
                                        TsFwFeatureTsMeDbRefSet& out);
int getFeatureEdges(const DbRef__TsFwFeature& feature, ENTITY_LIST& edges);
int getFeatureEdges(const TsFwFeatureId& id, ENTITY_LIST& edges);
int getFeatureEdges(const TsFwParentFeatureIdList& list, ENTITY_LIST& edges);
int getFeatureFaces(const TsFwFeatureId& id, ENTITY_LIST& faces);
int getFeatureFaces(const TsFwParentFeatureIdList& list, ENTITY_LIST& faces);
// Faces whose surface carries the id (whatever its face number) or its owner modified.
int getFacesOfFeatureId(const TsFwFeatureId& id, ENTITY_LIST& faces);
// The candidate edges that belong to the feature; the count of `out`.
int filterFeatureEdges(const DbRef__TsFwFeature& feature, const ENTITY_LIST& candidates, ENTITY_LIST& out);
// The candidate edges that belong to the parent chain; the count of `out`.
int filterChainEdges(const TsFwParentFeatureIdList& list, const ENTITY_LIST& candidates, ENTITY_LIST& out);
// Edges of the vertex's body that start or end at it, in the body's order.
void getEdgesAtVertex(VERTEX* vertex, ENTITY_LIST& edges);
// The topmost owner reached from the entity (a body when the chain is whole).
ENTITY* find_owning_entity(ENTITY* entity);

// The features of the types in the mask whose suppression equals `suppressed`
// (not versioned, not sketches) of the part and its tool parts in the working
// drawing, tool parts first (of every part of the drawing in dependency order
// for a null part); the parts searched go to `parts`. Features at or before a
// part's first volume feature are left out with a message.
void getFeaturesByType(unsigned long typeMask, const DbRef__TsFwPart& part, int suppressed,
                       TsMeDGrNodeTsMeDbRefArray& out, DbRefTsMeValSet<TsFwPart>& parts);

namespace FwFeatureListUtil {
// Faces of the body whose surface is in the list.
void addFacesOnSurfaces(const BODY* body, const ENTITY_LIST& surfaces, ENTITY_LIST& faces);
// Faces the feature made or modified.
int relatedFaces(const DbRef__TsFwFeature& feature, ENTITY_LIST& faces);
// The feature's geometric extents; false when it reports none.
bool featureExtents(const DbRef__TsFwFeature& feature, TsDbExtents& extents);
} // namespace FwFeatureListUtil
