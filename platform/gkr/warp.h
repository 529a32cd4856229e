#pragma once
// The bend of a body along a straight line (a warp of the kernel's own, built from the
// engine's splitter, revolution, transform and boolean), its face annotations, and the
// edge-against-body relation the bend's callers use to find what a line touches.
#include <gkr/annotation.h>
#include <gkr/outcome.h>
#include <gkr/position.h>
#include <gkr/topology.h>
#include <gkr/vector.h>

#include <vector>
#pragma GCC visibility push(default)

// The faces one body face became in a bend: member 0 the faces of the bent zone (a FACE,
// or an EE_LIST of them), member 1 the faces beyond the zone that came from the same
// face and were moved with the bent side (null when none). Attached to the first zone
// face; found with api_find_annotations(list, WARP_ANNO_FACE_TYPE) until
// api_clear_annotations.
class WARP_ANNO_FACE : public ANNOTATION {
public:
    WARP_ANNO_FACE(ENTITY* zone_faces, ENTITY* moved_faces);
    int identity(int level = 0) const override;
    const char* type_name() const override { return "warp_anno_face"; }
    ENTITY* make_copy() const override { return new WARP_ANNO_FACE(*this); }
    static const gkr_type_info& warp_face_type_info();

protected:
    const gkr_type_info& type_info() const override { return warp_face_type_info(); }
};

// Bends a solid body in place (model space arguments). The plane through root with
// normal `direction` is the neutral surface and keeps its length; the bend axis lies at
// root + radius x direction, parallel to `axis` (which must be square to `direction`).
// The material on side W = axis x direction, from the plane through root normal to W
// on, is bent: the zone 0 <= s <= width (s measured along W) is wrapped round the axis,
// a point at height h along `direction` going to radius radius - h, and what lies
// beyond is moved rigidly (back along W by the width, then turned by `angle` about the
// axis). width < 0 means radius x angle; a positive width must equal it. With centre 1
// both sides are bent by half the angle, each over half the width. Only the pieces of
// the body on a bent side that hold (inside or on their boundary) one of the n points
// are bent; the others stay.
// The zone must be a prism along W: its faces other than the two cut planes are planes
// parallel to W (GKR_NOT_SUPPORTED otherwise, and when the body ends inside the zone).
// Refused with GKR_BAD_ARGUMENT: a number that is not finite, radius <= 0, an angle
// outside (0, 2 pi], axis not square to direction, no points. Refused with
// GKR_GEOMETRY_FAILED, the body unchanged: material at a height of radius or more (it
// would pass through the axis), a result that runs into itself (its volume falls short
// of the pieces'), or no piece to bend. Faces keep their entities where the engine's
// history carries them; a face split by the zone keeps its entity in its largest piece.
// Each face with a bent piece gets a WARP_ANNO_FACE.
outcome api_bend_entity(BODY* body, const position& root, const unit_vector& axis, const unit_vector& direction,
                        double radius, double angle, double width, int centre, int n, const position points[]);

// A straight edge from a to b in a wire body of its own (edge->body()).
outcome api_mk_ed_line(const position& a, const position& b, EDGE*& edge);

// How an edge lies against a body: code 0 when it meets the body, with the points where
// it crosses or touches the body's faces, ordered from the edge's start; code 1 when it
// misses the body (no points).
struct edge_entity_rel {
    int code = 1;
    std::vector<position> crossings;
};
outcome api_edent_rel(EDGE* edge, BODY* body, edge_entity_rel& rel);
#pragma GCC visibility pop
