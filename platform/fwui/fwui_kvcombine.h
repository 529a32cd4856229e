#pragma once
// The combine command of the front end: KVCOMBINE.
class TsEdCommandStack;

void registerKvCombine(TsEdCommandStack* stack, const char* group);
