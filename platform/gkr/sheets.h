#pragma once
// Sheets from faces and wires, face and body clean-up, copies and moves of single
// entities, and edge-edge crossings.
#include <vector>

#include <gkr/geometry.h>
#include <gkr/outcome.h>
#include <gkr/topology.h>
#include <gkr/transf.h>
#pragma GCC visibility push(default)

// A new sheet body holding copies of the faces, in model space (faces of one body keep
// the edges they share). The faces are not changed.
outcome api_sheet_from_ff(int n, FACE* faces[], BODY*& sheet);
// Sweeps a wire body along a vector into a new sheet body in model space (the wire body
// stays): each face is swept from one edge of the wire, and the coedge of that face along
// its edge takes the wire coedge's attributes as a copy (`copy_owner`). A vector of no
// length is a bad argument; a body with faces, or without wires, is the wrong type.
outcome api_rsw_wire_vec(BODY* wire_body, const vector& v, BODY*& sheet);
// Covers a closed planar wire with a face: the wire's body (which must hold that wire
// alone) becomes a one-face sheet. Given a surface, it must be the plane the wire lies
// in and the face takes its normal; without one it faces as api_cover_wires makes it.
outcome api_cover_wire(WIRE* wire, const surface* on, FACE*& face);
// Turns a face of a sheet round (its normal the other way); faces of solids are refused.
outcome api_reverse_face(FACE* face);
// Merges neighbouring faces of the body that lie on one surface of the given type
// (plane_type, cone_type, sphere_type, torus_type), and the edges that then run on.
outcome api_merge_faces(BODY* body, int surface_type);
// Merges every pair of neighbouring faces on one surface and edges on one curve.
outcome api_clean_body(BODY* body);
// A copy standing on its own: a body (its copy), a face (the face of a new one-face
// sheet), a wire or an edge (of a new wire body), a point. Other kinds are refused.
outcome api_copy_entity(ENTITY* from, ENTITY*& copy);
// Moves a body, or a face, wire or edge that is all its body holds (its body moves).
outcome api_transform_entity(ENTITY* e, const transf& t);
// Points where two edges meet (model space), none for edges that overlap along a stretch.
outcome api_inter_ed_ed(EDGE* a, EDGE* b, std::vector<position>& points);
// A planar disc facing along the normal, standing alone (the face of a new one-face
// sheet, as api_copy_entity answers a face); the options are not read.
outcome api_make_planar_disk(const position& centre, const unit_vector& normal, double radius, FACE*& face,
                             const void* options = nullptr);
// A planar parallelogram standing alone: corners origin, right, right + (left - origin),
// left; it faces along (right - origin) x (left - origin). Coincident or collinear
// points are a bad argument.
outcome api_make_plface(const position& origin, const position& left, const position& right, FACE*& face);
// One sheet body of faces that each stand alone (made as above or copied): the body of
// the first takes the others, whose bodies are consumed; the faces keep their identity
// and attributes. A face of another body, or a body to add to, is not offered.
outcome api_mk_by_faces(BODY* to, int n, FACE* faces[], BODY*& body);
#pragma GCC visibility pop
