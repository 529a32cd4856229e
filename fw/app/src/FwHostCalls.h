#pragma once
// The host calls the module's frame makes, gathered so that the frame reads
// as its steps and the host's interface shows in one place.
#include "app/FwCommands.h"

namespace FwHostCalls {

// MFC for the module's own file, and the host's main window (held, not released).
void initModuleMfc();
void termModuleMfc();
void fetchMainWindow();
void* mainWindow();

// The two declarations a run-time extension makes to the host's dynamic
// linker at load, each with the application id: it is an application, and it
// stays loaded. No call is made when the host has no linker.
void declareToDynamicLinker(void* appId);

// Routes the message-file reader's file search, printing and alert to the host.
void connectMessageFile();

// Queues a script expression, run once the current message has finished.
void queueExpression(const char* expr);

// The host's command stack ("TSRN_REGISTERED_COMMANDS").
void addCommand(const char* group, const char* globalName, const char* localName, int flags,
                FwCommandHandler handler);
void removeCommandGroup(const char* group);

} // namespace FwHostCalls
