#pragma once
// The KVPARAM command of the front end.
class TsEdCommandStack;

void registerKvParam(TsEdCommandStack* stack, const char* group);
