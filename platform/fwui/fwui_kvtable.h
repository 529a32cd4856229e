#pragma once
// The KVTABLE command of the front end.
class TsEdCommandStack;

void registerKvTable(TsEdCommandStack* stack, const char* group);
