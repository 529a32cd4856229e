#pragma once
// Sweeps that make the tools of section views: a chain of edges swept along a
// vector into a sheet, and a face of a sheet swept along its own normal into a
// solid. Kept apart from gkr/sweep.h (which every user of gkr/api.h reads) so that
// adding them rebuilt only their users.
#include <gkr/outcome.h>
#include <gkr/topology.h>
#include <gkr/vector.h>
#pragma GCC visibility push(default)

// The wire body holding `start` (a chain of edges) swept along path into an open
// sheet, one face per edge, in place; new_body is the changed body. A coedge of a
// face, a path of no length or not finite: refused, nothing changed.
outcome api_sw_chain_vec(COEDGE* start, const vector& path, BODY*& new_body);
// A planar face of a sheet swept along its own normal by `distance`, in place (the
// sheet becomes the solid; its face stays as the start cap facing back). Two-sided
// sweeps and a draft are not offered (GKR_NOT_SUPPORTED); a distance not above 0 or
// not finite is refused.
outcome api_sw_face_norm(FACE* face, logical both_sides, double distance, double draft, int gap_type);

#pragma GCC visibility pop
