// Convexity of an edge: whether the material between its two faces turns
// outward (convex), inward (concave) or not at all (smooth) at a point.
#include "engine.h"

#include <gkr/api.h>

#include <cmath>

namespace {

// The outward normal of a face at a point near it.
bool faceNormal(FACE* f, const position& p, unit_vector& n) {
    if (!f || !f->geometry()) return false;
    position foot;
    f->geometry()->equation().point_perp(p, foot, &n);
    if (f->sense() == REVERSED) n = -n;
    return true;
}

}  // namespace

outcome api_edge_convexity_param(EDGE* e, double t, int& code) {
    code = 0;
    if (!e || !e->coedge() || !e->coedge()->partner() || !e->geometry()) return outcome(GKR_NULL_ARGUMENT);
    COEDGE* c = e->coedge();
    FACE* f1 = c->loop() ? c->loop()->face() : nullptr;
    FACE* f2 = c->partner()->loop() ? c->partner()->loop()->face() : nullptr;
    position p;
    vector d;
    e->geometry()->equation().eval(t, p, &d);
    unit_vector n1, n2;
    if (!faceNormal(f1, p, n1) || !faceNormal(f2, p, n2) || d.len() < resabs) return outcome(GKR_NULL_ARGUMENT);
    // The first face's coedge runs with its face on the left seen from outside:
    // the turn from its normal to the other's follows that direction on a convex edge.
    const vector along = c->sense() == REVERSED ? -d : d;
    const double turn = (n1 * n2) % normalise(along);
    code = std::fabs(turn) < resnor ? 3 : (turn > 0 ? 1 : 2);
    return outcome();
}
