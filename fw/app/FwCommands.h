#pragma once
// The module's command group "FormwellServices": 16 maintenance and debug
// commands, each also a script function, and the script function
// "FW_UPDATEALL".

// A command handler of the group.
using FwCommandHandler = void (*)();

struct FwRegisteredCommand {
    const char* globalName;
    const char* localName;
    FwCommandHandler handler;
};

constexpr const char* kFwCommandGroup = "FormwellServices";
constexpr int kFwCommandCodeBase = 1000;

// First drawing load of the process: registers the 16 commands.
void registerCommandsOnce();
bool commandsRegistered();
// Every drawing load / unload: (un)defines the script functions unless the
// current user's "nodefun" setting is on.
void defineLispFunctions();
void undefineLispFunctions();
// Runs the script function the host is calling; 1 after running it, -5001 for
// a code the module does not define.
int dispatchLispFunction();
// Unload: removes the group from the host's command stack.
void removeCommandGroup();
// Unload: destroys the registered-command set.
void destroyRegisteredCommands();

// The registered-command set in enumeration order (its index i has script
// code 1000 + i); empty before the first registration and after unload.
int registeredCommandCount();
const FwRegisteredCommand* registeredCommand(int index);
