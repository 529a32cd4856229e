// The product's command front end: a module the host loads after the part modeller
// (tsrn --module libfw.so --module libfwui.so). It gives users the modeller's commands
// by calling the functions the modeller exports. Without the modeller loaded it
// registers nothing and says so.
#include <tsdb/TsRxDictionary.h>
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsRxEntry.h>
#include <tsrn/TsUtil.h>

#define FWUI_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The service the part modeller registers when it loads.
constexpr const char* kModellerService = "FormwellServices";
constexpr const char* kCommandGroup = "FWUI";

void load()
{
    TsRxDictionary* services = tsrxServiceDictionary();
    if (services == nullptr || services->at(kModellerService) == nullptr) {
        tsutPrintf("\nThe part modeller is not loaded: load libfw.so before libfwui.so. No commands added.\n");
        return;
    }
    // Each command calls a function the modeller exports; none is offered yet.
}

void unload() { tsedRegCmds()->removeGroup(kCommandGroup); }

} // namespace

FWUI_EXPORT int tsrxGetApiVersion() { return TSRX_API_VERSION; }

FWUI_EXPORT int tsrxEntryPoint(unsigned msg, void*)
{
    if (msg == TsRx::kLoadModule)
        load();
    else if (msg == TsRx::kUnloadModule)
        unload();
    return 0;
}
