// Mapping between the model body features work on and the body the host shows.
#include "part/TsFwPart.h"

#include <tsme/TsMeWriteAccess.h>

#include <gkr/entity_list.h>
#include <gkr/topology.h>

#include <vector>

ENTITY* TsFwPart::toLogical(ENTITY* entity) const
{
    // The displayed body is the model body itself unless the part is
    // mirrored; a mirrored part keeps a reflected copy for display only, and
    // an entity without a counterpart there stands for itself.
    auto* shown = static_cast<BODY*>(TsDbBody::body());
    if (!isMirrored() || entity == nullptr || shown == nullptr || shown == mPhysicalBody)
        return entity;
    if (ENTITY* mapped = findMirrorCounterpart(entity, mPhysicalBody, shown))
        return mapped;
    // The shown copy no longer matches the model body (it changed in place):
    // the copy is made again from it and asked once more.
    if (!rebuildShownCopy())
        return entity;
    shown = static_cast<BODY*>(TsDbBody::body());
    ENTITY* mapped = shown != nullptr ? findMirrorCounterpart(entity, mPhysicalBody, shown) : nullptr;
    return mapped != nullptr ? mapped : entity;
}

bool TsFwPart::rebuildShownCopy() const
{
    auto* self = const_cast<TsFwPart*>(this);
    if (isWriteEnabled())
        return self->setBody(mPhysicalBody) == Tsrn::eOk;
    // Held open for read by the caller: the open is upgraded for the rebuild.
    if (self->upgradeOpen() == Tsrn::eOk) {
        const bool done = self->setBody(mPhysicalBody) == Tsrn::eOk;
        self->downgradeOpen();
        return done;
    }
    TsMeWriteAccess access(objectId());
    auto* part = TsFwPart::cast(access.object());
    return part != nullptr && part->setBody(part->mPhysicalBody) == Tsrn::eOk;
}

ENTITY* TsFwPart::toPhysical(ENTITY* entity) const
{
    auto* shown = static_cast<BODY*>(TsDbBody::body());
    if (!isMirrored() || entity == nullptr || shown == nullptr || mPhysicalBody == nullptr ||
        shown == mPhysicalBody)
        return entity;
    ENTITY* mapped = findMirrorCounterpart(entity, shown, mPhysicalBody);
    return mapped != nullptr ? mapped : entity;
}

namespace {
template <class Map>
Fw::Status mapList(ENTITY_LIST& entities, Map map)
{
    std::vector<ENTITY*> mapped;
    for (int i = 0; i < entities.count(); ++i) {
        ENTITY* e = entities[i];
        if (e == nullptr)
            continue;
        ENTITY* m = map(e);
        if (m == nullptr)
            return Fw::eGenericError;
        mapped.push_back(m);
    }
    entities.clear();
    for (ENTITY* m : mapped)
        entities.add(m);
    return Fw::eOk;
}
} // namespace

Fw::Status TsFwPart::toLogical(ENTITY_LIST& entities) const
{
    return mapList(entities, [this](ENTITY* e) { return toLogical(e); });
}

Fw::Status TsFwPart::toPhysical(ENTITY_LIST& entities) const
{
    return mapList(entities, [this](ENTITY* e) { return toPhysical(e); });
}
