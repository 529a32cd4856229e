#pragma once
// Setting up the host in a process: the host's own commands, the message-box answers
// of the Windows stand-in, the support and module search paths. The program tsrn and
// the tests call these.
#include <string>

// Registers the host commands (group "TSRN") and hooks; idempotent.
void tsrnInitialize();
// Back to a fresh session: closes every document (modules are told), unloads every
// module, clears input, output, alerts, display records, selection sets, queued
// expressions and script functions, and resets the system variables.
void tsrnReset();
// Group name of the host's own commands.
#define TSRN_HOST_COMMAND_GROUP "TSRN"

// Set by the QUIT command: the program stops reading its script.
bool tsrnQuitRequested();
