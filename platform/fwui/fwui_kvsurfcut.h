#pragma once
// The surface cut command of the front end: KVSURFCUT.
class TsEdCommandStack;

void registerKvSurfCut(TsEdCommandStack* stack, const char* group);

// The surface cut's edit at the command line: the operation and the side kept, the
// present ones offered. 0 when answered, 5014 when cancelled.
int askSurfCutEdit(int& operation, int& reversed);
