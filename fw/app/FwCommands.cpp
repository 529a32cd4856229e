/*
 * Registers the module's commands with the host and makes each of them callable as a script
 * function too. A set of owned entries, keyed by global name, links the two: an entry's position
 * in the set plus kFwCommandCodeBase is its function code, and dispatchLispFunction turns the code
 * back into the entry. Plain script functions use their table index as code instead. The calls
 * must come in order: register, define, undefine, and only then destroy the set.
 */
#include "FwCommands.h"
#include "FwCommandHandlers.h"
#include "src/FwHostCalls.h"
#include "msgfile/MessageFile.h"

#include <qit/CI_Command.h>
#include <tsme/TsMePtrSetBase.h>
#include <tsme/TsMeRegistry.h>
#include <tsme/TsMeScriptInput.h>
#include <tsme/TsMeService.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnScript.h>
#include <vmekcom/VmekComUtil.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// One entry of the registered-command set; it owns its names.
struct CommandEntry {
    std::string globalName;
    std::string localName;
    FwCommandHandler handler;
    // The pointers lead into this entry's strings and end with it.
    FwRegisteredCommand view() const { return {globalName.c_str(), localName.c_str(), handler}; }
};

// Hash and equality both look at the global name alone, so two entries with different local names
// or handlers still count as the same command.
std::size_t hashEntry(const void* item, std::size_t buckets)
{
    return TsMePtrSetBase::stringHash(static_cast<const CommandEntry*>(item)->globalName.c_str()) % buckets;
}

bool equalEntries(const void* a, const void* b)
{
    return static_cast<const CommandEntry*>(a)->globalName == static_cast<const CommandEntry*>(b)->globalName;
}

std::unique_ptr<TsMePtrSetBase> gCommandSet;
bool gCommandsRegistered = false;
// One slot for all callers: the next registeredCommand() call overwrites what an earlier returned
// pointer shows.
FwRegisteredCommand gView; // storage for registeredCommand()

// Script functions that are not commands; a code is an index into this table.
struct LispFunction {
    const char* name;
    int (*handler)();
};
// Indexes of this table must stay below kFwCommandCodeBase, or the dispatcher would take them for
// commands.
constexpr LispFunction kLispFunctions[] = {
    {"FW_UPDATEALL", &onLispUpdateAll},
};
constexpr int kLispFunctionCount = sizeof(kLispFunctions) / sizeof(kLispFunctions[0]);

void addCommandWithLispTwin(const char* group, const char* globalName, const char* localName, int flags,
                            FwCommandHandler handler)
{
    FwHostCalls::addCommand(group, globalName, localName, flags, handler);
    if (!gCommandSet)
        gCommandSet = std::make_unique<TsMePtrSetBase>(64, &hashEntry, &equalEntries);
    auto* entry = new CommandEntry{globalName, localName, handler};
    // The set answers with the entry it holds; when that is another one, the new entry was not
    // taken and would leak.
    if (gCommandSet->add(entry) != entry)
        delete entry; // already registered under that name
}

void registerResetDbmodCommand()
{
    addCommandWithLispTwin(kFwCommandGroup, "KLVXRESETDBMOD",
                           messageOrDefault("KLVXRESETDBMOD", 79, 95), 2, &onKlvxResetDbmod);
}

void registerDebugCommands()
{
    static const struct {
        const char* name;
        FwCommandHandler handler;
    } kDebugCommands[] = {
        {"KVDBGDEPMGR", &onKvDbgDepMgr},         {"KVDEBUGBODY", &onKvDebugBody},
        {"KVDEBUGFACE", &onKvDebugFace},         {"KVDEBUGEDGE", &onKvDebugEdge},
        {"KVDEBUGFEATURE", &onKvDebugFeature},   {"KVDEBUGPROFILE", &onKvDebugProfile},
        {"KVDBGHIS", &onKvDbgHis},               {"KVSANITYCHECK", &onKvSanityCheck},
        {"KVDBCHECK", &onKvDbCheck},             {"KVDEBUGPARTVER", &onKvDebugPartVer},
        {"KVENABLEHISTORY", &onKvEnableHistory}, {"KVDISABLEHISTORY", &onKvDisableHistory},
        {"KVPURGE", &onKvPurge},                 {"KVTOPSORT", &onKvTopSort},
        {"KVCOMPPART", &onKvCompPart},
    };
    for (const auto& c : kDebugCommands)
        addCommandWithLispTwin(kFwCommandGroup, c.name, c.name, 0, c.handler);
}

