#pragma once
// Naming the faces of a tool body swept from a sketch profile. The profile's
// coedges and vertices carry PROF_TAGs (one number per segment); the
// trimmed-volume labelling calls these operations to carry the numbers over to
// the tool body and give its faces SURFACE_ID tags: 0x10000 | segment for a
// face swept from a segment, names passed on from neighbours for the rest.
// Tags made here take the feature as leaf and the parent chain of the
// composite features being computed.
#include "feature/TsFwFeature.h"

#include <gkr/api.h>

#include <cstdint>
#include <vector>

namespace FwDepId {

// Volume kinds of the profile-driven features.
enum VolumeType { kVolumeUnknown = 0, kVolumeSweep = 1, kVolumeExtrude = 2, kVolumeRevolve = 3, kVolumeRib = 4 };
// The volume kind of a feature's computation, installed by the volume features.
using VolumeTypeFcn = int (*)(const TsDbObjectId& feature);
void setVolumeTypeQuery(VolumeTypeFcn query);

// Copies the profile's tags onto the tool-body coedges (and their vertices)
// that lie where the profile's coedges lie; see the module README for what
// happens when only some match.
void nameLateralFacesFromProfile(BODY* toolBody, BODY* profile, const DbRef__TsFwFeature& feature,
                                 ENTITY_LIST& coedges, ENTITY_LIST& vertices);
// Slices the tool body in the profile plane and names the faces the slice
// meets where it matches a profile coedge; revolutions also name planar,
// spherical and toroidal faces from the profile's lines and circles.
void nameToolBodyFaces(BODY* toolBody, BODY* profile, const DbRef__TsFwFeature& feature, const position& planeRoot,
                       const unit_vector& planeNormal, ENTITY_LIST& faces);
// Tags the cap's coedges (in loop order) from the profile's, when the cap has
// more: the pieces of one segment get the segment's number | piece << 12.
void copyProfileTagsToEdges(const std::vector<COEDGE*>& cap, const std::vector<COEDGE*>& profile);
// When the cap has fewer coedges: each straight cap coedge gets the tags of the
// profile's straight coedges lying on it. Answers the number of cap coedges.
int tagCapEdgesFromProfile(const std::vector<COEDGE*>& cap, const std::vector<COEDGE*>& profile);
void findCollinearTaggedCoedges(COEDGE* coedge, const std::vector<COEDGE*>& profile, std::vector<COEDGE*>& out);
// The tag of the first profile coedge with the coedge's end points and mid point.
void matchProfileEdgesByMidPoint(COEDGE* coedge, BODY* profile, std::vector<std::uint16_t>& out);
// The face of an extra side face at the coedge's end, and the corner vertex.
bool findSideFaceAcrossCoedge(FACE*& face, COEDGE* coedge, VERTEX*& vertex);
// Passes names on from the named faces to their unnamed neighbours, one face
// from each named face per pass; nameCaps lets the caps be named too.
void propagateSurfaceIdsToUnnamedFaces(const DbRef__TsFwFeature& feature, BODY* toolBody, FACE* startCap,
                                       FACE* endCap, ENTITY_LIST& namedFaces, int nameCaps);
bool loopHasPointOnEdge(LOOP* loop, const position& p);
bool facesShareEdge(FACE* a, FACE* b);
// Removes the PROF_TAGs of every coedge and edge of a body.
void stripProfileTags(BODY* body);
// Gives the face's surface a SURFACE_ID of the feature.
void nameFace(FACE* face, const DbRef__TsFwFeature& feature, long surfaceId);

} // namespace FwDepId
