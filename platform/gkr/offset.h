#pragma once
// Offsets of planar wires.
#include <gkr/outcome.h>
#include <gkr/topology.h>
#include <gkr/vector.h>
#pragma GCC visibility push(default)
// The offset of a planar wire of straight lines and circular arcs (open or closed, in
// the plane whose normal is given) by a constant distance: each coedge moves to the
// side tangent x normal, an arc's radius grows or shrinks accordingly, and the gaps
// or overlaps at the corners are closed by extending or trimming the neighbouring
// offsets to where they meet (gap type 2, the only one offered). The offset has one
// coedge per coedge of the wire, in the same order and direction: coedge i of the
// offset comes from coedge i of the wire, vertex i from vertex i. A distance below
// resabs, an arc whose radius would vanish, neighbours whose offsets do not meet, or a
// segment that turns round at the distance fail and make nothing; the wire is not
// changed. The result is in model space with no transform.
outcome api_offset_planar_wire(BODY* wire, double distance, const unit_vector& wire_normal, int gap_type,
                               BODY*& offset);
#pragma GCC visibility pop
