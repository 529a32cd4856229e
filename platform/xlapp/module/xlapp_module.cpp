// Loading the spreadsheet application into the host installs it; unloading
// withdraws its class object.
#include <xlapp/XlApp.h>

#include <tsrn/TsRxEntry.h>

#define XLAPP_EXPORT extern "C" __attribute__((visibility("default")))

XLAPP_EXPORT int tsrxGetApiVersion() { return TSRX_API_VERSION; }

XLAPP_EXPORT int tsrxEntryPoint(unsigned msg, void*)
{
    if (msg == TsRx::kLoadModule)
        return xl::install() ? 0 : 1;
    if (msg == TsRx::kUnloadModule)
        xl::uninstall();
    return 0;
}
