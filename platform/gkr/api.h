#pragma once
#include <vector>

#include <gkr/attrib.h>
#include <gkr/bulletin.h>
#include <gkr/topology.h>
#include <gkr/massprops.h>
#include <gkr/options.h>
#pragma GCC visibility push(default)

// ---- Construction
outcome api_make_cuboid(double x, double y, double z, BODY*& body);  // centred at the origin
// Frustum on the xy plane from z = 0 to z = height: base radii r1 (x) and r2 (y), top radius
// top (r1 along x); a cylinder when top == r1, a cone when top == 0.
outcome api_make_frustum(double height, double r1, double r2, double top, BODY*& body);
outcome api_make_sphere(double radius, BODY*& body);  // centred at the origin
outcome api_make_torus(double major_radius, double minor_radius, BODY*& body);  // about z

// Free edges live in a wire body of their own (edge->body()).
outcome api_curve_line(const position& a, const position& b, EDGE*& edge);
outcome api_curve_arc(const position& centre, double radius, double start_angle, double end_angle, EDGE*& edge);
outcome api_mk_ed_ellipse(const position& centre, const unit_vector& normal, const vector& major_axis,
                          double radius_ratio, double start_angle, double end_angle, EDGE*& edge);
outcome api_mk_ed_int_ctrlpts(int degree, logical rational, logical closed, logical periodic, int num_ctrlpts,
                              const position ctrlpts[], const double weights[], double point_tol, int num_knots,
                              const double knots[], double knot_tol, EDGE*& edge);
// A wire body through the points (closed when the last point equals the first).
outcome api_make_wire(BODY* unused, int n, const position pts[], BODY*& wire_body);
// A wire body from copies of the edges (chained in the given order).
outcome api_make_ewire(int n, EDGE* edges[], BODY*& wire_body);
// Turns a body of closed planar wires into a sheet: nested wires become holes and
// islands by even/odd depth. The edges keep their identity.
outcome api_cover_wires(BODY* body);

outcome api_copy_body(BODY* from, BODY*& copy);
// A new entity with the data of `from` and no attributes, for the kinds that stand
// alone (points); null for any other kind, which is not offered.
ENTITY* copy_entity_from_entity(const ENTITY* from);
// Composes the body transform; a result that scales, mirrors or shears is baked into the shape.
outcome api_apply_transf(ENTITY* body, const transf& t);
// Sets the body transform, the body staying put (null: bake it into the shape); only a
// rigid transform can place a body, any other is refused.
outcome api_change_body_trans(BODY* body, const transf* t);
// Exchanges what two bodies hold (lumps, wires and all below them, and their transforms);
// each body keeps its own attributes. Either null: GKR_NULL_ARGUMENT.
outcome api_swap_body_contents(BODY* a, BODY* b);
outcome api_del_entity(ENTITY* e);
inline outcome api_delent(ENTITY* e) { return api_del_entity(e); }

// ---- Booleans: the tool is consumed, the blank holds the result.
enum BOOL_TYPE { UNION = 0, INTERSECTION = 1, SUBTRACTION = 2, NONREG_UNION = 3 };
outcome api_boolean(BODY* tool, BODY* blank, BOOL_TYPE type);
outcome api_unite(BODY* tool, BODY* blank);
outcome api_subtract(BODY* tool, BODY* blank);
outcome api_intersect(BODY* tool, BODY* blank);
// Puts the lumps of several bodies into one body (the others are consumed).
outcome api_combine_body(BODY* from, BODY* to);

// ---- Sweeps. The profile is a sheet body (one planar face, holes allowed) or a body of
// closed planar wires; it is not changed. The naming record tells which profile edge made
// each lateral face and which faces are the caps.
struct sweep_naming {
    std::vector<std::pair<EDGE*, FACE*>> lateral;  // profile edge -> lateral face
    FACE* start_cap = nullptr;
    FACE* end_cap = nullptr;
};
outcome api_extrude_profile(BODY* profile, const vector& path, double draft_angle, BODY*& result, sweep_naming* naming = nullptr);
outcome api_revolve_profile(BODY* profile, const position& axis_root, const vector& axis_dir, double angle,
                            BODY*& result, sweep_naming* naming = nullptr);

// ---- Slicing: the crossing of a body with a sheet (typically an unbounded planar sheet
// through a profile plane, normal its normal) as a new wire body in the body's
// coordinates and placement. Each coedge of the wire carries an ATTRIB_INTCOED naming
// the face of the sliced body that made it. A sheet that misses the body answers
// GKR_EMPTY_RESULT and makes no wire; neither input is changed.
outcome api_slice(BODY* body, BODY* sheet, const unit_vector& normal, BODY*& wire_body);
// An unbounded planar sheet: one face on the plane through root with the normal, no loops.
outcome api_make_plane_sheet(const position& root, const unit_vector& normal, BODY*& sheet);

// ---- Queries
outcome api_get_lumps(ENTITY* e, ENTITY_LIST& list);
outcome api_get_shells(ENTITY* e, ENTITY_LIST& list);
// Whether a shell of a solid is its lump's outer boundary (true) or a void (false): the
// shell taken alone as a solid holds finite material.
outcome api_shell_external(SHELL* shell, bool& external);
outcome api_get_faces(ENTITY* e, ENTITY_LIST& list);
outcome api_get_loops(ENTITY* e, ENTITY_LIST& list);
outcome api_get_coedges(ENTITY* e, ENTITY_LIST& list);
outcome api_get_edges(ENTITY* e, ENTITY_LIST& list);
outcome api_get_vertices(ENTITY* e, ENTITY_LIST& list);
outcome api_get_wires(ENTITY* e, ENTITY_LIST& list);
void get_all_faces(ENTITY* e, ENTITY_LIST& list);
void get_all_edges(ENTITY* e, ENTITY_LIST& list);
void get_all_vertices(ENTITY* e, ENTITY_LIST& list);
void get_all_coedges(ENTITY* e, ENTITY_LIST& list);
// Convexity of the edge at a parameter of its curve: 1 convex, 2 concave, 3 smooth.
outcome api_edge_convexity_param(EDGE* e, double t, int& code);
// Edges meeting at a vertex, in the body's order.
outcome api_q_edges_around_vertex(VERTEX* v, ENTITY_LIST& edges);
void get_all_surfaces(ENTITY* e, ENTITY_LIST& list);
void get_all_curves(ENTITY* e, ENTITY_LIST& list);
box get_body_box(BODY* b);
box get_face_box(FACE* f);
box get_edge_box(EDGE* e);
outcome api_get_owner(ENTITY* e, ENTITY*& owner);

