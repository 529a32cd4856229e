#pragma once
// The module's entry and life cycle: what the host's messages build and tear down.
#include <vector>
#include <string>

class TsFwService;

namespace FwModule {

enum State : int { kLoaded = 0, kFailed = 3 };

// Module state word: 0 after a complete load (or before any), 3 after a failed one.
int state();
// The state word of a fresh image of the module. The host never resets it (a
// failed module stays inert); a program that loads the module's entry several
// times in one process, as the tests do, starts each load from here.
void resetState();
bool messageFileOpenFlag();
bool commandsRegistered();

// The sequences the entry runs for messages 1 to 4.
void load(void* appId);
void unload(void* appId);
void drawingLoaded();
void drawingUnloaded();

// Sibling modules of the product family, in load order.
bool loadSiblingModules();
bool siblingModulesAvailable();
void unloadSiblingModules();

// Steps recorded as they run, in order ("loadSiblingModules", "initApplication",
// "removeTsMeClasses", ...), so that the order of load and unload can be checked.
const std::vector<std::string>& trace();

} // namespace FwModule

// The host's entry into the module.
extern "C" int tsrxEntryPoint(unsigned msg, void* appId);
