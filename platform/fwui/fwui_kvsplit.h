#pragma once
// The split command of the front end: KVSPLIT.
class TsEdCommandStack;

void registerKvSplit(TsEdCommandStack* stack, const char* group);
