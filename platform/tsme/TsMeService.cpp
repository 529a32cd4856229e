#include "TsMeService.h"
#include "TsMeEditorReactor.h"
#include "TsMeStatus.h"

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
    const int status = handler();
    gInCommand = false;
    gCurrentCommand.clear();
    return status;
}

const char* TsMeService::currentDefunCommand() { return gInCommand ? gCurrentCommand.c_str() : nullptr; }
