#pragma once
// KVSHELL: the active part hollowed to a wall inside, outside or across its faces,
// with picked faces left open and picked faces given a thickness of their own; and the
// same chain for the shell edit (KVEDITFEAT Options), on the part rolled back to just
// before the shell.
class TsEdCommandStack;
class TsFwShellInput;

void registerKvShell(TsEdCommandStack* stack, const char* group);

// The edit of a shell's input: the part rolled back, then the chain with the shell's
// present settings offered. 0 when answered, 5014 on cancel, else the roll-back's status.
int askShellEdit(TsFwShellInput& input);
