#pragma once
// The loft command of the front end: KVLOFT.
class TsEdCommandStack;

void registerKvLoft(TsEdCommandStack* stack, const char* group);
