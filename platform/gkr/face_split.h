#pragma once
// Faces of cones cut across their axis, faces given surfaces of their own, and the
// isolines of a face (cosmetic thread lines).
#include <vector>

#include <gkr/geometry.h>
#include <gkr/interval.h>
#include <gkr/outcome.h>
#include <gkr/topology.h>
#include <gkr/transf.h>
#pragma GCC visibility push(default)

// The axial parameter of a point on a cone's axis: its distance from the base centre
// along the base normal. The kernel's cones run u along the axis this way.
double gkr_cone_axial_param(const cone& c, const position& p);

// Splits a face of a body lying on a cone (cylinders included) by the plane square to
// the cone's axis at axial parameter u. The pieces share the surface and are told
// `split_owner`. A plane that misses the face changes nothing. A face not on a cone is
// the wrong type, a u that is not finite a bad argument.
outcome api_split_face(FACE* face, double u);

// Gives a face of a body a copy of its surface (the same equation), so that attributes
// on the surface name this face alone; the old surface's attributes are told
// `split_owner` when other faces keep the old surface.
outcome api_face_own_surface(FACE* face);

// One isoline of a face: a circle or ellipse and the parameter range of its curve that
// lies on the face (the whole period for a full circle).
struct gkr_isoline {
    ellipse curve;
    interval range;
};
// The isolines of a face lying on a cone: nu lines along the axis are not offered (nu
// must be 0), nv circles square to the axis, evenly spaced over the face's axial
// extent (line i at (i + 1/2) / nv), each trimmed by the face's boundary into the
// pieces on the face. The transform (null for none) places the results. nv above
// 100000 or below 0 is a bad argument; a face not on a cone the wrong type.
outcome api_face_nu_nv_isolines(FACE* face, int nu, int nv, const transf* t, std::vector<gkr_isoline>& lines);

#pragma GCC visibility pop
