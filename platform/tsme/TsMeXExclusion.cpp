/*
 * Gives the default answers of the exclusion protocol, under which no node counts as excluded. The
 * ids are ignored, so a null id gets the same answer as a valid one. A refused attachReactor
 * leaves the caller's reference as it was, and removeReactor does nothing.
 */
#include "TsMeXExclusion.h"

#include <tsdb/TsRxClass.h>

TSRX_NO_CONS_DEFINE_MEMBERS(TsMeXExclusion, TsRxObject);

TsMeXExclusion::TsMeXExclusion() = default;
TsMeXExclusion::~TsMeXExclusion() = default;

bool TsMeXExclusion::isSuppressed(const TsDbObjectId&) const { return false; }
bool TsMeXExclusion::isVersioned(const TsDbObjectId&) const { return false; }
bool TsMeXExclusion::isExcluded(const TsDbObjectId&) const { return false; }
bool TsMeXExclusion::isUserExcluded(const TsDbObjectId&) const { return false; }
bool TsMeXExclusion::isComputeExcluded(const TsDbObjectId&) const { return false; }
bool TsMeXExclusion::isCombineExcluded(const TsDbObjectId&) const { return false; }
TsMe::Status TsMeXExclusion::attachReactor(const TsDbObjectId&, DbRef<TsMeExclusionReactor>&)
{
    return TsMe::eNotSupported;
}
void TsMeXExclusion::removeReactor(const TsDbObjectId&, DbRef<TsMeExclusionReactor>&) {}
