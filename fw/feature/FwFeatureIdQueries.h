#pragma once
// Questions answered from the face tags of a part body: which surfaces a parent
// chain, a feature or an id named or modified, which features modified a
// surface, which array instance a face belongs to, and how two chains stand in
// their part. Only nullSidFeatReferences changes the body.
#include "feature/TsFwFeatureId.h"
#include "feature/TsFwFeatureIdTsMeValArray.h"

class BODY;
class ENTITY_LIST;
class FACE;
class SURFACE;
class APOINT;
class TsFwPartInstance;
class VERTEX;
class TsRxClass;

// The kernel body of the feature's part; null when there is none.
BODY* featurePartBody(const DbRef__TsFwFeature& feature);
// The body an id's faces lie in: its owner's part's, else (an owner that is no
// feature, such as the edge id a chamfer is named under) its leaf's part's.
BODY* featureIdPartBody(const TsFwFeatureId& id);

// Surfaces with a tag whose parent chain starts with the list (the list's owner
// names the part); the list's count.
int getSurfacesOfParentList(const TsFwParentFeatureIdList& list, ENTITY_LIST& surfaces);
// The faces on those surfaces; 0 when none or the part has no body.
int getFacesOfParentList(const TsFwParentFeatureIdList& list, ENTITY_LIST& faces);
// Surfaces the feature made (its tags' owner) or modified.
int getRelatedSurfacesOfFeature(const DbRef__TsFwFeature& feature, ENTITY_LIST& surfaces);
// Surfaces named by the id's chain whatever their face number, or modified by its owner.
int getRelatedSurfacesOfId(const TsFwFeatureId& id, ENTITY_LIST& surfaces);
// Surfaces whose modification tags name the feature (shells and patterned drafts left out).
int addSurfacesModifiedByFeature(const DbRef__TsFwFeature& feature, ENTITY_LIST& surfaces);
// Whether the surface belongs to an instance of a pattern that patterns the feature.
bool isPatternedDraftSurface(const DbRef__TsFwFeature& feature, const SURFACE* surface);
void addSurfaceModifierFeatures(const SURFACE* surface, TsFwFeatureTsMeDbRefSet& features);
// Leaf-only ids of the features other than shells that modified the surface.
void addSurfaceModifierIds(const SURFACE* surface, TsFwFeatureIdTsMeValArray& ids);
// Drops the ids whose owner is a face draft, a split or of a class that cannot be told.
void removeDraftAndSplitIds(TsFwFeatureIdTsMeValArray& ids);
// 1 when chain a stands before the chain of id b in their part.
int isParentChainEarlier(const TsFwParentFeatureIdList& a, const TsFwFeatureId& b);
// The feature inside the array and the instance a face belongs to; 0 when none.
int getArrayInstance(const DbRef__TsFwFeature& array, const FACE* face, DbRef__TsFwFeature& feature, long& instance);
// Whether a parent link before the first null one has a feature of exactly the class.
bool isParentFeatureType(TsFwFeatureId id, const TsRxClass* cls);
// Clears the leaf reference of every face tag of the body.
void nullSidFeatReferences(BODY* body);
// Vertices at the start of the free edges of the faces on the surface; the count.
int getFreeVerticesOnSurface(const BODY* body, const SURFACE* surface, ENTITY_LIST& vertices);
// Edges made by one instance of a feature array or pattern; the count.
int highlightFeatureInstanceEdges(const DbRef__TsFwFeature& feature, long instance, ENTITY_LIST& edges);

// The user-created features that depend on the feature (not the feature itself).
void getSuccessorUserCreatedFeatures(const DbRef__TsFwFeature& feature, TsFwFeatureTsMeDbRefSet& out);
// The nearest user-created features the node depends on, looking through
// features the user did not create and through other nodes.
void getImmediatePredecessorUserCreatedFeatures(const DbRef<TsMeDGrNode>& node, TsFwFeatureTsMeDbRefSet& out);
// Highlights (highlight non-zero) or unhighlights the edges and faces the feature
// made where the instance shows them, or where the tool part of one of the
// part's combines shows them; `parents` (empty at the outer call) is the chain
// walked so far and is as it was afterwards. 0 when the instance has no part.
int highlightFeatureGeometry(const DbRef__TsFwFeature& feature, const TsFwPartInstance& instance,
                             TsFwParentFeatureIdList& parents, int highlight);

// Records a vertex at the start of a free edge (a sheet's boundary) by the id of
// the edge's face: 1 when it is the first free vertex on the face's surface (or
// the only one), 5 when the second; 0 for any other vertex (id untouched).
int recordFreeEdgeVertex(VERTEX* vertex, TsFwFeatureId& id);
// The vertex such a record names in the body: of the free vertices on the first
// surface the id names, the first (kind 1) or the second (kind 5). 0; 5020 when
// only one is left for kind 5 (it is given); 5016 when more than two are there;
// 5000 when the surface or its free vertices are gone (outputs unchanged).
Fw::Status resolveFreeEdgeVertex(const TsFwFeatureId& id, int kind, const BODY* body, APOINT*& point,
                                 VERTEX*& vertex);

namespace FwFeatureIdQueries {
// Whether a pattern feature patterns the feature; installed by the patterns.
using IncludesFeatureFcn = bool (*)(const TsDbObjectId& pattern, const TsDbObjectId& feature);
void setIncludesFeatureQuery(IncludesFeatureFcn query);
// The surfaces of the body in the kernel's order, each once.
void bodySurfaces(const BODY* body, ENTITY_LIST& surfaces);
} // namespace FwFeatureIdQueries
