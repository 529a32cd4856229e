/*
 * Translates kernel topology into the host's sub-entity paths and switches their highlight on or
 * off. The part is opened for reading and its body supplies the numbering: subentOf finds an
 * entity's kind and position, which is joined to the instance's object ids to form the path. A
 * single entity goes through the list version.
 */
#include "select/FwSubEntHighlight.h"

#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"

#include <gkr/api.h>

#include <tsdb/entities/TsDbSubentId.h>

#include <algorithm>
#include <vector>

namespace {

// The entity's sub-entity id in the body: null when it is not a face, edge or
// vertex of that body.
TsDbSubentId subentOf(const BODY* body, ENTITY* entity)
{
    struct Kind {
        bool matches;
        gkr_kind kind;
        TsDb::SubentType type;
    };
    // The runtime type picks the row, and the row ties the kernel's kind to the host's type; a
    // null entity matches none and ends as a null id.
    const Kind kinds[] = {
        {dynamic_cast<FACE*>(entity) != nullptr, GK_FACE, TsDb::kFaceSubentType},
        {dynamic_cast<EDGE*>(entity) != nullptr, GK_EDGE, TsDb::kEdgeSubentType},
        {dynamic_cast<VERTEX*>(entity) != nullptr, GK_VERTEX, TsDb::kVertexSubentType},
    };
    for (const Kind& k : kinds) {
        if (!k.matches)
            continue;
        const std::vector<ENTITY*>& all = body->entities(k.kind);
        const auto at = std::find(all.begin(), all.end(), entity);
        // Host markers count from 1, so the third face, at offset 2, becomes face 3.
        if (at != all.end())
            return TsDbSubentId(k.type, static_cast<std::intptr_t>(at - all.begin()) + 1);
    }
    return TsDbSubentId();
}

} // namespace

void highlightSubEnts(const ENTITY_LIST& entities, const TsFwPartInstance& instance, int on)
{
    DbRef<TsFwPart> part(instance.part().id(), TsDb::kForRead);
    const BODY* body = part.isOpen() ? part->getBody() : nullptr;
    if (body == nullptr)
        return;
    // The instance's path runs from the part out; the host's from the outermost in.
    std::vector<TsDbObjectId> ids(instance.idArray().rbegin(), instance.idArray().rend());
    // An instance without ids still needs a path to the entity, so the part's own id stands as the
    // whole path.
    if (ids.empty())
        ids.push_back(part->objectId());
    for (int i = 0; i < entities.count(); ++i) {
        const TsDbSubentId subent = subentOf(body, entities[i]);
        // An entity this body does not hold is passed over, and the rest of the list is still
        // handled.
        if (subent.type() == TsDb::kNullSubentType)
            continue;
        const TsDbFullSubentPath path(ids, subent);
        if (on != 0)
            part->highlight(path);
        else
            part->unhighlight(path);
    }
}

void highlightSubEnt(ENTITY* entity, const TsFwPartInstance& instance, int on)
{
    if (entity == nullptr)
        return;
    ENTITY_LIST one;
    one.add(entity);
    highlightSubEnts(one, instance, on);
}
