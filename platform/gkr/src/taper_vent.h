#pragma once
// The taper of faces that meet untapered faces of their own surface: each such meeting
// edge gets a vent face that closes the gap between the tilted face and its neighbour.
#include <gkr/outcome.h>
#include <gkr/topology.h>

#include <gp_Dir.hxx>
#include <gp_Pln.hxx>

#include <TopoDS_Shape.hxx>

#include <vector>

// Whether a face to taper meets a face left untapered on the same surface across an edge
// off its neutral plane (planes[i] for faces[i]).
bool gkr_taper_needs_vent(const TopoDS_Shape& root, int n, FACE* faces[], const std::vector<gp_Pln>& planes);

// Tapers faces[i] about planes[i] along pull (body coordinates) and vents them; calls the
// vent-face hook once per vent face. GKR_NOT_SUPPORTED when a face to vent is not planar
// or its edge to the untapered face is not straight.
outcome gkr_vented_taper(BODY* body, int n, FACE* faces[], const std::vector<gp_Pln>& planes, const gp_Dir& pull,
                         double angle);
