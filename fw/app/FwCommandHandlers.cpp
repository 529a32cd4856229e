#include "FwCommandHandlers.h"

#include "part/FwPartCommands.h"

#include <tsme/TsMeEditorReactor.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeStatus.h>
#include <tsrn/TsUtil.h>

void fwCommandNotAvailable(const char* cmdName)
{
    tsutPrintf("\n%s is not available in this build of the modeller.\n", cmdName);
}

// Clears the drawing's modified flag that opening the drawing set.
void onKlvxResetDbmod()
{
    if (TsMeEditorReactor* reactor = TsMeService::editorReactor())
        reactor->clearDBMOD();
}

// Debug commands not built yet; the others are in FwDebugCommands.cpp.
void onKvDebugProfile() { fwCommandNotAvailable("KVDEBUGPROFILE"); }
void onKvSanityCheck() { onSanityCheck(); }
void onKvEnableHistory() { onEnableHistory(); }
void onKvDisableHistory() { onDisableHistory(); }
void onKvPurge() { onPurge(); }
void onKvCompPart() { onCompPart(); }
