#pragma once
// The module's system variables at the host's command line: typing a name
// reads and sets the variable of the current drawing, as the host's own
// variables are read and set. Each drawing keeps its variables in the
// manager stored under "FWSYSVARMGR" in its named-object dictionary.
#include <tsdb/TsDbObjectId.h>
#include <tsrn/TsRnSysVars.h>

class TsDbDatabase;

class FwSysVarProvider : public TsRnSysVarProvider {
public:
    bool hasVar(const char* name) const override;
    int getVar(const char* name, resbuf* rb) const override;
    int setVar(const char* name, const resbuf* rb) override;

    // Adds the provider to the host (load) and takes it away (unload).
    static void install();
    static void uninstall();

    // The drawing's manager: made with the defaults when the drawing has none;
    // a manager of an older drawing gets the variables it lacks. Null id when
    // the drawing cannot take it.
    static TsDbObjectId ensureManager(TsDbDatabase* db);
    // The drawing's manager, or a null id.
    static TsDbObjectId managerId(TsDbDatabase* db);
    // The drawing's entry leads to a manager that was left out of it (damaged).
    static bool managerLost(TsDbDatabase* db);
};

constexpr const char* kFwSysVarMgrKey = "FWSYSVARMGR";
