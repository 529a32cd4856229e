/*
 * Turns an application id into the loaded module that carries it and sets flags on that module.
 * The public calls go through declare, which finds the module with moduleOf and calls the setter
 * it was handed, so an unknown id changes nothing and gives false. The linker object keeps no
 * state of its own.
 */
#include <tsrn/TsRxDynamicLinker.h>
#include <tsrn/TsRnModules.h>

#include <tsdb/TsRxClass.h>
#include <tsdb/TsRxDictionary.h>

TSRX_NO_CONS_DEFINE_MEMBERS(TsRxDynamicLinker, TsRxObject);

TsRnModule* TsRxDynamicLinker::moduleOf(void* appId)
{
    if (appId == nullptr)
        return nullptr;
    for (TsRnModule* m : TsRnModules::instance().modules())
        if (m->appId() == appId)
            return m;
    return nullptr;
}

bool TsRxDynamicLinker::declare(void* appId, void (TsRnModule::*set)(bool), bool on)
{
    TsRnModule* m = moduleOf(appId);
    if (m == nullptr)
        return false;
    (m->*set)(on);
    return true;
}

bool TsRxDynamicLinker::registerApplication(void* appId) { return declare(appId, &TsRnModule::setApplication, true); }
bool TsRxDynamicLinker::lockApplication(void* appId) { return declare(appId, &TsRnModule::setLocked, true); }
bool TsRxDynamicLinker::unlockApplication(void* appId) { return declare(appId, &TsRnModule::setLocked, false); }

TsRxDynamicLinker* tsrxDynamicLinker()
{
    // One linker per process, entered in the system registry on first use.
    static TsRxDynamicLinker* linker = [] {
        // Never deleted, so the registry's pointer stays valid until the process ends.
        auto* l = new TsRxDynamicLinker;
        tsrxSysRegistry()->atPut(TSRX_DYNAMIC_LINKER_KEY, l);
        return l;
    }();
    return linker;
}

// In the registry before any module is loaded and looks for it.
static const bool gLinkerRegistered = (tsrxDynamicLinker(), true);
