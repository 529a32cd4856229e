#pragma once
// Kernel calls of the tool-body construction: faces standing alone on a sphere, a
// cone (or cylinder) and a torus; the face check with its list of findings;
// regularising a body; the slice of a body by a plane; points along a curve.
#include <vector>

#include <gkr/geometry.h>
#include <gkr/outcome.h>
#include <gkr/topology.h>
#pragma GCC visibility push(default)

// A face on the sphere of the centre and radius, standing alone (the face of a new
// one-face sheet). The pole is the sphere's axis; latitude runs from -pi/2 (south
// pole) to pi/2, longitude about the pole from its x direction. Latitudes beyond the
// poles are taken at the poles, so -pi to pi is the whole sphere; a longitude range
// of 2pi or more is the whole way round.
outcome api_make_spface(const position& centre, double radius, const unit_vector& pole, double lat_start,
                        double lat_end, double lon_start, double lon_end, FACE*& face);
// A face on the cone whose base circle has the centre, normal and major axis (its
// length the base radius) standing alone; the half angle has the given sine and
// cosine (sine 0: a cylinder). It runs round from start to end angle and up the
// normal for the height. Only circular bases (ratio 1) are offered; a cone whose
// apex lies within the height is refused.
outcome api_make_cnface(const position& centre, const unit_vector& normal, const vector& major_axis,
                        double radius_ratio, double sine_angle, double cosine_angle, double start_angle,
                        double end_angle, double height, FACE*& face);
// A face on the torus of the centre, axis normal and radii standing alone. Longitude
// runs about the axis from the direction of `origin` (a point off the axis), latitude
// round the tube; a range of 2pi or more is the whole way round. Only ring tori
// (minor radius below the major one) are offered.
outcome api_make_trface(const position& centre, const unit_vector& normal, double major_radius,
                        double minor_radius, const position& origin, double lat_start, double lat_end,
                        double lon_start, double lon_end, FACE*& face);

// A face standing alone (the face of a new one-face sheet, in model space) on the
// surface of a free-form face (one whose surface is none of plane, cone, sphere and
// torus), grown by `extension` beyond the face along the surface at each side that
// does not close on itself; the face stays as it is. A B-spline surface is taken
// whole, any other free-form surface over the face's parameter box, each in its
// B-spline form. A face of another surface is not offered; a negative or non-finite
// extension is a bad argument.
outcome api_make_spline_face(FACE* face, double extension, FACE*& out);

// What the face check finds, first entry the worst. Fatal findings: the face has no
// usable surface (0), its boundary crosses itself (3), an edge of it leaves its
// surface (21). The others tell of loops and orientation the kernel can live with.
enum check_code {
    CHECK_BAD_SURFACE = 0,
    CHECK_BAD_LOOP = 1,
    CHECK_BAD_ORIENTATION = 2,
    CHECK_SELF_INTERSECTING = 3,
    CHECK_EDGE_OFF_SURFACE = 21
};
struct check_entry {
    check_code code;
    ENTITY* entity;  // the face, or the loop or edge at fault
};
// Checks one face: ok with an empty list when sound; otherwise GKR_INVALID_RESULT
// and the findings in `list`. A face of no body is a null argument.
outcome api_check_face(FACE* face, std::vector<check_entry>& list);

// Regularises a solid body in place: faces and wires hanging off its solids go,
// solids that share faces become one, and faces left split on one surface merge
// again. A sheet body, or one solid with nothing hanging, answers ok unchanged.
outcome api_regularise_entity(BODY* body);

// The crossing of the body with the plane through root with the normal, as a new
// wire body (api_slice with an unbounded planar sheet). A plane that misses the
// body answers GKR_EMPTY_RESULT and makes nothing.
outcome api_planar_slice(BODY* body, const position& root, const unit_vector& normal, BODY*& wire_body);

// Points along the curve from t0 to t1 with every chord within tol of the curve,
// both ends included, written to pts (and their parameters to params, when given);
// count tells how many. When more than max_points are needed, the first max_points
// are written and the call still answers ok: a caller that gets count equal to
// max_points goes on from the parameter of the last point. A tolerance that is not
// positive, a max_points below 2, or an empty range is a bad argument.
outcome api_facet_curve(const curve& c, double t0, double t1, double tol, int max_points, int& count,
                        position pts[], double params[] = nullptr);
#pragma GCC visibility pop