// "nodefun" on for the current user: script functions are neither defined nor undefined.
bool scriptFunctionsSuppressed()
{
    // A value that is absent or zero leaves script functions on.
    TsMeRegistry user(TsMeRegistry::kCurrentUser);
    int value = 0;
    return user.get("nodefun", value) && value != 0;
}

const CommandEntry* entryAt(int index)
{
    // Negative indexes are refused before the cast, which would turn -1 into the largest size_t.
    if (!gCommandSet || index < 0)
        return nullptr;
    return static_cast<const CommandEntry*>(gCommandSet->at(static_cast<std::size_t>(index)));
}

} // namespace

void registerCommandsOnce()
{
    if (gCommandsRegistered)
        return;
    // Set before the work and cleared only by destroyRegisteredCommands, so repeated calls add
    // nothing twice.
    gCommandsRegistered = true;
    registerResetDbmodCommand();
    registerDebugCommands();
}

bool commandsRegistered() { return gCommandsRegistered; }

void defineLispFunctions()
{
    if (scriptFunctionsSuppressed())
        return;
    for (int i = 0; i < kLispFunctionCount; ++i)
        tsedDefun(kLispFunctions[i].name, i);
    const char* helpFile = VmekComUtil::helpFile();
    for (int i = 0; i < registeredCommandCount(); ++i) {
        const CommandEntry* e = entryAt(i);
        // The code stands for a position in the set, so that position must still mean the same
        // entry when the function is called or undefined.
        const int code = kFwCommandCodeBase + i;
        tsedDefun(e->globalName.c_str(), code);
        tsedRegFunc(&dispatchLispFunction, code);
        tsedSetFunHelp(e->globalName.c_str(), helpFile, e->globalName.c_str(), 0);
        // The local name leads to the same help topic as the global one.
        tsedSetFunHelp(e->localName.c_str(), helpFile, e->globalName.c_str(), 0);
    }
}

void undefineLispFunctions()
{
    if (scriptFunctionsSuppressed())
        return;
    for (int i = 0; i < kLispFunctionCount; ++i)
        tsedUndef(kLispFunctions[i].name, i);
    // Names and count come from the set, so this must run before destroyRegisteredCommands;
    // afterwards the count is 0 and no command would be undefined.
    for (int i = 0; i < registeredCommandCount(); ++i)
        tsedUndef(entryAt(i)->globalName.c_str(), kFwCommandCodeBase + i);
}

int dispatchLispFunction()
{
    const int code = tsedGetFunCode();
    if (code < 0)
        return TSRT_ERROR;
    // A code the module never defined (or whose command set is gone) runs nothing.
    const bool isCommand = code >= kFwCommandCodeBase;
    // Code kFwCommandCodeBase + 3 gives the entry at position 3. Below the base, with one row in
    // the table, code 0 runs FW_UPDATEALL and code 1 is an error.
    const CommandEntry* entry = isCommand ? entryAt(code - kFwCommandCodeBase) : nullptr;
    if (isCommand ? entry == nullptr : code >= kLispFunctionCount)
        return TSRT_ERROR;

    CI_Command::tdsBegin();
    std::string name;
    std::function<int()> handler;
    if (isCommand) {
        name = entry->globalName;
        // The function pointer is copied out, so the lambda does not depend on the entry while the
        // command runs.
        FwCommandHandler command = entry->handler;
        handler = [command]() {
            command();
            return 0;
        };
        // Switched on for commands only, and switched off again after the call so that later input
        // is not taken as coming from a script.
        vmekSetInputFromLisp(1);
    } else {
        name = kLispFunctions[code].name;
        handler = kLispFunctions[code].handler;
    }
    // The script gets no value back; the handler's own result is not returned from here either.
    tsedRetVoid();
    TsMeService::invokeTdsDefunCmd(name.c_str(), handler);
    if (isCommand)
        vmekSetInputFromLisp(0);
    CI_Command::tdsEnd();
    return 1;
}

void removeCommandGroup() { FwHostCalls::removeCommandGroup(kFwCommandGroup); }

void destroyRegisteredCommands()
{
    if (!gCommandSet)
        return;
    // The set holds untyped pointers, so the entries are cast back and deleted here before the set
    // itself goes.
    for (void* item : gCommandSet->items())
        delete static_cast<CommandEntry*>(item);
    gCommandSet.reset();
    // A later load in this process registers the commands again.
    gCommandsRegistered = false;
}

int registeredCommandCount() { return gCommandSet ? static_cast<int>(gCommandSet->size()) : 0; }

const FwRegisteredCommand* registeredCommand(int index)
{
    const CommandEntry* e = entryAt(index);
    if (!e)
        return nullptr;
    gView = e->view();
    return &gView;
}
