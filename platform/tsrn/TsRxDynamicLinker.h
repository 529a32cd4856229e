#pragma once
// The host's dynamic linker as modules see it: the one object of this class stands in
// the system registry under "DynamicLinker" (TSRX_DYNAMIC_LINKER_KEY) from the moment
// the host library is loaded. A module declares itself to it at load, naming itself by
// the application id the host gave it.
#include <tsdb/TsRxObject.h>

#define TSRX_DYNAMIC_LINKER_KEY "DynamicLinker"

class TsRnModule;

class TsRxDynamicLinker : public TsRxObject {
    TSRX_DECLARE_MEMBERS(TsRxDynamicLinker);

    // Records the loaded module with this application id as an application of the host.
    // False when no loaded module has that id.
    bool registerApplication(void* appId);
    // Keeps the module loaded: a script's request to unload it is refused from then on
    // (the host still unloads it when it ends). False when no loaded module has that id.
    bool lockApplication(void* appId);
    bool unlockApplication(void* appId);

    // The loaded module with this application id, or null.
    static TsRnModule* moduleOf(void* appId);

private:
    // Sets one declaration of the module with this id; false when none is loaded.
    static bool declare(void* appId, void (TsRnModule::*set)(bool), bool on);
};

// The linker entered in the system registry.
TsRxDynamicLinker* tsrxDynamicLinker();
