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

namespace {
void (*gDebugProfile)() = nullptr;
} // namespace

void setDebugProfileHandler(void (*handler)()) { gDebugProfile = handler; }

// The profile dump is the profile kinds' (installed when they load); the other
// debug commands are in FwDebugCommands.cpp.
void onKvDebugProfile()
{
    if (gDebugProfile != nullptr)
        gDebugProfile();
    else
        fwCommandNotAvailable("KVDEBUGPROFILE");
}
void onKvSanityCheck() { onSanityCheck(); }
void onKvEnableHistory() { onEnableHistory(); }
void onKvDisableHistory() { onDisableHistory(); }
void onKvPurge() { onPurge(); }
void onKvCompPart() { onCompPart(); }
