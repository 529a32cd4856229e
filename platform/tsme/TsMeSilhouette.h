#pragma once
// How the engine library tells apart the outline edges the kernel gives for
// one face in one view (`api_silhouette_edges`), so that an outline edge can
// be named and found again after the face changes.
//
// - Edges lie on the same curve when their curves are equal.
// - Curve type: the kind of the curve (16 for a line, 32 for a circle or
//   ellipse, 48 for anything else) plus the rank of the curve among the
//   distinct curves of the list, ordered by where each curve passes nearest
//   the middle of the face's box, seen in the view (view x, then view y).
//   A cylinder seen from the side has its left line 16 and its right one 17.
// - Edge number: the edge's rank among the list's edges on its curve, in
//   the order of the curve parameter at their starts (brought into the
//   curve's range on a periodic curve); total: how many there are.
#include <gkr/api.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsge/TsGePoint3d.h>

#include <cstdint>

std::uint16_t getSilhCurveType(const transf& view, FACE* face, EDGE* edge, const ENTITY_LIST& edges);
std::int16_t getSilhEdgeNumber(EDGE* edge, const ENTITY_LIST& edges);
std::int16_t getTotalSilhEdgesOnCurve(EDGE* edge, const ENTITY_LIST& edges);
// Deletes an outline edge the caller does not keep (with its wire body).
void loseSilhouetteEdge(EDGE* edge);

// The kernel forms of a host matrix (the kernel multiplies row vectors) and point.
transf makeTransf(const TsGeMatrix3d& m);
position makePosition(const TsGePoint3d& p);
// The current view's transform, view to world: its z toward the viewer (VIEWDIR),
// its origin the view centre (VIEWCTR). The identity when either holds a value that
// is not finite or the direction has no length.
TsGeMatrix3d fwGetCurrentViewTransform();
