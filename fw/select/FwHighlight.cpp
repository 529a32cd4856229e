#include "select/FwHighlight.h"

#include "part/TsFwPart.h"

#include <gkr/api.h>
#include <tsdb/entities/TsDbSubentId.h>

#include <vector>

bool FwSelect::highlightSubEnt(ENTITY* entity, const TsFwPartInstance& instance, int on)
{
    if (entity == nullptr)
        return false;
    DbRef<TsFwPart> part(instance.part().id(), TsDb::kForRead);
    if (!part.isOpen())
        return false;
    const BODY* body = dynamic_cast<const BODY*>(part->body());
    TsDbSubentId sub;
    if (body == nullptr || !TsFwPart::subentIdIn(body, entity, sub))
        return false;
    // The instance lists the part first, then the references from the
    // innermost out; a path runs from the outermost reference in.
    const std::vector<TsDbObjectId>& chain = instance.idArray();
    std::vector<TsDbObjectId> path(chain.rbegin(), chain.rend());
    if (path.empty())
        path.push_back(part->objectId());
    const TsDbFullSubentPath full(path, sub);
    return (on != 0 ? part->highlight(full) : part->unhighlight(full)) == Tsrn::eOk;
}

void FwSelect::highlightSubEnts(const ENTITY_LIST& entities, const TsFwPartInstance& instance, int on)
{
    // Unhighlighting undoes the highlights newest first.
    const int n = entities.count();
    for (int k = 0; k < n; ++k) {
        const int i = on != 0 ? k : n - 1 - k;
        if (entities[i] != nullptr)
            highlightSubEnt(entities[i], instance, on);
    }
}
