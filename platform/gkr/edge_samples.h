#pragma once
// Points along an edge for drawing it as an open polyline. A straight edge gives its
// two vertex positions. An edge on an ellipse (circles included) or on the kernel's
// interpolated curve (held as a B-spline) gives n + 1 points evenly spaced in
// parameter, n the smallest integer not below 100 x (edge range) / (the curve's whole
// parameter range); a range over a periodic curve's seam is taken wrapped, and the
// points always run in the direction of the edge's curve. Other engine curve kinds
// (offset curves, parabolas, hyperbolas: none of the kernel's calls makes them) and
// edges without a curve (a sphere's poles) give no points. Positions are in the
// body's own coordinates, as the edge's vertices are.
#include <vector>

#include <gkr/outcome.h>
#include <gkr/position.h>
#pragma GCC visibility push(default)

class EDGE;

// Fills points (emptied first). A null edge fails; an edge of another kind answers ok
// with no points. The edge and its body are not changed.
outcome api_edge_sample_points(EDGE* edge, std::vector<position>& points);

// The number of segments a range of a curve whose whole range has the given length is
// sampled with: ceil(100 x range / whole), a hair of rounding forgiven (1e-9), at least 1.
int gkr_edge_sample_segments(double range, double whole);
#pragma GCC visibility pop
