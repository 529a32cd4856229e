#pragma once
// Wires along chains of edges that run from a given end.
#include <gkr/outcome.h>
#include <gkr/position.h>
#pragma GCC visibility push(default)

class BODY;
class EDGE;

// As api_make_ewire (copies of the edges, chained in the given order, keeping their
// attributes), the wire running from the first edge's end nearer start.
outcome api_make_ewire_from(int n, EDGE* edges[], const position& start, BODY*& wire_body);

#pragma GCC visibility pop
