#pragma once
// The faces next to an edge.
#include <gkr/entity_list.h>
#include <gkr/outcome.h>
#include <gkr/topology.h>
#pragma GCC visibility push(default)

// The faces of the edge's body that the edge bounds, each once, in the body's
// order: two for an edge inside a solid, one for a sheet's open edge or a seam,
// more where faces meet along it; a wire's edge has none. A null edge or one
// outside a body is a null argument.
outcome api_edge_faces(EDGE* edge, ENTITY_LIST& faces);
#pragma GCC visibility pop
