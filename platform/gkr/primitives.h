#pragma once
// Solids and placements built from the kernel's own operations, in the convention
// of feature code that makes tool bodies: primitives centred on the origin about
// the z axis, and the transform that lays the xy plane onto a plane at a point.
#include <gkr/api.h>
#include <gkr/transf.h>
#pragma GCC visibility push(default)

class plane;

// A circular cylinder of the height about z, from z = -height/2 to height/2: base
// radius r1 along x and r2 along y (an elliptical base, r1 != r2, is not offered:
// GKR_NOT_SUPPORTED). Its faces are the wall (a cone surface of half-angle 0) and
// two planes. A height or radius that is not finite or not above resabs:
// GKR_BAD_ARGUMENT, no body.
outcome make_cylinder(double height, double r1, double r2, BODY*& body);
// A frustum of the height about z, base (radii r1, r2) at z = -height/2, top radius
// top at z = height/2; a cone to a point when top is 0 (then two faces, the cone
// and its base plane). Arguments as for make_cylinder; a negative top is refused.
outcome make_frustum(double height, double r1, double r2, double top, BODY*& body);

// The rigid transform that takes the origin to `origin` and the z axis onto the
// plane's normal (x onto a direction across it, fixed by the normal alone). The
// plane's root point is not used: the xy plane goes to the plane through `origin`.
transf xy_to_plane(const plane& pl, const position& origin);

#pragma GCC visibility pop
