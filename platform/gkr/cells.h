#pragma once
// Cellular bodies: the selective boolean splits a blank and a tool against each
// other into cells, keeps the split pieces in the blank, and later keeps only
// the cells the caller chooses. A cell is a lump of the cellular body: a solid
// (a 3D cell) or a shell of faces that bounds no solid (a sheet cell). A face
// two cells share is one face of the body, one-sided faces bound one cell only.
#include <gkr/graph.h>
#include <gkr/outcome.h>
#include <gkr/topology.h>
#pragma GCC visibility push(default)

class LUMP;

bool is_cell3d(const ENTITY* e);
bool is_cell2d(const ENTITY* e);
// The faces of a cell (of a sheet cell, its face chain).
outcome api_cell_faces(ENTITY* cell, ENTITY_LIST& faces);
// The cells on the two sides of a face of a cellular body: out_of is the cell its
// surface normal points out of, into the cell it points into (either null when
// that side has none). A face that bounds no solid answers two nulls.
outcome api_face_cells(FACE* face, ENTITY*& out_of, ENTITY*& into);

// Stage 1: splits blank and tool against each other (the engine's general fuse,
// not regularised). The blank becomes the cellular body holding every piece; the
// tool is consumed. Tags of both ride onto their pieces as booleans carry them.
// The graph has a vertex per cell with kind bit 0 when the cell lies inside the
// tool and bit 1 when inside the blank, and an edge between cells sharing a face.
// A tool that misses the blank still succeeds: the graph then has no edge.
outcome api_selective_boolean_stage1(BODY* blank, BODY* tool, generic_graph*& graph);
// Stage 2: the body keeps the given cells (lumps of it) and becomes their
// regularised union (the faces between kept cells go, coplanar neighbours
// merge); the other cells are lost. No cell, or one not of this body: a bad
// argument and nothing changes.
outcome api_selective_boolean_stage2(BODY* body, ENTITY_LIST& cells);
// A graph of the given cells (kind bits 0) with an edge between each two that
// share a face. A null or non-cell entity: a wrong type.
outcome api_create_graph_from_cells(ENTITY_LIST& cells, generic_graph*& graph);
// The cells of the graph whose centre lies on the side of the plane its normal
// points to (orders, kinds and edges kept). Model space.
outcome api_subset_graph_with_plane(generic_graph* graph, const position& root, const unit_vector& normal,
                                    generic_graph*& subset);
// Where two faces meet: a new wire body of the intersection curves in model space,
// chained into wires. Faces that do not meet: GKR_EMPTY_RESULT, no body.
outcome api_fafa_int(FACE* face1, FACE* face2, BODY*& wire_body);
#pragma GCC visibility pop
