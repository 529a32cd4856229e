#pragma once
// Lateral faces of a skin under end laws: sections with curved edges (or straight
// ones given a law only), fitted with end derivatives.
#include <gkr/skin.h>

#include <BRepBuilderAPI_Sewing.hxx>
#include <TopoDS_Wire.hxx>

#include <vector>

// Adds to sew one lateral face per edge place of the wires: the k-th edges of all
// sections made compatible curves, cubic along the skin with the tangents of the
// straight case, the laws' derivatives at the ends (at a corner the mitre of both
// edges' laws, so the faces meet). A closed one-edge wire after the first is begun
// again at its point nearest the previous wire's start unless as_given, and cut like
// the nearest wire of more edges; other wires of differing edge counts are cut as the
// plain skin cuts them. The caps go on the wires as they come back. 0,
// GKR_NOT_SUPPORTED (edge counts differ and as_given) or GKR_SWEEP_FAILED.
int gkr_skin_law_faces(const skin_sections& sections, std::vector<TopoDS_Wire>& wires, BRepBuilderAPI_Sewing& sew);
