#pragma once
// The module's system variables at the host's command line: typing a name
// reads and sets the variable of the current drawing, as the host's own
// variables are read and set.
#include <tsrn/TsRnSysVars.h>

class TsImSysVarManager;

class FwSysVarProvider : public TsRnSysVarProvider {
public:
    bool hasVar(const char* name) const override;
    int getVar(const char* name, resbuf* rb) const override;
    int setVar(const char* name, const resbuf* rb) override;

    // Adds the provider to the host (load) and takes it away (unload).
    static void install();
    static void uninstall();

    // The manager of the current drawing, made with the defaults on first use.
    static TsImSysVarManager* currentManager();
    // Forgets the current drawing's manager (the drawing is unloaded).
    static void forgetCurrentDrawing();
    // Forgets the managers of every drawing (unload).
    static void clearManagers();
};
