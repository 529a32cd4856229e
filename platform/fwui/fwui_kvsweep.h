#pragma once
// The sweep command of the front end: KVSWEEP.
class TsEdCommandStack;

void registerKvSweep(TsEdCommandStack* stack, const char* group);
