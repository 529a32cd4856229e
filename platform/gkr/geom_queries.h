#pragma once
// Small geometric queries: where a line meets a plane, where a coedge leaves its end,
// which way a planar face looks.
#include <gkr/topology.h>
#pragma GCC visibility push(default)

// Where the line root + t dir meets the plane: t in units of dir, and the point. False
// (t 0, the point the root) for a line parallel to the plane within resnor, a zero
// direction or a number that is not finite.
logical intersect_line_plane(const position& root, const vector& dir, const position& plane_root,
                             const unit_vector& plane_normal, double& param, position& point);
// Unit direction at the end of a coedge along its own sense (the way it leaves its end),
// in body coordinates as coedge_start_dir.
unit_vector coedge_end_dir(COEDGE* c);
// The normal of a planar face along its sense, in model space; false (normal untouched)
// for a face that is not planar, or none.
logical planar_face_normal(FACE* f, unit_vector& normal);
#pragma GCC visibility pop
