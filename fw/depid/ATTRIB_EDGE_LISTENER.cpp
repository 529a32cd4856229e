/*
 * Watches edges and passes the owner tag of a curve on to the curve that takes its place, in a
 * merge or a change of geometry. The tag handed on names the feature of the old curve's tag, not
 * the listener's own. A curve that already has an owner tag keeps it.
 */
#include "depid/ATTRIB_EDGE_LISTENER.h"

#include "depid/ATTRIB_OWNTAG.h"

#include <gkr/topology.h>

int ATTRIB_EDGE_LISTENER_TYPE = -1;
constinit restore_list ATTRIB_EDGE_LISTENER_subclasses;

int ATTRIB_EDGE_LISTENER::typeCode() { return ATTRIB_EDGE_LISTENER_TYPE; }

namespace {
restore_def gEdgeListenerDef(ATTRIB_FW_subclasses, "EDGE_LISTENER", &ATTRIB_EDGE_LISTENER_TYPE, FwDepId::restoreBareTag<ATTRIB_EDGE_LISTENER>,
                             ATTRIB_EDGE_LISTENER_subclasses);

// The identity test guards the cast; the result is null for a non-edge as well as for an edge
// without a curve.
CURVE* curveOf(ENTITY* e) { return e && e->identity(1) == EDGE_TYPE ? static_cast<EDGE*>(e)->geometry() : nullptr; }
} // namespace

ATTRIB_EDGE_LISTENER::ATTRIB_EDGE_LISTENER(ENTITY* owner, const DbRef__TsFwFeature& feature)
    : FwFeatureTag(owner, feature)
{
}

ENTITY* ATTRIB_EDGE_LISTENER::copy_data(ENTITY_LIST& list, pointer_map* pm, int dpcpy_skip, SCAN_TYPE scan) const
{
    auto* t = new ATTRIB_EDGE_LISTENER;
    t->copy_common(list, this, pm, dpcpy_skip, scan);
    return t;
}

void ATTRIB_EDGE_LISTENER::split_owner(ENTITY* piece)
{
    if (piece && !FwDepId::firstTag<ATTRIB_EDGE_LISTENER>(piece, ATTRIB_EDGE_LISTENER_TYPE))
        new ATTRIB_EDGE_LISTENER(piece, mFeature);
}

void ATTRIB_EDGE_LISTENER::merge_owner(ENTITY* other, logical deleteOwner)
{
    // deleteOwner tells which side vanishes. If it is set, the listener's own edge goes and its
    // curve's tag moves to the other edge; otherwise the tag comes from the other edge.
    ENTITY* survivor = deleteOwner ? other : owner();
    ENTITY* vanishing = deleteOwner ? owner() : other;
    CURVE* kept = curveOf(survivor);
    if (!kept || findOwnerTag(kept))
        return;
    if (ATTRIB_OWNTAG* tag = findOwnerTag(curveOf(vanishing)))
        new ATTRIB_OWNTAG(kept, tag->feature());
}

void ATTRIB_EDGE_LISTENER::replace_owner_geometry(ENTITY* newGeometry)
{
    if (!newGeometry || findOwnerTag(newGeometry))
        return;
    // This works only while the owner still holds its old curve, since the tag is read from there.
    if (ATTRIB_OWNTAG* tag = findOwnerTag(curveOf(owner())))
        new ATTRIB_OWNTAG(newGeometry, tag->feature());
}

int is_ATTRIB_EDGE_LISTENER(const ENTITY* e) { return FwDepId::isTagOf(e, ATTRIB_EDGE_LISTENER_TYPE) ? 1 : 0; }
