// Entry of the assembly service module: loading registers the service, unloading
// removes it.
#include <asm/TsAsmService.h>
#include <tsrn/TsRxEntry.h>

#define ASM_EXPORT extern "C" __attribute__((visibility("default")))

ASM_EXPORT int tsrxGetApiVersion() { return TSRX_API_VERSION; }

ASM_EXPORT int tsrxEntryPoint(unsigned msg, void*)
{
    if (msg == TsRx::kLoadModule)
        return TsAsmService::registerService() ? 0 : 1;
    if (msg == TsRx::kUnloadModule)
        TsAsmService::removeService();
    return 0;
}
