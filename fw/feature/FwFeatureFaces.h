#pragma once
// Which faces, edges and curves of a part's body a feature owns, read from the
// SURFACE_ID tags on the surfaces and the OWNER_TAG on the curves.
#include "feature/TsFwFeature.h"

#include <gkr/entity_list.h>

#include <functional>
#include <set>

class ENTITY;
class SURFACE;
class TsFwPartInstance;
class TsMeDatabaseContext;

namespace FwFeature {
// Faces of the part body whose surface carries a tag naming the feature (as leaf
// or parent), in the body's face order; returns the list's count.
int getFeatureAllRelatedFaces(const DbRef__TsFwFeature& feature, ENTITY_LIST& list);
// Of those, the faces whose surface has the feature among its owner features.
int getFeatureFaces(const DbRef__TsFwFeature& feature, ENTITY_LIST& list);
// False when the entity's curve carries an OWNER_TAG naming another feature.
bool isOwnedByFeature(ENTITY* entity, const DbRef__TsFwFeature& feature);
// Calls fn on each face of the feature, then on each of its edges that no other
// feature owns: what the feature's colour paints.
void forEachOwnEdgeAndFace(const DbRef__TsFwFeature& feature, const std::function<void(ENTITY*)>& fn);
// (Un)highlights what the feature made where the instance (or a combine's tool
// part in it) shows it; failing that, its edges and faces on its own part when
// that part lies in model space.
void highlightFeature(const DbRef__TsFwFeature& feature, TsFwPartInstance& instance, int on);
// Adds the leaf feature of every SURFACE_ID tag of the surface.
void getLeafFeatures(const SURFACE* surface, std::set<TsDbObjectId>& features);
// The leaf feature of the surface's last SURFACE_ID tag (the feature that made the
// face last); null without one.
TsDbObjectId lastLeafFeature(const SURFACE* surface);
// Keeps only the profiles of the array (in order); returns how many were removed.
int filterOutWorkPoints(TsFwFeatureTsMeDbRefArray& features);
// Appends the 3D paths no feature consumes, the part's last feature first. A
// null part means the active part; without one every node of the drawing's
// dependency manager is scanned, last node first. Always 0.
Fw::Status getUnconsumedPath3dFeats(const DbRef__TsFwPart& part, TsFwFeatureTsMeDbRefArray& out);
// After a feature of the part went into the database: orders it in the part's
// chain (without a context, or with one that connects nodes and persists).
void fixupPartOrderingAfterAdd(const TsDbObjectId& part, TsMeDatabaseContext* context);
// Colours every edge and face the feature owns (the part open for write); the host
// refusing a colour leaves that entity as it was.
void paintOwnEdgesAndFaces(const DbRef__TsFwFeature& feature, const TsDbObjectId& part, int colorIndex);
void unpaintOwnEdgesAndFaces(const DbRef__TsFwFeature& feature, const TsDbObjectId& part);
// 1 when every face of the feature shows the colour index, all in one colour; else 0.
int facesShowColor(const DbRef__TsFwFeature& feature, int colorIndex);
} // namespace FwFeature
