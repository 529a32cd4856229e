#pragma once
// The shadow taper behind api_shadow_taper_faces, after its arguments are checked.
#include <gkr/outcome.h>
#include <gkr/topology.h>
#include <gkr/vector.h>

// Faces of one body, pull in body coordinates, angle in radians (not 0, below pi/2).
outcome gkr_shadow_taper(BODY* body, int n, FACE* faces[], const unit_vector& pull, double angle);
