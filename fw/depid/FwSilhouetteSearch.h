#pragma once
// Finding the outline edges of a face in a view again. Outline edges are new
// kernel edges outside any body: an edge handed out belongs to the caller,
// who releases it with loseSilhouetteEdge; the others are released at once.
#include "depid/FwFeatureIdNaming.h"

#include <gkr/geometry.h>
#include <gkr/outcome.h>

#include <cstdint>
#include <vector>

class EDGE;
class ENTITY_LIST;
class FACE;

namespace FwDepId {

// The kernel failed to compute the outline.
constexpr Fw::Status eSilhouetteFailed = Fw::eAcisError; // 5001

// Whether the view (view to model) is finite and not singular.
bool isUsableView(const transf& view);
// The outline edges of the face seen in the view (parallel projection from
// the view's z axis): 0, 5000 for an unusable view, 5001 when the kernel fails.
Fw::Status silhouetteList(const transf& view, FACE* face, ENTITY_LIST& edges);
// The first outline edge of the face with the curve type and edge number:
// 0 with it, 5000 none, 5001 the kernel failed.
Fw::Status findSilhouetteEdge(const transf& view, FACE* face, std::uint16_t curveType, std::int16_t number,
                              EDGE*& out);
// Releases every edge of the list but `keep`.
void releaseSilhouetteEdges(const ENTITY_LIST& edges, const EDGE* keep);
// The face's boundary edge at the point (model coordinates): the edge of
// the coedge it lies on, or at a vertex of the face the edge whose coedge in
// the face starts there; null when the point is on neither.
EDGE* boundaryEdgeAtPoint(const position& p, FACE* face);
// A new free edge along the edge's curve placed by its body's transform,
// from its start to its end; the edge's tags are told it was split into the
// copy. A failed outcome leaves out null.
outcome copyEdgeInBodySpace(EDGE* edge, EDGE*& out);
// The same copy, running between the feet of the two points (model
// coordinates) in place of the edge's own ends.
outcome copyEdgeInBodySpace(EDGE* edge, const position& start, const position& end, EDGE*& out);
// The positions in ascending order of their feet's parameters on the curve
// (within its range on a periodic curve); equal parameters keep their order.
void sortPointsAlongCurve(const curve& c, std::vector<position>& points);

} // namespace FwDepId
