#pragma once
// Changes to the vertices of a body.
#include <gkr/outcome.h>
#include <gkr/topology.h>
#pragma GCC visibility push(default)

// Moves a vertex to a position in its body's coordinates. Each straight edge at the
// vertex becomes the line through its new ends; any other edge keeps its curve and the
// vertex's tolerance grows to reach it. A straight edge that would shrink to no length
// is a bad argument; nothing changes then.
outcome api_move_vertex(VERTEX* vertex, const position& p);
#pragma GCC visibility pop
