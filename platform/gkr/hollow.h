#pragma once
#pragma GCC visibility push(default)
// Shelling a solid body: every face moves in, out or both ways by a thickness, the open
// faces are removed (the wall ends in a rim where each lay) and chosen faces get a
// thickness of their own.
#include <gkr/outcome.h>
#include <gkr/position.h>

class BODY;
class ENTITY;
class FACE;

// Called for every wall the operation makes from a face of the body (the face it was
// offset from, the new face), after the body holds the result and before the operation
// returns. The face the wall came from is still a face of the body, or the face that its
// entity now stands for.
typedef void (*hollow_face_copy_fn)(ENTITY* original, ENTITY* made);
void AcisSetNewHollowFaceAttribCopyCallbacks(hollow_face_copy_fn fn);
void AcisResetNewHollowFaceAttribCopyCallbacks();

// Shells `body` in place.
// - inner <= 0 and outer >= 0, not both 0: inner alone makes the wall inside the body's
//   faces, outer alone outside them; both make a wall across the faces, inner inwards and
//   outer outwards, with the rim of each open face in that face's plane.
// - inner_faces / inner_values (inside shells only) and outer_faces / outer_values
//   (outside shells only): faces with their own offset (negative inwards, positive
//   outwards); a shell across the faces takes none.
// - low and high (a box the caller expects the result in) and version are not used.
// Every face given must be a face of the body. The body changes only on success: faces
// kept, split or merged keep their entities and attributes as booleans do; walls made
// from faces are new faces told through the callback above. Fails with GKR_BAD_ARGUMENT
// (bad numbers, foreign faces), GKR_NOT_SUPPORTED (specific offsets on a shell across the
// faces), GKR_GEOMETRY_FAILED (the engine gave no result, or the cavity vanished),
// GKR_INVALID_RESULT, GKR_INTERRUPT (user break through the progress poll).
outcome api_hollow_body_specific(BODY* body, int open_count, FACE* const* open_faces, double inner, double outer,
                                 int inner_count, FACE* const* inner_faces, const double* inner_values,
                                 int outer_count, FACE* const* outer_faces, const double* outer_values,
                                 const position& low, const position& high, const void* version = nullptr);
#pragma GCC visibility pop
