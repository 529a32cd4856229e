#pragma once
// The installer's custom actions. Each takes the installer handle of the running
// installation and answers 0, 1602 (refused: the installation stops as cancelled) or 1603.
#include <msi/Msi.h>

#define KLV_ACTION extern "C" __attribute__((visibility("default"))) UINT

KLV_ACTION StandardsEnabler(MSIHANDLE install);
KLV_ACTION UpdateDatabaseCFG(MSIHANDLE install);
KLV_ACTION UpdateGenInstCFG(MSIHANDLE install);
KLV_ACTION MergePGPFile(MSIHANDLE install);
KLV_ACTION VmekArgHandler(MSIHANDLE install);
KLV_ACTION VmekVBAEnable(MSIHANDLE install);
KLV_ACTION VmekVBADisable(MSIHANDLE install);
KLV_ACTION DoJET45Install(MSIHANDLE install);
KLV_ACTION GetTRELVStatus(MSIHANDLE install);

// Shared steps of the actions, offered for their callers and tests.
#include <string>
#include <vector>

// Sets "NotYetStarted" = 1 in the product's two host profile keys that exist.
void MarkProfilesNotStarted();
// Replaces every placeholder of the list in every line of the file by the matching value.
bool SubstituteInFile(const std::string& file, const std::vector<std::string>& placeholders,
                      const std::vector<std::string>& values);
// Starts the registration tools found in folder (with "/u" when unregistering).
void RunRegistrationTools(const std::string& folder, bool registering);
std::string DoubleBackslashes(const std::string& text);
// Takes the text before the first ';' out of text (all of it when there is none).
std::string NextCustomActionToken(std::string& text);
// Starts folder\program with the switches in that folder and waits; false when it could
// not start.
bool RunInstallerAndWait(std::string folder, const std::string& program, const std::string& switches);
// Waits for one of the handles while dispatching the thread's window messages.
void WaitWithMessagePump(const HANDLE* handles, DWORD count);
