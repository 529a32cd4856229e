#pragma once
// The parameter protocol through which the product's other modules reach one
// parameter by object id (and evaluate texts), without linking the module that
// implements it. Statuses as the manager's protocol (TsMeXParamMgr.h): 0 done,
// 1000 failed or found nothing, 1008 an argument missing or of the wrong class.
// The base answers TsMe::eNotSupported (false, empty) to everything.
#include <tsdb/TsDbObjectId.h>
#include <tsdb/TsRxObject.h>

#include <string>
#include <vector>

class TsDbDatabase;

class TsMeXParam : public TsRxObject {
    TSRX_DECLARE_MEMBERS(TsMeXParam);

    // Where names of an evaluated text are looked up.
    enum EvalType { kGlobal = 1, kActivePart = 2, kNoNames = 0 };

    TsMeXParam();
    ~TsMeXParam() override;

    virtual int make(TsDbObjectId& out, const char* name, const TsDbObjectId& scope, const char* expression) const;
    virtual int evaluate(double& out, TsDbDatabase* db, const char* expression, int type, int quiet) const;
    virtual int getInputParams(std::vector<TsDbObjectId>& out, TsDbDatabase* db, const char* expression) const;
    virtual int getDependentParams(const TsDbObjectId& param, const TsDbObjectId& scope,
                                   std::vector<TsDbObjectId>& out) const;
    virtual int setNewValue(const TsDbObjectId& param, const char* expression) const;
    virtual int compute(const TsDbObjectId& param) const;
    virtual int getResult(const TsDbObjectId& param, double& out) const;
    virtual int setScaleFlag(const TsDbObjectId& param, int flag) const;
    virtual int scale(const TsDbObjectId& param, double factor) const;
    virtual bool isReferenced(const TsDbObjectId& param) const;
    virtual bool isUserDefined(const TsDbObjectId& param) const;
    virtual bool setUserDefined(const TsDbObjectId& param, int flag) const;
    virtual bool hasExternalDependents(const TsDbObjectId& param) const;
    virtual int setExternalDependents(const TsDbObjectId& param) const;
    virtual int clearExternalDependents(const TsDbObjectId& param) const;
    virtual int paramScope(const TsDbObjectId& param, TsDbObjectId& scope) const;
    virtual int databaseParamMgr(TsDbObjectId& mgr, TsDbDatabase* db) const;
    virtual int paramMgr(const TsDbObjectId& param, TsDbObjectId& mgr) const;
    virtual int name(const TsDbObjectId& param, std::string& out) const;
    virtual int validateName(const char* name) const;
    virtual int valueString(const TsDbObjectId& param, std::string& out) const;
    virtual std::string getComment(const TsDbObjectId& param) const;
    virtual int setComment(const TsDbObjectId& param, const char* comment) const;
};
