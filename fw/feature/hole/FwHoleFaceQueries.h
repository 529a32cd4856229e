#pragma once
// Queries on the conical faces of holes and threads (the kernel's cylinders are
// cones of half-angle 0): where along a reference cone's axis a face lies, its
// circular end edges, and the distance between them.
#include <gkr/interval.h>
#include <gkr/position.h>

class EDGE;
class FACE;
class surface;

namespace FwHole {

// The range of axial values the face's edges span in the frame of the reference
// cone (origin at its base centre, x along its axis); empty when the reference is
// not a cone, [0, -1] when the edges cannot be listed.
interval conicalFaceAxialRange(const FACE* face, const surface* reference);
// The point at axial value x on the reference cone's axis; the origin without a cone.
position coneAxisPointAt(double x, const surface* reference);
// The end edges of a conical face along its axis (circles or intersection curves;
// an elliptic end is dropped): 2 with both, 1 with one (in low), 0 with none.
int getCylinderEnds(const FACE* face, const EDGE*& low, const EDGE*& high);
// True when the face has a surface and two circular ends.
bool isValidConicalFace(const FACE* face);
// True when the face's normal points away from its cone's axis (a shaft's wall, not
// a bore's). The kernel's cone normals may point either way, so the face's sense
// alone does not tell.
bool isOutwardConicalFace(const FACE* face);
// Distance between the two ends; -1.0 when the face has not two or the kernel fails.
double getCylinderLength(const FACE* face);

} // namespace FwHole
