#pragma once
// The surface cut command of the front end: KVSURFCUT.
class TsEdCommandStack;

void registerKvSurfCut(TsEdCommandStack* stack, const char* group);
