/*
 * Hides, shows and erases provisional dimensions while one kind is swapped for another. A hidden
 * entity's name goes on the caller's list, restoring takes it off again, and
 * eraseReplacedDimensions settles whatever is left. Entities are addressed by name and opened for
 * write only for the moment of the change; one that cannot be found or opened is skipped without a
 * report.
 */
#include "sketch/commands/FwDimKinds.h"

#include <tsdb/entities/TsDbEntity.h>
#include <tsme/DbRef.h>
#include <tsrn/TsRnCodes.h>

#include <algorithm>

namespace {
bool sameName(const std::array<std::intptr_t, 2>& entry, const TdsName name)
{
    return entry[0] == name[0] && entry[1] == name[1];
}

void setVisible(const TdsName name, bool visible)
{
    TsDbObjectId id;
    if (tsdbGetObjectId(id, name) != Tsrn::eOk)
        return;
    DbRef<TsDbEntity> entity(id, TsDb::kForWrite);
    if (!entity.isOpen())
        return;
    entity->setVisibility(visible ? TsDb::kVisible : TsDb::kInvisible);
    entity->draw();
}
} // namespace

void hideReplacedDimension(FwDim::ReplacedList& list, const TdsName name)
{
    list.push_back({name[0], name[1]});
    setVisible(name, false);
}

void restoreReplacedDimension(FwDim::ReplacedList& list, const TdsName name)
{
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return sameName(e, name); });
    if (it == list.end())
        return;
    // Shown before the list entry goes, and the entry goes even if the entity could not be opened.
    setVisible(name, true);
    list.erase(it);
}

void eraseReplacedDimensions(bool erase, FwDim::ReplacedList& list)
{
    if (erase)
        for (const auto& e : list) {
            const TdsName name = {e[0], e[1]};
            eraseEntityByName(name);
        }
    list.clear();
}

int eraseEntityByName(const TdsName name)
{
    if (tdsNameNull(name))
        return TSRT_NORM;
    TsDbObjectId id;
    if (tsdbGetObjectId(id, name) != Tsrn::eOk)
        return TSRT_NORM;
    DbRef<TsDbObject> object(id, TsDb::kForWrite);
    if (!object.isOpen() || object->isErased())
        return TSRT_NORM;
    object->erase();
    if (auto* entity = TsDbEntity::cast(object.get()))
        entity->draw();
    return TSRT_NORM;
}
