#pragma once
// Protocol through which the product's other modules ask whether a graph node
// is excluded from computation, by object id. A module attaches its
// implementation to its node class; the base answers false to every query.
#include <tsdb/TsDbObjectId.h>
#include <tsdb/TsRxObject.h>

class TsMeXExclusion : public TsRxObject {
    TSRX_DECLARE_MEMBERS(TsMeXExclusion);

    TsMeXExclusion();
    ~TsMeXExclusion() override;

    virtual bool isSuppressed(const TsDbObjectId& id) const;
    virtual bool isVersioned(const TsDbObjectId& id) const;
    virtual bool isExcluded(const TsDbObjectId& id) const;
    virtual bool isUserExcluded(const TsDbObjectId& id) const;
    virtual bool isComputeExcluded(const TsDbObjectId& id) const;
    virtual bool isCombineExcluded(const TsDbObjectId& id) const;
};
