#pragma once
// Intersections of curves and edges, and point-on-curve tests.
#include <vector>

#include <gkr/geometry.h>
#include <gkr/outcome.h>
#include <gkr/topology.h>
#pragma GCC visibility push(default)

// Points where two curves meet within tol, over each curve's whole parameter range
// (straights unbounded). Curves that overlap along a stretch give no points.
outcome int_cur_cur(const curve& a, const curve& b, std::vector<position>& points, double tol = resabs);
// Points where two edges meet within dist_tol (edges in model space).
outcome sg_inter_ed_ed(EDGE* a, EDGE* b, std::vector<position>& points, double dist_tol = resabs,
                       double angle_tol = resnor);
// Points where the curve, over the parameter range [t0, t1], crosses the surface
// (unbounded surfaces: a plane, a whole cylinder). Tangent stretches give no points.
outcome int_cur_sur(const curve& c, double t0, double t1, const surface& s, std::vector<position>& points);
// The curves where two surfaces meet (new curves owned by the caller). With a
// region, only curves that pass through that box are given. Surfaces that
// touch or overlap along a patch give no curves; a failure of the engine's
// intersection is a failed outcome.
outcome int_surf_surf(const surface& a, const surface& b, std::vector<curve*>& curves, const box* region = nullptr,
                      double tol = resabs);
// True when p lies on the curve within tol.
bool test_point(const curve& c, const position& p, double tol = resabs);
// True when p (in the edge's body coordinates) lies on the bounded edge within tol.
bool pointOnEdge(EDGE* edge, const position& p, double tol = resabs);
#pragma GCC visibility pop
