#pragma once
// The parameter protocol for other modules: every operation takes ids (or a
// database), opens the objects itself, refuses (1008) an id that is null or no
// parameter (scope, database), and answers 1000 when the parameter's own
// operation fails.
#include "app/FwRxClass.h"

#include <tsme/TsMeXParam.h>

class TsFwXParam : public TsMeXParam {
public:
    FW_DECLARE_MEMBERS(TsFwXParam);

    int make(TsDbObjectId& out, const char* name, const TsDbObjectId& scope, const char* expression) const override;
    // Names resolve in the global scope (kGlobal), the active part's scope
    // (kActivePart: 1000 without a valid active part) or not at all.
    int evaluate(double& out, TsDbDatabase* db, const char* expression, int type, int quiet) const override;
    int getInputParams(std::vector<TsDbObjectId>& out, TsDbDatabase* db, const char* expression) const override;
    int getDependentParams(const TsDbObjectId& param, const TsDbObjectId& scope,
                           std::vector<TsDbObjectId>& out) const override;
    // Sets the text and computes the parameter; 1000 when either fails.
    int setNewValue(const TsDbObjectId& param, const char* expression) const override;
    int compute(const TsDbObjectId& param) const override;
    int getResult(const TsDbObjectId& param, double& out) const override;
    int setScaleFlag(const TsDbObjectId& param, int flag) const override;
    int scale(const TsDbObjectId& param, double factor) const override;
    bool isReferenced(const TsDbObjectId& param) const override;
    bool isUserDefined(const TsDbObjectId& param) const override;
    bool setUserDefined(const TsDbObjectId& param, int flag) const override;
    bool hasExternalDependents(const TsDbObjectId& param) const override;
    int setExternalDependents(const TsDbObjectId& param) const override;
    int clearExternalDependents(const TsDbObjectId& param) const override;
    int paramScope(const TsDbObjectId& param, TsDbObjectId& scope) const override;
    int databaseParamMgr(TsDbObjectId& mgr, TsDbDatabase* db) const override;
    int paramMgr(const TsDbObjectId& param, TsDbObjectId& mgr) const override;
    int name(const TsDbObjectId& param, std::string& out) const override;
    int validateName(const char* name) const override;
    int valueString(const TsDbObjectId& param, std::string& out) const override;
    std::string getComment(const TsDbObjectId& param) const override;
    int setComment(const TsDbObjectId& param, const char* comment) const override;
};
