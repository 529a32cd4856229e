#pragma once
// Protocols through which the product's other modules reach a drawing's
// parameter manager and parameter scopes by object id, without linking the
// module that implements them. Statuses: 0 done, 1000 the object was valid but
// the operation failed or found nothing, 1008 an argument is missing or not of
// the expected class. The bases answer TsMe::eNotSupported (and false) to
// everything.
#include <tsdb/TsDbObjectId.h>
#include <tsdb/TsRxObject.h>

#include <string>
#include <vector>

class TsMeXParamMgr : public TsRxObject {
    TSRX_DECLARE_MEMBERS(TsMeXParamMgr);

    TsMeXParamMgr();
    ~TsMeXParamMgr() override;

    virtual int globalScope(const TsDbObjectId& mgr, TsDbObjectId& scope) const;
    virtual bool isGlobalScope(const TsDbObjectId& mgr, const TsDbObjectId& scope) const;
    virtual int partScope(const TsDbObjectId& part, TsDbObjectId& scope) const;
    virtual int partFromScope(const TsDbObjectId& mgr, const TsDbObjectId& scope, TsDbObjectId& part) const;
    virtual int setLookupScope(const TsDbObjectId& mgr, const TsDbObjectId& part) const;
    virtual int lookup(const TsDbObjectId& mgr, const char* name, const TsDbObjectId& part,
                       TsDbObjectId& param) const;
    virtual bool isTableDriven(const TsDbObjectId& mgr) const;
    virtual int table(const TsDbObjectId& mgr, TsDbObjectId& table) const;
    virtual int attachTable(const TsDbObjectId& mgr, const TsDbObjectId& table) const;
    virtual int detachTable(const TsDbObjectId& mgr) const;
    virtual int registUsedGlobalVariable(const TsDbObjectId& mgr, const TsDbObjectId& param) const;
};

class TsMeXParamScope : public TsRxObject {
    TSRX_DECLARE_MEMBERS(TsMeXParamScope);

    TsMeXParamScope();
    ~TsMeXParamScope() override;

    virtual int add(const TsDbObjectId& scope, const TsDbObjectId& param) const;
    virtual int deleteParam(const TsDbObjectId& scope, const TsDbObjectId& param) const;
    virtual int getNextName(const TsDbObjectId& scope, std::string& name) const;
    virtual int getNextGlobalName(const TsDbObjectId& scope, std::string& name) const;
    virtual int getNextArrayName(const TsDbObjectId& scope, std::string& name) const;
    virtual int lookup(const TsDbObjectId& scope, const char* name, TsDbObjectId& param) const;
    virtual int listParams(const TsDbObjectId& scope, std::vector<TsDbObjectId>& params, int ordered,
                           int userOnly) const;
    virtual bool isScopeEmpty(const TsDbObjectId& scope) const;
    virtual int getMergedParams(const TsDbObjectId& scope, const TsDbObjectId& source,
                                const std::vector<TsDbObjectId>& ids, std::vector<TsDbObjectId>& out,
                                const std::string& prefix, bool force) const;
};
