#pragma once
// The exclusion protocol of dependency ids: the queries of every dependency
// node, and the attachment of outside clients' exclusion reactors to an id.
// An object that does not open as a dependency id answers 1008.
#include "depmgr/TsFwXExclusion.h"

class TsFwDepIdXExclusion : public TsFwXExclusion {
public:
    FW_DECLARE_MEMBERS(TsFwDepIdXExclusion);

    TsMe::Status attachReactor(const TsDbObjectId& id, DbRef<TsMeExclusionReactor>& reactor) override;
    void removeReactor(const TsDbObjectId& id, DbRef<TsMeExclusionReactor>& reactor) override;
};
