// Entry of the assembly service module: loading registers the service and the
// command that switches a drawing's single-part mode, unloading removes both.
#include <asm/TsAsmService.h>
#include <tsdb/TsDbDatabase.h>
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRxEntry.h>
#include <tsrn/TsUtil.h>

#include <string>

#define ASM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

const char* const kCommandGroup = "FormwellAssemblies";

// ASMSINGLEPART: the current drawing enters or leaves single-part mode.
void cmdSinglePart()
{
    TsDbDatabase* db = tsdbWorkingDatabase();
    tsedInitGet(0, "On Off");
    char kw[133] = {};
    const int rc = tsedGetKword(TsAsmService::inSinglePartMode(db) ? "\nSingle-part mode [On/Off] <On>: "
                                                                   : "\nSingle-part mode [On/Off] <Off>: ",
                                kw);
    if (rc == TSRT_NONE)
        return;
    if (rc != TSRT_NORM && rc != TSRT_KWORD) {
        TsRnCommandRunner::fail("ASMSINGLEPART: answer On or Off");
        return;
    }
    TsAsmService::setSinglePartMode(db, std::string(kw) == "On");
}

} // namespace

ASM_EXPORT int tsrxGetApiVersion() { return TSRX_API_VERSION; }

ASM_EXPORT int tsrxEntryPoint(unsigned msg, void*)
{
    if (msg == TsRx::kLoadModule) {
        if (!TsAsmService::registerService())
            return 1;
        tsedRegCmds()->addCommand(kCommandGroup, "ASMSINGLEPART", "ASMSINGLEPART", TsRx::kModal, &cmdSinglePart);
        return 0;
    }
    if (msg == TsRx::kUnloadModule) {
        tsedRegCmds()->removeGroup(kCommandGroup);
        TsAsmService::removeService();
    }
    return 0;
}
