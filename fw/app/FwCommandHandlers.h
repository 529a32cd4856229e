#pragma once
// Handlers of the commands of the group "FormwellServices" and of the script
// function "FW_UPDATEALL". Each is defined by the code that builds its
// command; a handler whose command is not built yet prints that the command is
// not available and changes nothing.

void onKlvxResetDbmod();
void onKvDbgDepMgr();
void onKvDebugBody();
void onKvDebugFace();
void onKvDebugEdge();
void onKvDebugFeature();
void onKvDebugProfile();
// The profile kinds give "KVDEBUGPROFILE" its work when they load.
void setDebugProfileHandler(void (*handler)());
void onKvDbgHis();
void onKvSanityCheck();
void onKvDbCheck();
void onKvDebugPartVer();
void onKvEnableHistory();
void onKvDisableHistory();
void onKvPurge();
void onKvTopSort();
void onKvCompPart();

// Script function "FW_UPDATEALL"; answers an engine status.
int onLispUpdateAll();
// Update-all command of the product's user interface: recomputes every node.
void onUpdateAll();
// The update-all that ends a command which made something new: kept with the
// command's changes when every node computes, or fails only where it had failed
// before the command (true); a node failing anew is the command's failure, told,
// and the command's changes are undone with the update (false). Computes
// run strict (FwUpdateCommands::StrictComputeScope): a cut that removes nothing
// fails.
bool updateAllOrUndoCommand();

// Prints that a command is not available in this build.
void fwCommandNotAvailable(const char* cmdName);
