#include "TsMeService.h"
#include "TsMeEditorReactor.h"
#include "TsMeStatus.h"

#include <tsrn/TsEditorReactor.h>

#include <string>

namespace {
std::string gCurrentCommand;
bool gInCommand = false;
} // namespace

TsMeEditorReactor* TsMeService::editorReactor()
{
    static TsMeEditorReactor reactor;
    return &reactor;
}

int TsMeService::invokeTdsDefunCmd(const char* name, const std::function<int()>& handler)
{
    if (gInCommand || !handler)
        return TsMe::eFail;
    gInCommand = true;
    gCurrentCommand = name ? name : "";
    // The host's editor reactors see the script function run as a command, so
    // that what waits for the end of a command runs when it is done.
    const std::string cmd = gCurrentCommand;
    tsedEditor()->notify([&](TsEditorReactor* r) { r->commandWillStart(cmd.c_str()); });
    const int status = handler();
    tsedEditor()->notify([&](TsEditorReactor* r) { r->commandEnded(cmd.c_str()); });
    gInCommand = false;
    gCurrentCommand.clear();
    return status;
}

const char* TsMeService::currentDefunCommand() { return gInCommand ? gCurrentCommand.c_str() : nullptr; }