struct ray_hit {
    ENTITY* entity = nullptr;  // FACE, or EDGE / VERTEX when the ray meets the boundary
    double param = 0;
    position pos;
};
// Hits along the ray (t >= 0), nearest first, duplicates at one parameter merged. A hit
// on a face's boundary names the vertex or edge there; a seam (a cylinder's, where the
// face meets itself) is no boundary, so a hit on it names the face.
outcome api_ray_test_body(const position& root, const unit_vector& dir, double radius, int hits_wanted,
                          BODY* body, std::vector<ray_hit>& hits);
inline outcome api_raytest_body(const position& root, const unit_vector& dir, double radius, int hits_wanted,
                                BODY* body, std::vector<ray_hit>& hits) {
    return api_ray_test_body(root, dir, radius, hits_wanted, body, hits);
}
// Hits of a ray on the edges and vertices of wire bodies and on lone vertices, each
// within the radius of the ray (t >= -radius): targets are bodies (all their edges and
// vertices), edges or vertices. Nearest first; where a vertex and an edge lie at one
// place the vertex comes first. Faces are not tested.
outcome api_ray_test_wires(const position& root, const unit_vector& dir, double radius, int hits_wanted,
                           const std::vector<ENTITY*>& targets, std::vector<ray_hit>& hits);
// A body of one vertex at a point (a vertex without edges).
outcome api_make_point_body(const position& p, BODY*& body);

enum point_face_containment { point_inside_face, point_boundary_face, point_outside_face, point_unknown_face };
enum point_containment { point_inside, point_boundary, point_outside, point_unknown };
outcome api_point_in_face(const position& p, FACE* face, point_face_containment& result);
outcome api_point_in_body(const position& p, BODY* body, point_containment& result);
outcome api_entity_entity_distance(ENTITY* a, ENTITY* b, position& pa, position& pb, double& distance);

struct mass_props {
    double volume = 0;
    position centroid;
    double inertia[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};  // about the centroid
    double principal_moments[3] = {0, 0, 0};
    unit_vector principal_axes[3];
    double accuracy = 0;
};
outcome api_body_mass_pr(BODY* body, mass_props& props, double req_rel_accy = 1e-6);
outcome api_ent_area(ENTITY* e, double req_rel_accy, double& area, double& est_rel_accy);
outcome api_check_entity(ENTITY* e);  // a failure names an invalid shape
// ---- Wires and planar sheets
// A wire body of curves between positions: curve i runs along its own direction from
// pts[i] to pts[i + 1] (closed: the last curve back to pts[0]; a lone closed curve once
// round from pts[0]). Each position must lie on its curves; a curve that is not
// periodic must run forwards (the caller turns it). The curves are not kept. With
// add_to, the wire joins that body, which is answered.
outcome api_build_wire(BODY* add_to, logical closed, int n, const position pts[], curve* const curves[], BODY*& wire_body);
// The body's vertex nearest to the position (model space); GKR_NOT_IN_BODY without vertices.
outcome api_find_vertex(BODY* body, const position& p, VERTEX*& vertex);
// One body per piece (solid, group of joined faces, or wire): the body keeps the first,
// the others are new bodies; pieces lists them all, the body first. Attributes go with
// their entities.
outcome api_separate_body(BODY* body, ENTITY_LIST& pieces);
// Turns every face of a sheet round.
outcome api_reverse_body(BODY* body);
// A planar sheet is already flat here: checks that every face lies on one plane.
outcome api_body_to_2d(BODY* body);
// Faces are single-sided and planar sheets are bounded by their faces: nothing is left
// to cover, so a planar sheet answers ok with no new face. A given surface and sheets
// that are not planar are not offered.
outcome api_cover_sheet(BODY* sheet, const surface* surf, ENTITY_LIST& new_faces, logical multiple_cover);
// A new free edge along a copy of the curve from the foot of start to the
// foot of end: on a periodic curve in its direction, past the seam when
// needed (the whole curve when the two are the same point); on another curve
// reversed when end comes before start. Equal points on a curve that is not
// periodic are a bad argument.
outcome api_make_edge_from_curve(const curve& c, const position& start, const position& end, EDGE*& edge);
// A cubic Bezier curve from p0 to p3 with the inner control points p1 and p2, as a
// free edge (in a wire body of its own). Non-finite points, or p3 at p0: a bad argument.
outcome api_curve_bezier(const position& p0, const position& p1, const position& p2, const position& p3, EDGE*& edge);
// Unites two wire bodies: the tool's edges join the blank (the tool is consumed) and
// ends that lie at one point become one vertex (the blank's, attributes merged), so
// chains put end to end make one wire; edges keep identity and attributes. A body
// with faces is the wrong type.
outcome api_unite_wires(BODY* tool, BODY* blank);
#pragma GCC visibility pop
#include <gkr/sheets.h>
#include <gkr/sweep.h>
#include <gkr/cells.h>
#include <gkr/offset.h>
