#pragma once
// Queries on the loops of faces.
#include <gkr/outcome.h>
#include <gkr/topology.h>
#pragma GCC visibility push(default)

// Whether the loop is the outer boundary of its face (a face's other loops
// bound holes in it). A loop outside a face is a null argument.
outcome api_loop_external(LOOP* loop, logical* external);
#pragma GCC visibility pop
