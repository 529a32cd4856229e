/*
 * Carries the module through the host's load, unload and drawing messages. The entry point passes
 * each message to one sequence: load() brings in the sibling modules, resources and message file
 * before it registers classes and the service, and unload() takes these down again. Drawing
 * messages add and remove what belongs to a single drawing. A shared state word closes the entry
 * after a failed load, and a trace records the steps as they run.
 */
#include "FwModule.h"
#include "app/FwCommands.h"
#include "FwHostCalls.h"
#include "FwLoadSteps.h"
#include "FwSysVarProvider.h"
#include "app/FwSysVars.h"
#include "app/TsFwAppl.h"
#include "app/TsFwService.h"
#include "app/msgfile/MessageFile.h"

#include <tsme/TsMeClassInitializer.h>
#include <tsme/TsMeDbUtil.h>
#include <tsme/TsMeModUtil.h>
#include <tsme/TsMeServiceRegistry.h>
#include <tsdb/TsRxDictionary.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRxEntry.h>
#include <vmekcom/FormwellComApi.h>

namespace FwModule {

namespace {

// Per-process state of the module.
int gState = kLoaded;
// Set only once the message file has loaded, so that unload() closes it only when there is one to
// close.
bool gMessageFileOpen = false;
// The holders must be kept until shutdown, since destroying them is what detaches the extensions.
void* gProtocolExtensions = nullptr;
void* gDataProviders = nullptr;
std::vector<std::string> gTrace;

// Steps are only appended; neither unload() nor resetState() empties the trace, so a second load
// continues the same list.
void note(const char* step) { gTrace.emplace_back(step); }

// Used for loading and, in the same direction, for unloading.
constexpr int kSiblingLoadOrder[] = {0, 5, 7, 4, 6};
// Module 4 appears only in the load order: failing to load it ends the load, but its availability
// is not asked.
constexpr int kSiblingAskOrder[] = {5, 7, 6, 0};

// The result becomes the module's state word; 0 is kLoaded.
int initApplication(void* appId)
{
    note("initApplication");
    FwHostCalls::initModuleMfc();
    FwHostCalls::fetchMainWindow();
    FormwellComApi::mpFwComApi = FwLoadSteps::createCommonApi();

    // Classes come first because the class filters and selection types below look them up by name
    // and silently skip a name that is not registered.
    initTsMeClasses(FW_APP_NAME);
    tsrxBuildClassHierarchy();
    note("initTsMeClasses");

    gProtocolExtensions = FwLoadSteps::registerClassProtocolExtensions();
    gDataProviders = FwLoadSteps::registerDataProviderExtensions();
    FwLoadSteps::registerLongTransactionClassFilters();

    // No pointer to the service or its reactors is kept here; shutdown gets all three back from
    // the registry.
    auto* service = new TsFwService;
    TsMeEditorReactor* editorReactor = FwLoadSteps::createEditorReactor();
    TsMeDocManagerReactor* docReactor = FwLoadSteps::createDocManagerReactor();
    TsMeServiceRegistry::registerService(FW_APP_NAME, service, 0, "Formwell", "7.0.42.2", editorReactor,
                                         docReactor, &TsFwService::TsFwServiceInitFunction,
                                         &TsFwService::TsFwServiceClearFunction,
                                         &TsFwService::TsFwServiceAuditFunction, [](int) { return 1; });
    TsMeServiceRegistry::registerDependency(service, 6);
    note("registerService");

    FwLoadSteps::registerSelectionEntityTypes();
    writeRegistryDefaults();
    FwSysVarProvider::install();
    return 0;
}

void shutdownApplication()
{
    // Data providers were registered last and go first, in the reverse of the load order.
    FwLoadSteps::deleteDataProviderExtensions(gDataProviders);
    gDataProviders = nullptr;
    note("deleteDataProviderExtensions");
    FwLoadSteps::unregisterClassProtocolExtensions(gProtocolExtensions);
    gProtocolExtensions = nullptr;
    note("unregisterClassProtocolExtensions");

    // Selection types were registered with class pointers, so they are withdrawn before the
    // classes are removed.
    FwLoadSteps::unregisterSelectionEntityTypes();
    removeTsMeClasses(FW_APP_NAME);
    note("removeTsMeClasses");
    FwHostCalls::termModuleMfc();
    note("termModuleMfc");
    FormwellComApi::destroyApiPtr();
    note("destroyApiPtr");

    // If no service is found, all three pointers stay null and the deletes below do nothing.
    TsFwService* service = TsFwService::cast(TsMeServiceRegistry::service(FW_APP_NAME));
    TsMeEditorReactor* editorReactor = nullptr;
    TsMeDocManagerReactor* docReactor = nullptr;
    if (service) {
        // The registry finds the reactors through the service, so they are fetched before
        // removeService().
        editorReactor = TsMeServiceRegistry::editorReactor(service);
        docReactor = TsMeServiceRegistry::docManagerReactor(service);
        service->onUnload();
        note("onUnload");
        TsMeServiceRegistry::removeService(service);
        note("removeService");
    }
    FwLoadSteps::deleteDocManagerReactor(docReactor);
    note("deleteDocManagerReactor");
    FwLoadSteps::deleteEditorReactor(editorReactor);
    note("deleteEditorReactor");
    delete service;
    note("deleteService");

    FwSysVarProvider::uninstall();
    TsFwAppl::freeResource();
    note("freeResource");
    destroyRegisteredCommands();
    note("destroyRegisteredCommands");
}

} // namespace

int state() { return gState; }
void resetState() { gState = kLoaded; }
bool messageFileOpenFlag() { return gMessageFileOpen; }
const std::vector<std::string>& trace() { return gTrace; }

// Stops at the first failure: if module 7 does not load, 4 and 6 are not tried.
bool loadSiblingModules()
{
    note("loadSiblingModules");
    for (int id : kSiblingLoadOrder)
        if (!TsMeModUtil::loadModule(id))
            return false;
    return true;
}

// True only if the engine's service entry exists and each module asked about is available.
bool siblingModulesAvailable()
{
    TsRxDictionary* services = tsrxServiceDictionary();
    const bool engine = services && services->at("TsMeServices");
    bool all = true;
    for (int id : kSiblingAskOrder) // every module is asked, whatever the earlier answers
        all = TsMeModUtil::isModuleAvailable(id) && all;
    return engine && all;
}

void unloadSiblingModules()
{
    note("unloadSiblingModules");
    for (int id : kSiblingLoadOrder)
        TsMeModUtil::unloadModule(id);
}

// Each stage needs the one before it, and any failure sets kFailed before initApplication() has
// registered anything.
void load(void* appId)
{
    if (!loadSiblingModules()) {
        gState = kFailed;
        return;
    }
    FwHostCalls::declareToDynamicLinker(appId);
    TsMeDbUtil::setLocale();

    const bool available = siblingModulesAvailable();
    // The short circuit keeps resources from being loaded when a sibling is missing.
    const bool resource = available && TsFwAppl::loadResource();
    bool messages = false;
    if (available && resource) {
        FwHostCalls::connectMessageFile();
        // The reader's file search and alerts go through the host, so it must be connected before
        // the file is read.
        messages = loadMessageFile() == TSRT_NORM;
        if (messages) {
            gMessageFileOpen = true;
            note("loadMessageFile");
        }
    }
    if (!available || !resource || !messages) {
        gState = kFailed;
        return;
    }
    gState = initApplication(appId);
    FwLoadSteps::registerHoleNoteService(1);
}

void unload(void*)
{
    // Undoes the last step of load() first, while the service and classes still exist.
    FwLoadSteps::registerHoleNoteService(2);
    note("releaseHoleNoteService");
    shutdownApplication();
    removeCommandGroup();
    note("removeCommandGroup");
    unloadSiblingModules();
    if (gMessageFileOpen) {
        closeMessageFile();
        gMessageFileOpen = false;
        note("closeMessageFile");
    }
}

// Commands go only at unload, whereas the Lisp functions are defined for each drawing and
// undefined when it closes.
void drawingLoaded()
{
    registerCommandsOnce();
    note("registerCommandsOnce");
    defineLispFunctions();
    note("defineLispFunctions");
    FwSysVarProvider::ensureManager(tsrnCurrentDatabase());
    // Queued, not run at once, so it executes after this message and therefore after any change
    // ensureManager() made to the drawing.
    FwHostCalls::queueExpression("(klvxresetdbmod)");
    note("queueResetDbmod");
}

void drawingUnloaded()
{
    undefineLispFunctions();
    note("undefineLispFunctions");
}

} // namespace FwModule

// Default visibility exports the symbol even in a build that hides others. The result is 0 for
// every message, so a failed load shows only in state().
extern "C" __attribute__((visibility("default"))) int tsrxEntryPoint(unsigned msg, void* appId)
{
    // After a failed load every message is ignored, unload included.
    if (FwModule::state() == FwModule::kFailed)
        return 0;
    switch (msg) {
    case TsRx::kLoadModule:
        FwModule::load(appId);
        break;
    case TsRx::kUnloadModule:
        FwModule::unload(appId);
        break;
    case TsRx::kDrawingLoaded:
        FwModule::drawingLoaded();
        break;
    case TsRx::kDrawingUnloaded:
        FwModule::drawingUnloaded();
        break;
    case TsRx::kScriptFunction:
        dispatchLispFunction();
        break;
    default:
        break;
    }
    return 0;
}
