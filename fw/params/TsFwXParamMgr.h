#pragma once
// The parameter-manager protocol for other modules: every operation takes ids,
// opens the objects itself and refuses (1008) an id that is null or not of the
// expected class.
#include "app/FwRxClass.h"

#include <tsme/TsMeXParamMgr.h>

class TsFwXParamMgr : public TsMeXParamMgr {
public:
    FW_DECLARE_MEMBERS(TsFwXParamMgr);

    int globalScope(const TsDbObjectId& mgr, TsDbObjectId& scope) const override;
    bool isGlobalScope(const TsDbObjectId& mgr, const TsDbObjectId& scope) const override;
    int partScope(const TsDbObjectId& part, TsDbObjectId& scope) const override;
    int partFromScope(const TsDbObjectId& mgr, const TsDbObjectId& scope, TsDbObjectId& part) const override;
    int setLookupScope(const TsDbObjectId& mgr, const TsDbObjectId& part) const override;
    // The part's scope stays the lookup scope afterwards.
    int lookup(const TsDbObjectId& mgr, const char* name, const TsDbObjectId& part,
               TsDbObjectId& param) const override;
    bool isTableDriven(const TsDbObjectId& mgr) const override;
    int table(const TsDbObjectId& mgr, TsDbObjectId& table) const override;
    int attachTable(const TsDbObjectId& mgr, const TsDbObjectId& table) const override;
    int detachTable(const TsDbObjectId& mgr) const override;
    int registUsedGlobalVariable(const TsDbObjectId& mgr, const TsDbObjectId& param) const override;
};
