#pragma once
// Finding geometry again from feature ids: the order of two features in their
// part, the faces of a body that carry an id, the candidate faces that narrow a
// search while an edge is resolved, and the limited matching of fillet faces
// while an older model is upgraded.
#include "feature/TsFwFeatureId.h"

#include <functional>
#include <unordered_map>
#include <vector>

class ATTRIB_STAG;
class BODY;
class CURVE;
class EDGE;
class ENTITY;
class ENTITY_LIST;
class FACE;
class SURFACE;

// 1 when a and b are different features of the same part and a stands first in
// the part's feature list; 0 otherwise.
int isEarlierInOwner(const DbRef__TsFwFeature& a, const DbRef__TsFwFeature& b);
// Adds the surface of every face of the body that has a tag equal to the id.
void getFacesWithFeatureId(const BODY* body, const TsFwFeatureId& id, ENTITY_LIST& surfaces);
// Debug listing of the surface's type and its first tag's leaf name and surface id.
void printFaceFeatureIds(const SURFACE* surface);

namespace FwFeatureIdMatch {
// Calls f with the surface of every face of the body, in the kernel's order.
void forFaceSurfaces(const BODY* body, const std::function<void(SURFACE*)>& f);
// Adds the surface of every face of the body that has a tag equal to the id, in face
// order, and answers the first such tag (null for none). Asked through a lookup made
// once per body and kept while the kernel changes nothing.
ATTRIB_STAG* surfacesNamed(const BODY* body, const TsFwFeatureId& id, ENTITY_LIST& surfaces);
// Adds the body's faces on the surface, in face order, through the same lookup.
void facesOnSurface(const BODY* body, const SURFACE* surface, ENTITY_LIST& faces);
// The place of each edge of the face in the kernel's list of the face's edges.
const std::unordered_map<const ENTITY*, int>& edgeOrderOnFace(FACE* face);
// The body's edges on the curve, in the body's order, through the same lookup.
const std::vector<EDGE*>& edgesOnCurve(const BODY* body, const CURVE* curve);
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
