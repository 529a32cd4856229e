#include "FwHostCalls.h"
#include "app/msgfile/MessageFileHost.h"

#include <mfc/MfcApp.h>
#include <qit/QITService.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsRxDictionary.h>
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdFindFile.h>
#include <tsrn/TsEdMisc.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnScript.h>
#include <tsrn/TsRxDynamicLinker.h>
#include <tsrn/TsUtil.h>

#include <dlfcn.h>

namespace FwHostCalls {

namespace {
void* gMainWindow = nullptr;
AFX_EXTENSION_MODULE gMfcModule;

int findOnSupportPath(const char* name, char* result, int size) { return tsedFindFile(name, result, size); }
void printOnCommandLine(const char* text) { tsutPrintf("%s", text); }
void showAlert(const char* text) { tsedAlert(text); }
} // namespace

// The module's own file stands as its instance handle, as a loaded image does.
void initModuleMfc()
{
    Dl_info info{};
    HMODULE self = nullptr;
    if (dladdr(reinterpret_cast<void*>(&initModuleMfc), &info))
        self = static_cast<HMODULE>(info.dli_fbase);
    AfxInitExtensionModule(gMfcModule, self);
}

void termModuleMfc() { AfxTermExtensionModule(gMfcModule); }
void fetchMainWindow() { gMainWindow = tdsw_tsrnMainWnd(); }
void* mainWindow() { return gMainWindow; }

namespace {
// Looked up afresh for every call; an entry of another class counts as absent.
TsRxDynamicLinker* dynamicLinker()
{
    return TsRxDynamicLinker::cast(tsrxSysRegistry()->at(TSRX_DYNAMIC_LINKER_KEY));
}
} // namespace

// The module declares itself an application and locks itself loaded: its objects stay
// in drawings and reactors for the whole session. Results are not examined.
void declareToDynamicLinker(void* appId)
{
    if (TsRxDynamicLinker* linker = dynamicLinker())
        linker->registerApplication(appId);
    if (TsRxDynamicLinker* linker = dynamicLinker())
        linker->lockApplication(appId);
}

void connectMessageFile()
{
    MessageFileHost host;
    host.findFile = &findOnSupportPath;
    host.print = &printOnCommandLine;
    host.alert = &showAlert;
    setMessageFileHost(host);
}

void queueExpression(const char* expr) { tds_queueexpr(expr); }

namespace {
TsEdCommandStack* commandStack()
{
    return TsEdCommandStack::cast(tsrxSysRegistry()->at(TSRN_COMMAND_STACK_KEY));
}
} // namespace

void addCommand(const char* group, const char* globalName, const char* localName, int flags,
                FwCommandHandler handler)
{
    if (TsEdCommandStack* stack = commandStack())
        stack->addCommand(group, globalName, localName, flags, handler, QITService::mUiContext, -1, nullptr,
                          nullptr);
}

void removeCommandGroup(const char* group)
{
    if (TsEdCommandStack* stack = commandStack())
        stack->removeGroup(group);
}

} // namespace FwHostCalls
