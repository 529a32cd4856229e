/*
 * Tells how two flat sheets lie to each other and merges tagged bodies. The containment and
 * crossing tests subtract one sheet from a copy of the other and judge by the faces and holes
 * left, so the caller's bodies stay unchanged. Only taggedBoolean works on the bodies it is given.
 */
#include "FwSheetRelations.h"

#include "profile/FwProfileKernel.h"

#include <gkr/api.h>

#include <algorithm>
#include <cmath>

namespace FwProfile {

namespace {
// The result of the boolean on copies; null when it fails.
BODY* onCopies(BODY* tool, BODY* blank, BOOL_TYPE type)
{
    BODY* t = nullptr;
    BODY* b = nullptr;
    if (!api_copy_body(tool, t).ok())
        return nullptr;
    if (!api_copy_body(blank, b).ok()) {
        api_del_entity(t);
        return nullptr;
    }
    if (!api_boolean(t, b, type).ok()) {
        api_del_entity(t);
        api_del_entity(b);
        return nullptr;
    }
    // The boolean uses up the tool and leaves its result in the blank.
    return b;
}

// A face with a hole: a second loop.
bool hasHole(BODY* body)
{
    for (ENTITY* f : body->entities(GK_FACE)) {
        LOOP* l = static_cast<FACE*>(f)->loop();
        if (l != nullptr && l->next() != nullptr)
            return true;
    }
    return false;
}
} // namespace

bool checkDisjoint(BODY* a, BODY* b)
{
    // Apart: the boundaries do not meet and neither sheet holds a boundary point of the other.
    if (wiresMeet(a, b))
        return false;
    const auto inside = [](BODY* of, BODY* other) {
        if (other->entities(GK_EDGE).empty())
            return false;
        // As the boundaries do not meet, a boundary loop lies wholly inside or outside, and one
        // point of it decides. A failed test counts as inside, hence as not disjoint.
        const position p = static_cast<EDGE*>(other->entities(GK_EDGE)[0])->mid_pos();
        for (ENTITY* f : of->entities(GK_FACE)) {
            point_face_containment where = point_unknown_face;
            if (!api_point_in_face(p, static_cast<FACE*>(f), where).ok() || where != point_outside_face)
                return true;
        }
        return false;
    };
    return !inside(a, b) && !inside(b, a);
}

// A 2 x 2 square cut from the middle of a 10 x 10 one leaves one face with a hole: contained.
bool contains(BODY* a, BODY* b)
{
    BODY* d = onCopies(b, a, SUBTRACTION);
    if (d == nullptr)
        return false;
    const bool hole = d->entities(GK_FACE).size() == 1 && hasHole(d);
    api_del_entity(d);
    return hole;
}

bool checkIntersect(BODY* a, BODY* b)
{
    BODY* d = onCopies(a, b, SUBTRACTION);
    if (d == nullptr)
        return true;
    const std::size_t faces = d->entities(GK_FACE).size();
    // No face left means b lies within a; several mean it was cut apart. Sheets lying apart also
    // leave one face without a hole and give true, so checkDisjoint has to rule them out first.
    const bool crossing = faces == 0 ? false : faces > 1 ? true : !hasHole(d);
    api_del_entity(d);
    return crossing;
}

bool taggedBoolean(BODY* tool, BODY* blank, int type)
{
    if (!prepareToMerge(tool).ok() || !prepareToMerge(blank).ok())
        return false;
    const bool ok = api_boolean(tool, blank, static_cast<BOOL_TYPE>(type)).ok();
    // postMerge comes first in the condition so that it runs even after a failed boolean.
    return postMerge(blank).ok() && ok;
}

} // namespace FwProfile
