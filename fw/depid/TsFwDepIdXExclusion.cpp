/*
 * Attaches and detaches exclusion reactors on dependency ids, opening the id for write in each
 * call; attaching reports an object of another kind through its status, while removing passes over
 * it silently.
 */
#include "depid/TsFwDepIdXExclusion.h"

#include "depid/TsFwDepId.h"

#include <tsme/TsMeExclusionReactor.h>

FW_DEFINE_RUNTIME(TsFwDepIdXExclusion, TsFwXExclusion)

namespace {
constexpr TsMe::Status kNotADependencyId = static_cast<TsMe::Status>(1008);
} // namespace

TsMe::Status TsFwDepIdXExclusion::attachReactor(const TsDbObjectId& id, DbRef<TsMeExclusionReactor>& reactor)
{
    DbRef<TsFwDepId> depId(id, TsDb::kForWrite);
    // isOpen() is tested first, so the cast only sees an object that opened.
    if (!depId.isOpen() || TsFwDepId::cast(depId.get()) == nullptr)
        return kNotADependencyId;
    depId->attachReactor(reactor);
    return TsMe::eOk;
}

void TsFwDepIdXExclusion::removeReactor(const TsDbObjectId& id, DbRef<TsMeExclusionReactor>& reactor)
{
    DbRef<TsFwDepId> depId(id, TsDb::kForWrite);
    if (depId.isOpen() && TsFwDepId::cast(depId.get()) != nullptr)
        depId->removeReactor(reactor);
}
