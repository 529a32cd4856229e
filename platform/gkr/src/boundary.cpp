// Where a point lies on the boundary of a face.
#include "engine.h"

#include <gkr/intersect.h>
#include <gkr/loops.h>

// Searches the loops twice, vertices before edges, so a point at a corner reports its VERTEX and
// not a coedge that ends there.
outcome sg_point_on_boundary(const position& p, FACE* face, ENTITY*& on)
{
    on = nullptr;
    if (face == nullptr || face->body() == nullptr)
        return outcome(GKR_NULL_ARGUMENT);
    if (!gkr_finite(p))
        return outcome(GKR_BAD_ARGUMENT);
    // Vertices and edges answer in body coordinates.
    const transf* t = face->body()->transform();
    const position q = t != nullptr ? p * t->inverse() : p;
    for (LOOP* l = face->loop(); l != nullptr && on == nullptr; l = l->next())
        for (COEDGE* c : l->coedges())
            for (VERTEX* v : {c->start(), c->end()})
                if (on == nullptr && v != nullptr && same_point(v->coords(), q))
                    on = v;
    // Entered only if no vertex matched. The answer is the face's COEDGE, not its EDGE; with no
    // match, on stays null and the outcome is still outcome(0).
    for (LOOP* l = face->loop(); l != nullptr && on == nullptr; l = l->next())
        for (COEDGE* c : l->coedges())
            if (on == nullptr && c->edge() != nullptr && pointOnEdge(c->edge(), q))
                on = c;
    return outcome(0);
}
