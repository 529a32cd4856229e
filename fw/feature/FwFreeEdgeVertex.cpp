// Vertices on the free edges of a sheet, named by the face they bound and their
// place among the free vertices of that face's surface.
#include "feature/FwFeatureIdQueries.h"

#include <gkr/api.h>

namespace {

// The dependency-resolution status of a partial match: the recorded vertex is
// gone, another is given.
constexpr Fw::Status kPartialMatch = static_cast<Fw::Status>(5020);

// The face of the vertex's first edge when that edge is free (its coedge has no
// partner); null otherwise.
FACE* freeEdgeFace(VERTEX* vertex)
{
    EDGE* edge = vertex != nullptr ? vertex->edge() : nullptr;
    COEDGE* coedge = edge != nullptr ? edge->coedge() : nullptr;
    if (coedge == nullptr || coedge->partner() != nullptr || coedge->loop() == nullptr)
        return nullptr;
    return coedge->loop()->face();
}

} // namespace

int recordFreeEdgeVertex(VERTEX* vertex, TsFwFeatureId& id)
{
    FACE* face = freeEdgeFace(vertex);
    if (face == nullptr)
        return 0;
    id.initFromFace(face);
    ENTITY_LIST free;
    if (getFreeVerticesOnSurface(static_cast<const BODY*>(get_owning_body(face)), face->geometry(), free) == 0)
        return 0;
    return free.lookup(vertex) == 1 ? 5 : 1;
}

Fw::Status resolveFreeEdgeVertex(const TsFwFeatureId& id, int kind, const BODY* body, APOINT*& point,
                                 VERTEX*& vertex)
{
    // An ambiguous id still names its first surface.
    SURFACE* surface = nullptr;
    id.findSurface(body, surface);
    if (surface == nullptr || body == nullptr)
        return Fw::eGenericError;
    ENTITY_LIST free;
    const int n = getFreeVerticesOnSurface(body, surface, free);
    if (n == 0)
        return Fw::eGenericError;
    Fw::Status st = Fw::eOk;
    int chosen = kind == 5 ? 1 : 0;
    if (n == 1) {
        chosen = 0;
        st = kind == 5 ? kPartialMatch : Fw::eOk;
    } else if (n > 2) {
        st = Fw::eNonDeterministic;
    }
    vertex = static_cast<VERTEX*>(free[chosen]);
    point = vertex->geometry();
    return st;
}
