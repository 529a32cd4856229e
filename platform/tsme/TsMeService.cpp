/*
 * Gives process-wide access to documents, configuration and the running script command.
 * invokeTdsDefunCmd keeps the command's name and a busy flag in file-level state for the length of
 * the call, and currentDefunCommand reads both. The document and configuration lookups keep no
 * state here.
 */
#include "TsMeService.h"
#include "TsMeDoc.h"
#include "TsMeEditorReactor.h"
#include "TsMeRegistry.h"
#include "TsMeStatus.h"

#include <tsrn/TsApDocManager.h>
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
    // The busy flag is still set here, so a reactor that tries to start another script command
    // from commandEnded is refused.
    tsedEditor()->notify([&](TsEditorReactor* r) { r->commandEnded(cmd.c_str()); });
    gInCommand = false;
    gCurrentCommand.clear();
    return status;
}

const char* TsMeService::currentDefunCommand() { return gInCommand ? gCurrentCommand.c_str() : nullptr; }

TsMeDoc TsMeService::currentDoc() { return TsMeDoc(TsApDocManager::instance().curDocument()); }

TsMeDoc TsMeService::getTsMeDoc(const TsDbDatabase* db)
{
    return TsMeDoc(db ? TsApDocManager::instance().document(db) : nullptr);
}

int TsMeService::config(const char* section, const char* key)
{
    if (!section || !key)
        return 0;
    int value = 0;
    // An absent key and a stored 0 give the same answer.
    return TsMeRegistry::config(section).get(key, value) ? value : 0;
}
