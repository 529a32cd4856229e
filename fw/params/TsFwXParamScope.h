#pragma once
// The parameter-scope protocol for other modules, by ids (1008 for an id that
// is null or no scope or parameter).
#include "app/FwRxClass.h"

#include <tsme/TsMeXParamMgr.h>

class TsFwXParamScope : public TsMeXParamScope {
public:
    FW_DECLARE_MEMBERS(TsFwXParamScope);

    int add(const TsDbObjectId& scope, const TsDbObjectId& param) const override;
    // As the parameters command deletes: a parameter a design table drives stays
    // (1000); users switch to a global namesake or get the expression in place
    // of the name.
    int deleteParam(const TsDbObjectId& scope, const TsDbObjectId& param) const override;
    int getNextName(const TsDbObjectId& scope, std::string& name) const override;
    int getNextGlobalName(const TsDbObjectId& scope, std::string& name) const override;
    int getNextArrayName(const TsDbObjectId& scope, std::string& name) const override;
    int lookup(const TsDbObjectId& scope, const char* name, TsDbObjectId& param) const override;
    int listParams(const TsDbObjectId& scope, std::vector<TsDbObjectId>& params, int ordered,
                   int userOnly) const override;
    bool isScopeEmpty(const TsDbObjectId& scope) const override;
    int getMergedParams(const TsDbObjectId& scope, const TsDbObjectId& source, const std::vector<TsDbObjectId>& ids,
                        std::vector<TsDbObjectId>& out, const std::string& prefix, bool force) const override;
};
