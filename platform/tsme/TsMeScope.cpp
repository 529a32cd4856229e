#include "TsMeScope.h"

#include "TsMeStatus.h"

#include <algorithm>

int TsMeScope::add(const TsDbObjectId& id, int flags)
{
    if (flags != 0 || isDefault())
        return TsMe::eNotSupported;
    if (id.isNull())
        return TsMe::eFail;
    if (!contains(id))
        mMembers.push_back(id);
    return TsMe::eOk;
}

int TsMeScope::remove(const TsDbObjectId& id)
{
    const auto it = std::find(mMembers.begin(), mMembers.end(), id);
    if (it == mMembers.end())
        return TsMe::eNotFound;
    mMembers.erase(it);
    return TsMe::eOk;
}

bool TsMeScope::contains(const TsDbObjectId& id) const
{
    return std::find(mMembers.begin(), mMembers.end(), id) != mMembers.end();
}

TsMeScope* TsMeScope::defaultScope()
{
    static TsMeScope gDefault;
    return &gDefault;
}
