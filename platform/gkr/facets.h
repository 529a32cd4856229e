#pragma once
// Faceting: a body as flat triangles per face and its edges as polylines, in model space,
// for drawing.
#include <vector>

#include <gkr/outcome.h>
#include <gkr/position.h>
#include <gkr/vector.h>
#pragma GCC visibility push(default)

class BODY;

struct facet_triangle {
    position p[3];
    unit_vector normal; // outward normal of the face at the triangle's centre
};

struct body_facets {
    std::vector<facet_triangle> triangles;
    std::vector<std::vector<position>> edges; // one polyline per edge
};

// Facets of a body in model space. rel_tol is the chordal tolerance relative to the
// diagonal of the body's box (finite, in (0, 1]). The body itself is not changed.
// A body with no faces gives no triangles; a null body or a bad tolerance fails.
outcome api_facet_body(BODY* body, double rel_tol, body_facets& out);
#pragma GCC visibility pop
