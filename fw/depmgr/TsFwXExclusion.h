#pragma once
// The exclusion protocol of dependency nodes, attached to the node class while
// the module is loaded: other modules ask by object id whether a node is
// suppressed, versioned or excluded, and how. An id that does not open for
// read as a dependency node answers false to every query.
#include "app/FwRxClass.h"

#include <tsme/TsMeXExclusion.h>

class TsFwXExclusion : public TsMeXExclusion {
public:
    FW_DECLARE_MEMBERS(TsFwXExclusion);

    bool isSuppressed(const TsDbObjectId& id) const override;
    bool isVersioned(const TsDbObjectId& id) const override;
    bool isExcluded(const TsDbObjectId& id) const override;
    // Excluded by the user (no exclusion through another node; not whether
    // the node is excluded at all).
    bool isUserExcluded(const TsDbObjectId& id) const override;
    // Excluded as a dependent / as a codependent of an excluded node.
    bool isComputeExcluded(const TsDbObjectId& id) const override;
    bool isCombineExcluded(const TsDbObjectId& id) const override;
};
