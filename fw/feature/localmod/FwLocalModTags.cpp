/*
 * Puts the modeller's tags on kernel entities and carries them across a local change: feature
 * marks on surfaces, and listeners on edges. The marks sit on a face's surface, not on the face,
 * so faces that share a surface share its marks. Tags are created on their owner with new and from
 * then on belong to it, which is why the pointers are not kept. Only the single mark runs in a
 * kernel block of its own.
 */
#include "feature/localmod/FwLocalModTags.h"

#include "acisutil/FwKernelBulletin.h"
#include "depid/ATTRIB_EDGE_LISTENER.h"
#include "depid/ATTRIB_OWNTAG.h"
#include "depid/ATTRIB_SMODTAG.h"

#include <gkr/api.h>

#include <new>
#include <vector>

namespace FwLocalMod {

namespace {

constexpr Fw::Status kTagNotMade = static_cast<Fw::Status>(6);

SURFACE* surfaceOf(FACE* face) { return face != nullptr ? face->geometry() : nullptr; }

std::vector<ATTRIB_SMODTAG*> modTagsOf(const ENTITY* surface)
{
    std::vector<ATTRIB_SMODTAG*> out;
    FwDepId::eachTag<ATTRIB_SMODTAG>(surface, get_ATTRIB_SMODTAG_TYPE(), [&](ATTRIB_SMODTAG* t) { out.push_back(t); });
    return out;
}

std::vector<EDGE*> edgesOf(BODY* body)
{
    std::vector<EDGE*> out;
    ENTITY_LIST edges;
    if (body == nullptr || !api_get_edges(body, edges).ok())
        return out;
    for (int i = 0; i < edges.count(); ++i)
        if (edges[i] != nullptr)
            out.push_back(static_cast<EDGE*>(edges[i]));
    return out;
}

} // namespace

Fw::Status attachTagAttribInApiBlock(ENTITY* entity, const DbRef__TsFwFeature& feature)
{
    if (entity == nullptr)
        return kTagNotMade;
    ATTRIB_SMODTAG* made = nullptr;
    outcome result;
    {
        FwAcisUtil::FwKernelBulletin board(result);
        try {
            made = new ATTRIB_SMODTAG(entity, feature);
        } catch (const std::bad_alloc&) {
            made = nullptr;
        }
        // The outcome has to be set before the scope closes, because the block ends there and
        // works from it. An error pending after a successful allocation counts as a failure too.
        if (made == nullptr)
            result = outcome(GKR_CHECK_FAILED);
        else if (pending_error() != 0)
            result = outcome(pending_error());
    }
    // A break belongs to the caller's enclosing block: it must fail too.
    if (result.error_number() == GKR_INTERRUPT && pending_error() == 0)
        sys_error(GKR_INTERRUPT);
    if (!result.ok())
        return kTagNotMade;
    // An ok outcome is not enough: the tag must still be alive and still sit on the entity it was
    // made for.
    return made != nullptr && !made->is_deleted() && made->entity() == entity ? Fw::eOk : kTagNotMade;
}

void copySurfaceTagAttribs(FACE* from, FACE* to)
{
    SURFACE* source = surfaceOf(from);
    SURFACE* target = surfaceOf(to);
    if (source == nullptr || target == nullptr || source == target)
        return;
    // Features already named on the target are gathered once, before the loop adds tags to it.
    const std::vector<ATTRIB_SMODTAG*> existing = modTagsOf(target);
    for (ATTRIB_SMODTAG* tag : modTagsOf(source)) {
        bool named = false;
        for (const ATTRIB_SMODTAG* t : existing)
            named = named || t->feature().id() == tag->feature().id();
        if (named)
            continue;
        try {
            new ATTRIB_SMODTAG(target, tag->feature());
        } catch (const std::bad_alloc&) {
        }
    }
}

Fw::Status tagEdgesFromCurveAttribs(BODY* body)
{
    for (EDGE* edge : edgesOf(body)) {
        DbRef__TsFwFeature owner;
        // A curve without an owner tag leaves the owner null, and the edge still gets its
        // listener.
        if (const ATTRIB_OWNTAG* tag = findOwnerTag(edge->geometry()))
            owner = tag->feature();
        try {
            new ATTRIB_EDGE_LISTENER(edge, owner);
        } catch (const std::bad_alloc&) {
            return Fw::eGenericError;
        }
    }
    return Fw::eOk;
}

void removeEdgeAttribsOfType(BODY* body)
{
    for (EDGE* edge : edgesOf(body))
        if (auto* listener = FwDepId::firstTag<ATTRIB_EDGE_LISTENER>(edge, ATTRIB_EDGE_LISTENER::typeCode()))
            listener->lose();
}

} // namespace FwLocalMod
