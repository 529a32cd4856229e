#pragma once
// Protocol through which the product's other modules ask whether a graph node
// is excluded from computation, by object id. A module attaches its
// implementation to its node class; the base answers false to every query.
#include <tsdb/TsDbObjectId.h>
#include <tsdb/TsRxObject.h>
#include <tsme/DbRef.h>
#include <tsme/TsMeStatus.h>

class TsMeExclusionReactor;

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
    // Attaching an outside client's reactor to the object with the id, and
    // removing it. The base offers neither (eNotSupported, nothing removed).
    virtual TsMe::Status attachReactor(const TsDbObjectId& id, DbRef<TsMeExclusionReactor>& reactor);
    virtual void removeReactor(const TsDbObjectId& id, DbRef<TsMeExclusionReactor>& reactor);
};
