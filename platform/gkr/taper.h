#pragma once
// Face tapers: faces of a solid tilted by an angle about a neutral plane, and the hooks
// the taper calls while it runs.
#include <gkr/entity_list.h>
#include <gkr/outcome.h>
#include <gkr/position.h>
#include <gkr/topology.h>
#include <gkr/vector.h>
#pragma GCC visibility push(default)

// Vent-face hook: called once per vent face made between a tapered face and an untapered
// face on the same surface, with the edge it was vented from and the new face; 1 = taken.
typedef int (*gkr_vent_face_hook)(EDGE* edge, FACE* vent_face);
// Completion hook: called with the body when the taper is complete, before the operation
// returns; an answer of 0 fails the operation and rolls it back.
typedef int (*gkr_tweak_completion_hook)(BODY* body);

void AcisSetVentFaceFromEdgeHandler(gkr_vent_face_hook hook);
void AcisResetVentFaceFromEdgeHandler();
void AcisSetOnCompletionOfTweak(gkr_tweak_completion_hook hook);
void AcisResetOnCompletionOfTweak();
// The hooks set now (null when none): a caller must leave none set after it is done.
gkr_vent_face_hook gkr_vent_face_hook_set();
gkr_tweak_completion_hook gkr_tweak_completion_hook_set();

// Tapers n faces of one solid body by angle (radians, |angle| below pi/2) about the plane
// through point normal to the pull direction (model space): each face turns about its
// line of meeting with that plane. Faces, edges and vertices keep their entities (and
// attributes); the tapered faces get their new surfaces. The box (low, high) is not
// used: pass (0,0,0) twice. Refused: a null or repeated face, faces of different bodies,
// a number that is not finite, an angle of 90 degrees or more (GKR_BAD_ARGUMENT); a face
// the engine cannot tilt (parallel to the plane, a free-form face) or a result that is
// not a valid solid (GKR_GEOMETRY_FAILED); a face meeting an untapered face of the same
// surface, where a vent face would be needed (GKR_NOT_SUPPORTED: vent faces are not made
// yet). A failed taper leaves the body unchanged.
outcome api_taper_faces(int n, FACE* faces[], const position& point, const unit_vector& pull, double angle,
                        const position& low, const position& high);
// The same with, per face, the plane through its taper edges (edges[i] for faces[i]) as
// its neutral plane; one straight taper edge gives the plane through it across the pull
// direction. Taper edges of a face that do not lie in one plane: GKR_NOT_SUPPORTED; a face
// without taper edges, or an edge not of the body: GKR_BAD_ARGUMENT. version is not used.
outcome api_edge_taper_faces(int n, FACE* faces[], const ENTITY_LIST edges[], const unit_vector& pull,
                             double angle, const position& low, const position& high, int version);
// Tapers faces along their silhouette as seen down the pull direction. Not offered in
// this build: it answers GKR_NOT_SUPPORTED after checking its arguments.
outcome api_shadow_taper_faces(int n, FACE* faces[], const unit_vector& pull, double angle, const position& low,
                               const position& high);
#pragma GCC visibility pop
