#pragma once
// The module's 13 system variables of a drawing, and the six registry
// defaults written at load.
#include <tsme/TsImSysVarManager.h>

class TsMeDatabaseContext;

struct FwSysVarDef {
    const char* name;
    TsImSysVarManager::Type type;
    int intDefault;
    double realDefault;
    const char* strDefault;  // string default, or null when it is a resource string
    unsigned resourceId;     // resource string of the default (0: none)
};

// The variables in registration order.
const FwSysVarDef* fwSysVarDefs(int* count);
const FwSysVarDef* fwSysVarDef(const char* name);

// Adds the 13 variables with their defaults to a drawing's manager.
void registerSystemVariables(TsImSysVarManager& mgr, TsMeDatabaseContext* ctx = nullptr);
// Copies each variable that reads from `source` into `target`.
void copySystemVariables(const TsImSysVarManager& source, TsImSysVarManager& target);
// A drawing of an older release: adds the variables it lacks among
// KVDISPCON, KVPARTSPFX, KVTOOLBODYPFX and KVCONDSP; below 2.0.0.0 KVCOMPSV is
// written as 1.
void addMissingSystemVariables(TsImSysVarManager& mgr, bool olderThan2000);
// True when any of those four is absent (the manager needs an update).
bool lacksNewerSystemVariables(const TsImSysVarManager& mgr);

struct FwRegistryDefault {
    const char* name;
    int value;
};
const FwRegistryDefault* fwRegistryDefaults(int* count);
// Writes each registry default that is absent from the product's settings.
void writeRegistryDefaults();
