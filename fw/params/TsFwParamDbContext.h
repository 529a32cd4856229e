#pragma once
// The database context of parameters made inside another operation (a clone,
// a merge): a dependency-node context that also names the parameter manager.
#include "depmgr/TsFwDepNodeDbContext.h"

#include <tsme/DbRef.h>

class TsFwParamMgr;

class TsFwParamDbContext : public TsFwDepNodeDbContext {
public:
    TsFwParamDbContext() = default;
    TsFwParamDbContext(TsDbDatabase* db, TsMeScope* scope, int persistence, const DbRef__TsFwDepMgr& depMgr,
                       const DbRef<TsFwParamMgr>& paramMgr, int doConnect)
        : TsFwDepNodeDbContext(db, scope, persistence, depMgr, doConnect), mParamMgr(paramMgr)
    {}
    TsFwParamDbContext(const TsFwDepNodeDbContext& ctx, const DbRef<TsFwParamMgr>& paramMgr)
        : TsFwDepNodeDbContext(ctx), mParamMgr(paramMgr)
    {}

    const DbRef<TsFwParamMgr>& getParamMgr() const { return mParamMgr; }
    void setParamMgr(const DbRef<TsFwParamMgr>& mgr) { mParamMgr = mgr; }

private:
    DbRef<TsFwParamMgr> mParamMgr;
};
