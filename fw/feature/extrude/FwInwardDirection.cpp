/*
 * Finds the edge of a face closest to a point and crosses the face's outward normal there with the
 * edge's loop direction, which gives a unit vector pointing into the face.
 */
#include "feature/extrude/FwInwardDirection.h"

#include <gkr/geometry.h>
#include <gkr/topology.h>

#include <limits>

vector inwardDirectionAtNearestEdge(FACE* face, const position& point)
{
    if (face == nullptr || face->geometry() == nullptr)
        return vector(0, 0, 0);
    COEDGE* nearest = nullptr;
    position nearestFoot;
    double best = std::numeric_limits<double>::max();
    for (LOOP* loop = face->loop(); loop != nullptr; loop = loop->next()) {
        for (COEDGE* c : loop->coedges()) {
            if (c == nullptr || c->edge() == nullptr)
                continue;
            position foot = c->edge()->start_pos();
            if (c->edge()->geometry() != nullptr)
                c->edge()->geometry()->equation().point_perp(point, foot);
            const double d = (foot - point).len();
            if (d < best) {
                best = d;
                nearest = c;
                nearestFoot = foot;
            }
        }
    }
    // An edge without a curve can win the search through its start vertex, but it has no tangent,
    // so the answer is then the zero vector.
    if (nearest == nullptr || nearest->edge()->geometry() == nullptr)
        return vector(0, 0, 0);
    const curve& edgeCurve = nearest->edge()->geometry()->equation();
    vector tangent = edgeCurve.eval_direction(edgeCurve.param(nearestFoot));
    // The curve's own direction is turned once for the coedge and once for the edge, so two
    // reversals cancel.
    if (nearest->sense() == REVERSED)
        tangent = -tangent;
    if (nearest->edge()->sense() == REVERSED)
        tangent = -tangent;
    position foot;
    unit_vector normal;
    face->geometry()->equation().point_perp(nearestFoot, foot, &normal);
    vector n = normal;
    if (face->sense() == REVERSED)
        n = -n;
    // With normal (0,0,1) and tangent (1,0,0) this gives (0,1,0), the left of the edge, where a
    // loop keeps its face.
    const vector inward = n * tangent;
    return inward.len() > 0 ? vector(normalise(inward)) : inward;
}
