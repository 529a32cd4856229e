#pragma once
// Mass properties about a chosen point, and the entity check that reports what it
// finds. Included by api.h.
#include <cstdio>

#include <gkr/outcome.h>
#include <gkr/position.h>
#include <gkr/tensor.h>
#include <gkr/vector.h>
#pragma GCC visibility push(default)

class BODY;
class ENTITY;
class ENTITY_LIST;

// What the mass-property call computes (the selector).
enum mass_props_selector {
    MASS_PROPS_ALL = 0,       // volume, centroid, inertia, principal moments and axes
    MASS_PROPS_VOLUME = 1,    // volume only
    MASS_PROPS_CENTROID = 2,  // volume and centroid
};

// Mass properties of a body at unit density, in model space. The inertia tensor is
// taken about the root point (diagonal: moments about the axes through it, off the
// diagonal: the products of inertia with their sign changed); the principal moments
// and axes are those about the centroid. The projection direction must be a non-zero
// finite vector; the engine integrates over the body's faces whatever it is, so it
// does not change the result. req_rel_accy is the relative accuracy asked for
// (positive); est_rel_accy the accuracy reached as the engine estimates it. Outputs
// the selector does not ask for are left as they were.
outcome api_body_mass_pr(BODY* body, const position& root, const unit_vector& proj_dir, int selector,
                         double req_rel_accy, double& volume, position& centroid, tensor& inertia,
                         double p_moments[3], unit_vector p_axes[3], double& est_rel_accy);

// Checks an entity and what it is made of: the engine's validity checks on every
// sub-shape, lumps of one body that overlap, and with the "d3_checks" option on also
// faces that cross and edges shorter than their tolerance. Each faulty entity is added
// to problems once (the entity itself when the check could not run). When report is
// given, a heading line per check and one line per problem are written to it.
// Fails only on a null entity or an entity that has no shape.
outcome api_check_entity(ENTITY* e, ENTITY_LIST& problems, FILE* report);
#pragma GCC visibility pop
