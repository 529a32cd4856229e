/*
 * Keeps a scope's members in two containers that must change together: the vector holds the order
 * of adding, the set answers membership and turns away duplicates.
 */
#include "TsMeScope.h"

#include "TsMeStatus.h"

#include <algorithm>

int TsMeScope::add(const TsDbObjectId& id, int flags)
{
    if (flags != 0 || isDefault())
        return TsMe::eNotSupported;
    if (id.isNull())
        return TsMe::eFail;
    // Adding a member again still answers eOk.
    if (mIndex.insert(id).second)
        mMembers.push_back(id);
    return TsMe::eOk;
}

int TsMeScope::remove(const TsDbObjectId& id)
{
    if (mIndex.erase(id) == 0)
        return TsMe::eNotFound;
    mMembers.erase(std::find(mMembers.begin(), mMembers.end(), id));
    return TsMe::eOk;
}

bool TsMeScope::contains(const TsDbObjectId& id) const
{
    return mIndex.count(id) != 0;
}

TsMeScope* TsMeScope::defaultScope()
{
    static TsMeScope gDefault;
    return &gDefault;
}
