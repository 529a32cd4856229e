#pragma once
// Small readers over the cells of a selective boolean and the trim marks on
// their topology, shared by the cell selection and the intersection loops.
#include "depid/ATTRIB_TRIM_BREP.h"

#include <gkr/api.h>
#include <gkr/cells.h>
#include <gkr/graph.h>

#include <vector>

namespace FwVolume {

std::vector<ATTRIB_TRIM_BREP_TERM*> termTags(const ENTITY* e);
ATTRIB_TRIM_BREP_TERM* firstTermTag(const ENTITY* e);
std::vector<ATTRIB_TRIM_BREP_ENDS*> endsTags(const ENTITY* e);
bool hasEndsFlag(const ENTITY* e, int flag);
// The faces of a cell in the kernel's order.
std::vector<FACE*> cellFaces(ENTITY* cell);
// The cells on the face's two sides: out of and into its normal.
void faceCells(FACE* face, ENTITY*& outOf, ENTITY*& into);
bool isTwoSided(FACE* face);
// The two-sided faces between two cells (none when either is null).
std::vector<FACE*> facesBetweenCells(ENTITY* a, ENTITY* b);
// The faces of the cell, their edges and, with vertices, the edges' vertices.
void cellTopology(ENTITY* cell, bool withVertices, std::vector<ENTITY*>& out);
// The graph's vertices sorted by order (unordered ones last, in graph order).
std::vector<ENTITY*> byOrder(const generic_graph& g);
// A tool cell outside the part (kind bit 0 without bit 1).
inline bool isToolOnly(const generic_graph& g, const ENTITY* cell) { return g.kind_of(cell) == 1u; }

} // namespace FwVolume
