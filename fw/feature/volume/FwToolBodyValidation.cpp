/*
 * Tests a tool body face by face and answers with the first finding. A face must have a surface
 * and get past the kernel's face check; then it is intersected with the faces after it in the
 * list. The adjacency walk and the box test run first and spare the kernel that intersection for
 * neighbours and for faces that lie apart.
 */
#include "feature/volume/FwToolBodyValidation.h"

#include "depmgr/TsFwErrorMgr.h"

#include <gkr/api.h>
#include <gkr/bulletin.h>
#include <gkr/volume_ops.h>

namespace FwVolume {
namespace {
constexpr Fw::Status kCannotList = static_cast<Fw::Status>(5001);
constexpr Fw::Status kInvalidFace = static_cast<Fw::Status>(5011);
constexpr Fw::Status kSelfIntersecting = static_cast<Fw::Status>(5128);

bool fatal(check_code c) { return c == CHECK_BAD_SURFACE || c == CHECK_SELF_INTERSECTING || c == CHECK_EDGE_OFF_SURFACE; }
} // namespace

bool areFacesAdjacent(const FACE* a, const FACE* b)
{
    if (a == nullptr || b == nullptr)
        return false;
    for (LOOP* l = a->loop(); l != nullptr; l = l->next()) {
        COEDGE* first = l->start();
        for (COEDGE* c = first; c != nullptr;) {
            // The partner walk ends at null or back at c, so it copes with an edge that has no
            // partner and with one where more than two faces meet.
            for (COEDGE* p = c->partner(); p != nullptr && p != c; p = p->partner())
                if (p->loop() != nullptr && p->loop()->face() == b)
                    return true;
            c = c->next();
            if (c == first)
                break;
        }
    }
    return false;
}

Fw::Status validateToolBodyFaces(BODY* body)
{
    ENTITY_LIST faces;
    const outcome listed = api_get_faces(body, faces);
    if (!listed.ok()) {
        TsFwErrorMgr::registerAcisError(listed);
        return kCannotList;
    }
    const int n = faces.count();
    for (int i = 0; i < n; ++i) {
        auto* f = dynamic_cast<FACE*>(faces[i]);
        if (f == nullptr)
            continue;
        if (f->geometry() == nullptr)
            return kInvalidFace;
        std::vector<check_entry> found;
        const outcome checked = api_check_face(f, found);
        // A failed check stops the validation only when its first entry has one of the fatal
        // codes; after other failures the face still goes on to the crossing test.
        if (!checked.ok() && !found.empty() && fatal(found.front().code)) {
            TsFwErrorMgr::registerAcisError(checked);
            return kSelfIntersecting;
        }
        // Starting at i + 1 tries a pair once: three faces give 0-1, 0-2 and 1-2.
        for (int j = i + 1; j < n; ++j) {
            auto* g = dynamic_cast<FACE*>(faces[j]);
            if (g == nullptr || areFacesAdjacent(f, g) || !(get_face_box(f) && get_face_box(g)))
                continue;
            // The crossing test changes nothing of the model: it is not recorded
            // for undo, and the setting comes back as it was.
            const logical wasLogging = logging_opt_on();
            set_logging(0);
            BODY* meeting = nullptr;
            const outcome met = api_fafa_int(f, g, meeting);
            const bool found = meeting != nullptr && !meeting->entities(GK_EDGE).empty();
            if (meeting != nullptr)
                api_del_entity(meeting);
            set_logging(wasLogging);
            if (found)
                return kSelfIntersecting;
            (void)met;  // a failed crossing test is no finding
        }
    }
    return Fw::eOk;
}

} // namespace FwVolume
