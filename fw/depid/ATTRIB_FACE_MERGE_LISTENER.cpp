/*
 * Moves naming tags between the surfaces of two merging faces, so that the surviving surface still
 * knows the features of the vanished one. merge_owner picks the direction of the copy and
 * copySurfaceIdTags does the work. The listener also spreads to split pieces, copies and surviving
 * faces, which keeps later merges covered.
 */
#include "depid/ATTRIB_FACE_MERGE_LISTENER.h"

#include "depid/ATTRIB_SMODTAG.h"
#include "depid/ATTRIB_STAG.h"

#include <gkr/topology.h>

#include <vector>

int ATTRIB_FACE_MERGE_LISTENER_TYPE = -1;
constinit restore_list ATTRIB_FACE_MERGE_LISTENER_subclasses;

int ATTRIB_FACE_MERGE_LISTENER::typeCode() { return ATTRIB_FACE_MERGE_LISTENER_TYPE; }

namespace {
restore_def gFaceMergeListenerDef(ATTRIB_FW_subclasses, "FACE_MERGE_LISTENER", &ATTRIB_FACE_MERGE_LISTENER_TYPE,
                                  FwDepId::restoreBareTag<ATTRIB_FACE_MERGE_LISTENER>, ATTRIB_FACE_MERGE_LISTENER_subclasses);

SURFACE* surfaceOf(ENTITY* e) { return e && e->identity(1) == FACE_TYPE ? static_cast<FACE*>(e)->geometry() : nullptr; }
} // namespace

ENTITY* ATTRIB_FACE_MERGE_LISTENER::copy_data(ENTITY_LIST& list, pointer_map* pm, int dpcpy_skip,
                                              SCAN_TYPE scan) const
{
    auto* t = new ATTRIB_FACE_MERGE_LISTENER;
    t->copy_common(list, this, pm, dpcpy_skip, scan);
    return t;
}

void ATTRIB_FACE_MERGE_LISTENER::split_owner(ENTITY* piece)
{
    if (piece)
        new ATTRIB_FACE_MERGE_LISTENER(piece);
}

void ATTRIB_FACE_MERGE_LISTENER::merge_owner(ENTITY* other, logical deleteOwner)
{
    if (!other)
        return;
    if (!deleteOwner) {
        copySurfaceIdTags(other, owner());
        return;
    }
    // The tags are copied before the survivor gets its own listener. With that listener a chain
    // works: when A merges into B and B then into C, the tags of A's surface reach C's as well.
    copySurfaceIdTags(owner(), other);
    if (!FwDepId::firstTag<ATTRIB_FACE_MERGE_LISTENER>(other, ATTRIB_FACE_MERGE_LISTENER_TYPE))
        new ATTRIB_FACE_MERGE_LISTENER(other);
}

int is_ATTRIB_FACE_MERGE_LISTENER(const ENTITY* e)
{
    return FwDepId::isTagOf(e, ATTRIB_FACE_MERGE_LISTENER_TYPE) ? 1 : 0;
}

int get_ATTRIB_FACE_MERGE_LISTENER_TYPE() { return ATTRIB_FACE_MERGE_LISTENER_TYPE; }

void copySurfaceIdTags(ENTITY* a, ENTITY* b)
{
    SURFACE* sa = surfaceOf(a);
    SURFACE* sb = surfaceOf(b);
    // Faces without a surface have nothing to give or receive, and a shared surface already holds
    // all the tags.
    if (!sa || !sb || sa == sb)
        return;
    // The survivor's tags as they were before this copy: two equal tags of the
    // vanishing surface both come over.
    std::vector<ATTRIB_STAG*> before;
    FwDepId::eachTag<ATTRIB_STAG>(sb, ATTRIB_STAG_TYPE, [&](ATTRIB_STAG* t) { before.push_back(t); });
    std::vector<ATTRIB_STAG*> incoming;
    FwDepId::eachTag<ATTRIB_STAG>(sa, ATTRIB_STAG_TYPE, [&](ATTRIB_STAG* t) { incoming.push_back(t); });
    for (ATTRIB_STAG* t : incoming) {
        bool equal = false;
        for (ATTRIB_STAG* o : before)
            equal = equal || o->hasSameFeatureId(t);
        if (!equal)
            new ATTRIB_STAG(sb, t);
    }
    std::vector<ATTRIB_SMODTAG*> mods;
    FwDepId::eachTag<ATTRIB_SMODTAG>(sa, ATTRIB_SMODTAG_TYPE, [&](ATTRIB_SMODTAG* t) { mods.push_back(t); });
    // Unlike the loop above, this checks the target surface as it stands at each step, so tags
    // added by this loop count as present too.
    for (ATTRIB_SMODTAG* t : mods)
        if (!hasSurfModTagOf(sb, t->feature()))
            new ATTRIB_SMODTAG(sb, t);
}
