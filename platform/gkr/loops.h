#pragma once
// Queries on the loops of faces.
#include <gkr/outcome.h>
#include <gkr/topology.h>
#pragma GCC visibility push(default)

// Whether the loop is the outer boundary of its face (a face's other loops
// bound holes in it). A loop outside a face is a null argument.
outcome api_loop_external(LOOP* loop, logical* external);
#pragma GCC visibility pop

// The place of the boundary of the face that the point (model coordinates)
// lies on within resabs: one of the face's vertices (tried first), else a
// coedge of one of its loops; null when the point is on neither. A face
// without a body is a null argument.
#pragma GCC visibility push(default)
outcome sg_point_on_boundary(const position& p, FACE* face, ENTITY*& on);
#pragma GCC visibility pop
