/*
 * Remembers a scope version per database, with entries only for those set below the current
 * version; a database without an entry answers the current one.
 */
#include "TsKdScope.h"
#include "TsRfGeom.h"

#include <map>

namespace {
std::map<const TsDbDatabase*, int>& versions()
{
    static std::map<const TsDbDatabase*, int> table;
    return table;
}
} // namespace

int tskdScopeDatabaseVersion(const TsDbDatabase* database)
{
    auto it = versions().find(database);
    return it == versions().end() ? TsRfGeom::kCurrentScopeVersion : it->second;
}

bool tskdSetScopeDatabaseVersion(const TsDbDatabase* database, int version)
{
    if (version < 1 || version > TsRfGeom::kCurrentScopeVersion)
        return false;
    // Setting the current version removes the entry, since absence already means it.
    if (version == TsRfGeom::kCurrentScopeVersion)
        versions().erase(database);
    else
        versions()[database] = version;
    return true;
}
