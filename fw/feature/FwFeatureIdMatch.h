#pragma once
// Finding geometry again from feature ids: the order of two features in their
// part, the faces of a body that carry an id, the candidate faces that narrow a
// search while an edge is resolved, and the limited matching of fillet faces
// while an older model is upgraded.
#include "feature/TsFwFeatureId.h"

class ATTRIB_STAG;
class BODY;
class ENTITY_LIST;
class SURFACE;

// 1 when a and b are different features of the same part and a stands first in
// the part's feature list; 0 otherwise.
int isEarlierInOwner(const DbRef__TsFwFeature& a, const DbRef__TsFwFeature& b);
// Adds the surface of every face of the body that has a tag equal to the id.
void getFacesWithFeatureId(const BODY* body, const TsFwFeatureId& id, ENTITY_LIST& surfaces);
// Debug listing of the surface's type and its first tag's leaf name and surface id.
void printFaceFeatureIds(const SURFACE* surface);

namespace FwFeatureIdMatch {
// Faces the edge resolvers allow while they resolve an edge; while it holds any,
// surface searches look at these faces only. Emptied by whoever filled it.
ENTITY_LIST& candidateFaces();

// The version of a fillet feature; installed by the fillet features. Without it a
// fillet counts as version 0, which is never matched in limited mode.
using FilletVersionFcn = int (*)(const TsDbObjectId& fillet);
void setFilletVersionQuery(FilletVersionFcn query);

// The parent chain a construction feature registered for the faces it names; false
// when it has none.
bool registeredParentList(const DbRef__TsFwFeature& feature, TsFwParentFeatureIdList& list);
// Adds the features that modified the first surface of the owner's part body
// carrying the id, up to the first modification tag without a feature.
void addModifyingFeatures(const TsFwFeatureId& id, const DbRef__TsFwFeature& owner,
                          TsFwFeatureTsMeDbRefSet& features);

// The surface id compared in limited mode: its low 10 bits as a signed number.
long reducedSurfaceId(long surfaceId);
// Whether the id is matched in limited mode: an upgrade compute runs and its leaf is
// a fillet of a version other than 0 (exactly the fillet class, or also a class
// derived from it).
bool limitedMode(const TsFwFeatureId& id, bool derivedClassesCount);
} // namespace FwFeatureIdMatch
