#include "CI_SelectionSet.h"

#include <algorithm>

namespace {
std::vector<CI_SelectionSet::EntityType>& types()
{
    static std::vector<CI_SelectionSet::EntityType> list;
    return list;
}
} // namespace

bool CI_SelectionSet::registerEntityType(int type, const TsRxClass* cls, SelectionFactory factory)
{
    if (!cls || !factory)
        return false;
    auto& list = types();
    auto it = std::find_if(list.begin(), list.end(), [&](const EntityType& t) { return t.type == type; });
    if (it != list.end())
        *it = EntityType{type, cls, factory};
    else
        list.push_back(EntityType{type, cls, factory});
    return true;
}

bool CI_SelectionSet::unregisterEntityType(int type)
{
    auto& list = types();
    auto it = std::find_if(list.begin(), list.end(), [&](const EntityType& t) { return t.type == type; });
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

const CI_SelectionSet::EntityType* CI_SelectionSet::entityType(int type)
{
    for (const EntityType& t : types())
        if (t.type == type)
            return &t;
    return nullptr;
}

const std::vector<CI_SelectionSet::EntityType>& CI_SelectionSet::entityTypes() { return types(); }
