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
// Shadow tapers: each face keeps the part of it that faces the pull direction P, down to
// its outline seen along P (the parting curve); the part in its shadow is replaced by
// draft faces that leave the parting curve at the angle, widening away from the pull,
// and run down to the faces around it (contract in the README). The angle (radians)
// lies in 0 < |angle| < pi/2; the box (low, high) is not used: pass (0,0,0) twice.
// Refused before the body changes, the face and reason kept for
// gkr_last_shadow_refusal: a planar face, a face without outline along P or with
// nothing in shadow, a face whose lit part falls into pieces (GKR_NOT_SUPPORTED); a
// draft face that meets no face of the body before leaving its box (GKR_NOT_SUPPORTED).
// Null, repeated or foreign faces, numbers not finite, a zero pull or angle:
// GKR_BAD_ARGUMENT. An invalid result fails (GKR_GEOMETRY_FAILED); a user break
// answers GKR_INTERRUPT. The hooks below are called in this order: per source face
// the split hook for each piece split off it; then per source face, for each draft
// face the source-face hook and then the class-two hook with its lit face; then once
// the surface-creation hook with every draft face; then the completion hook. The
// class-three hook is never called. A hook answering 0 fails the taper and the body
// is rolled back. Every entity handed to a hook is in the body.
outcome api_shadow_taper_faces(int n, FACE* faces[], const unit_vector& pull, double angle, const position& low,
                               const position& high);

typedef int (*gkr_shadow_face_hook)(FACE* source_face, FACE* draft_face);
typedef int (*gkr_shadow_class_hook)(ENTITY* entity, FACE* face);
typedef int (*gkr_shadow_surface_hook)(int count, FACE* draft_faces[]);
typedef int (*gkr_shadow_split_hook)(FACE* face, FACE* split_off);

void AcisSetShadowFaceOnOriginalFace(gkr_shadow_face_hook hook);
void AcisResetShadowFaceOnOriginalFace();
void AcisSetClassTwoShadowData(gkr_shadow_class_hook hook);
void AcisResetClassTwoShadowData();
void AcisSetClassThreeShadowData(gkr_shadow_class_hook hook);
void AcisResetClassThreeShadowData();
void AcisSetShadowSurfaceCreation(gkr_shadow_surface_hook hook);
void AcisResetShadowSurfaceCreation();
void AcisSetFaceInShadowSplit(gkr_shadow_split_hook hook);
void AcisResetFaceInShadowSplit();
// How many of the five shadow hooks are set now: a caller must leave none set.
int gkr_shadow_hooks_set();

// Why the last shadow taper refused a face: its index in the call's array (-1 when
// none was refused) and the reason.
enum gkr_shadow_reason : int {
    GKR_SHADOW_OK = 0,
    GKR_SHADOW_PLANAR = 1,         // a plane has no outline
    GKR_SHADOW_NO_OUTLINE = 2,     // a surface along the pull (a cylinder, a cone)
    GKR_SHADOW_NOTHING_IN_SHADOW = 3,
    GKR_SHADOW_NOTHING_LIT = 4,
    GKR_SHADOW_LIT_IN_PIECES = 5,
    GKR_SHADOW_MEETS_NOTHING = 6,  // a draft face leaves the body's box
};
struct gkr_shadow_refusal {
    int face = -1;
    gkr_shadow_reason reason = GKR_SHADOW_OK;
};
gkr_shadow_refusal gkr_last_shadow_refusal();
#pragma GCC visibility pop
