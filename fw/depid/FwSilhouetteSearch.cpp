/*
 * Computes the outline edges of a face for a view, picks one by curve type and number, and finds
 * or copies ordinary edges in model space. silhouetteList fills a list of free edges;
 * findSilhouetteEdge searches it and hands one on after releasing the rest through
 * releaseSilhouetteEdges. The copy functions also produce free edges: the short overload places
 * the edge's own ends and passes them to the long one. boundaryEdgeAtPoint and
 * sortPointsAlongCurve create no edges.
 */
#include "FwSilhouetteSearch.h"

#include <gkr/api.h>
#include <gkr/loops.h>
#include <gkr/silhouette.h>
#include <tsme/TsMeSilhouette.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace FwDepId {

bool isUsableView(const transf& view)
{
    double m[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            m[r][c] = view.affine(r, c);
            if (!std::isfinite(m[r][c]))
                return false;
        }
    const vector t = view.translation();
    if (!std::isfinite(t.x()) || !std::isfinite(t.y()) || !std::isfinite(t.z()) || !std::isfinite(view.scaling()) ||
        view.scaling() == 0)
        return false;
    // A determinant within resnor of zero means the rows are nearly dependent, so the view
    // collapses a direction.
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    return std::fabs(det) > resnor;
}

Fw::Status silhouetteList(const transf& view, FACE* face, ENTITY_LIST& edges)
{
    // Cleared before the checks, so that a refused view or face does not leave the caller with the
    // edges of an earlier call.
    edges.clear();
    if (face == nullptr || !isUsableView(view))
        return eNotFound;
    // The view's z axis in model space, given as two points: the eye at z = 1 looks at the view's
    // origin.
    const position eye = position(0, 0, 1) * view;
    const position target = position(0, 0, 0) * view;
    // A face without an outline in the view is told apart from a failure: its list stays empty.
    const outcome r = api_silhouette_edges(face, nullptr, 0, eye, target, edges);
    return r.ok() || r.error_number() == GKR_EMPTY_RESULT ? Fw::eOk : eSilhouetteFailed;
}

void releaseSilhouetteEdges(const ENTITY_LIST& edges, const EDGE* keep)
{
    for (int i = 0; i < edges.count(); ++i)
        if (edges[i] != nullptr && edges[i] != keep)
            loseSilhouetteEdge(static_cast<EDGE*>(edges[i]));
}

Fw::Status findSilhouetteEdge(const transf& view, FACE* face, std::uint16_t curveType, std::int16_t number,
                              EDGE*& out)
{
    out = nullptr;
    ENTITY_LIST edges;
    const Fw::Status st = silhouetteList(view, face, edges);
    if (st != Fw::eOk)
        return st;
    // Type and number are worked out against the whole list, so no edge is released until the
    // search has ended.
    for (int i = 0; i < edges.count() && out == nullptr; ++i) {
        auto* e = static_cast<EDGE*>(edges[i]);
        if (getSilhCurveType(view, face, e, edges) == curveType && getSilhEdgeNumber(e, edges) == number)
            out = e;
    }
    releaseSilhouetteEdges(edges, out);
    return out != nullptr ? Fw::eOk : eNotFound;
}

void sortPointsAlongCurve(const curve& c, std::vector<position>& points)
{
    const interval range = c.param_range();
    const double period = c.periodic() ? c.param_period() : 0;
    std::vector<std::pair<double, position>> keyed;
    for (const position& p : points) {
        double t = 0;
        position foot;
        c.point_perp(p, foot, &t);
        // The foot's parameter may lie whole periods outside the range: with a range of 0 to 6.28
        // and that period, -0.5 becomes 5.78 and sorts near the end rather than first.
        if (period > 0 && range.finite()) {
            while (t < range.start_pt())
                t += period;
            while (t > range.end_pt())
                t -= period;
        }
        keyed.emplace_back(t, p);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        points[i] = keyed[i].second;
}

EDGE* boundaryEdgeAtPoint(const position& p, FACE* face)
{
    EDGE* found = nullptr;
    outcome result;
    // The block opened here is closed at the single exit below, which is why the search records
    // its result in `found` and does not return early.
    api_bb_begin();
    ENTITY* on = nullptr;
    if (face != nullptr && sg_point_on_boundary(p, face, on).ok() && on != nullptr) {
        if (auto* c = dynamic_cast<COEDGE*>(on)) {
            found = c->edge();
        } else if (auto* v = dynamic_cast<VERTEX*>(on)) {
            ENTITY_LIST around;
            api_q_edges_around_vertex(v, around);
            for (int i = 0; i < around.count() && found == nullptr; ++i) {
                COEDGE* first = static_cast<EDGE*>(around[i])->coedge();
                COEDGE* c = first;
                // The coedge and its partners, each once.
                for (int n = 0; c != nullptr && found == nullptr && n < 64; ++n) {
                    // Of the face's two edges at an ordinary corner only the one whose coedge
                    // leaves the vertex counts, so the order of `around` does not decide.
                    if (c->loop() != nullptr && c->loop()->face() == face && c->start() == v)
                        found = c->edge();
                    // The count of 64 bounds the walk should the partners not lead back to
                    // `first`.
                    c = c->partner();
                    if (c == first)
                        break;
                }
            }
        }
    }
    api_bb_end(result);
    return found;
}

namespace {
// The edge's body transform, none for an edge outside a body or an unplaced one.
const transf* bodyTransformOf(EDGE* edge)
{
    const BODY* b = edge->coedge() != nullptr ? get_owning_body(edge->coedge()) : get_owning_body(edge);
    return b != nullptr ? b->transform() : nullptr;
}
} // namespace

outcome copyEdgeInBodySpace(EDGE* edge, const position& start, const position& end, EDGE*& out)
{
    out = nullptr;
    if (edge == nullptr)
        return outcome(GKR_NULL_ARGUMENT);
    if (edge->geometry() == nullptr)
        return outcome(GKR_NOT_SUPPORTED); // a degenerate edge has no curve to copy
    return gkr_api_block([&]() -> outcome {
        std::unique_ptr<curve> c(edge->geometry()->equation().make_copy());
        // Only the copied curve is transformed here: the caller's start and end must already be in
        // model space.
        if (const transf* t = bodyTransformOf(edge))
            *c *= *t;
        EDGE* copy = nullptr;
        const outcome made = api_make_edge_from_curve(*c, start, end, copy);
        if (!made.ok())
            return made;
        split_attrib(edge, copy);
        // Set last, so that a failure inside the block leaves `out` null.
        out = copy;
        return outcome(0);
    });
}

outcome copyEdgeInBodySpace(EDGE* edge, EDGE*& out)
{
    out = nullptr;
    if (edge == nullptr)
        return outcome(GKR_NULL_ARGUMENT);
    const transf* t = bodyTransformOf(edge);
    const position start = t != nullptr ? edge->start_pos() * *t : edge->start_pos();
    // An edge that starts and ends at one vertex stays closed.
    const position end = edge->end() == edge->start() ? start : t != nullptr ? edge->end_pos() * *t : edge->end_pos();
    return copyEdgeInBodySpace(edge, start, end, out);
}

} // namespace FwDepId
