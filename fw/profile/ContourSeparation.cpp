/*
 * Compares the vertices of a wire pair by pair and moves the later of two coinciding ones along
 * the contour.
 */
#include "profile/ContourSeparation.h"

#include <gkr/api.h>
#include <gkr/vertex.h>

#include <vector>

namespace FwProfile {

void separateTouchingPoints(BODY* wire)
{
    if (wire == nullptr)
        return;
    const std::vector<ENTITY*> vertices = wire->entities(GK_VERTEX);
    const int count = static_cast<int>(vertices.size());
    for (int i = 1; i < count; ++i)
        for (int j = i + 1; j + 1 < count; ++j) {
            auto* vj = static_cast<VERTEX*>(vertices[j]);
            const position at = vj->coords();
            if (!same_point(static_cast<VERTEX*>(vertices[i])->coords(), at, resabs))
                continue;
            // With vertex j at (0, 0, 0) and the next one at (10, 0, 0), j lands at (0.5, 0, 0).
            const position next = static_cast<VERTEX*>(vertices[j + 1])->coords();
            (void)api_move_vertex(vj, at + 0.05 * (next - at));
        }
}

} // namespace FwProfile
