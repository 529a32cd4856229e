#pragma once
// How far the profile of a to-plane, from-to or through extrusion is swept: far enough
// to reach past the termination plane or through the part, not so far that drafted
// walls close on themselves. The depth is found from the geometry where it can be and
// confirmed by trial sweeps of copies, which never touch the part.
//
// Draft angles are the kernel's (radians, positive tapers inward): the walls of a tool
// meet for a positive angle and spread for a negative one.
#include "feature/TsFwFeature.h"

#include <gkr/geometry.h>

#include <functional>

class BODY;
class FACE;
class TsFwPart;
class sweep_options;

namespace FwToolBodyDepth {

// Depth along the direction from the sheet's back face (the face against the
// direction) to the plane: for a plane across the direction the plain distance from
// the face's first vertex; else the farthest a drafted corner of the face's box, and
// for an outward draft a drafted vertex, must go to meet it. A plane behind the face
// is measured the other way. 5026 when a drafted corner runs along the plane, 5000
// without a face normal, 5001 when a kernel step fails (outcome recorded).
Fw::Status nullToolBodyDepthToPlane(BODY* sheet, const plane& termination, FACE* backFace, const vector& dir,
                                    double draft, double& depth);
// The two corners of the face's box (face and plane in the frame whose z axis is the
// direction) whose drafted walls reach the plane last; depth is only raised. 5026
// when a corner's direction runs along the plane.
Fw::Status draftedCornerDepth(FACE* face, const unit_vector& dir, double draft, const position& root,
                              const unit_vector& normal, double& depth);
// Each vertex of the face followed along the line where its two drafted walls meet
// (seen across the plane's level line) to the plane; depth is only raised.
Fw::Status draftedVertexDepth(FACE* face, const unit_vector& dir, double draft, const position& root,
                              const unit_vector& normal, double& depth);
// Covers the wire and sweeps it by dir x depth; on success `body` is the swept solid
// (the same body). 5001 when the cover or the sweep fails (the body as it was).
Fw::Status sweepProfileByDepth(BODY*& body, const sweep_options& options, const unit_vector& dir, double depth);
// Four times the diagonal of the part's blank box joined with the body's box.
double blankBoxThroughDepth(const DbRef<TsFwPart>& part, BODY* body);
// The farthest corner of the part's blank box from the plane through the body's first
// vertex across the direction; the through depth of the boxes for a body without one.
double blankBoxDistanceFromProfile(BODY* body, const DbRef<TsFwPart>& part, const unit_vector& dir);
// Four times the diagonal of the part's blank box joined with the face's box.
double boxDiagonalDepth(const DbRef<TsFwPart>& part, FACE* startFace);
// The depth that takes the drafted wire through the part: the part's farthest box
// corner from the profile either way, for walls that taper inward no farther than
// where they meet, plus 0.0001, confirmed by deepestSweep. 5001 when no trial sweeps
// or the depth is nothing (depth 0).
Fw::Status searchThroughToolBodyDepth(const DbRef<TsFwPart>& part, BODY* wire, const sweep_options& options,
                                      const unit_vector& dir, double& depth);
// The search of drawings before release 5 (olderSearch): walls that taper inward start
// where they meet, other drafts at the through depth of the boxes.
Fw::Status searchToolBodyDepthPre50(const DbRef<TsFwPart>& part, BODY* profile, const sweep_options& options,
                                    const unit_vector& dir, double& depth);

// Whether the profile sweeps by a depth (a trial on a copy).
using Trial = std::function<bool(double depth)>;
// The depth when it sweeps; else the deepest of ten bisections between 0 and it that
// does. 5001 with depth 0 when none does.
Fw::Status deepestSweep(const Trial& sweeps, double& depth);
// The older search from the start depth: when the start fails, halved (ten times at
// most) until a trial sweeps; when it sweeps and the walls meet, doubled (ten times at
// most) until one fails; then bisected between the two to resabs, the sweeping end
// the answer. A start that sweeps is the answer when the walls do not meet, and when
// ten doublings all sweep (the kernel closed the walls where they meet). 5001 with
// depth 0 when no halving sweeps.
Fw::Status olderSearch(const Trial& sweeps, double start, bool wallsMeet, double& depth);

} // namespace FwToolBodyDepth
