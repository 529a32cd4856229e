#pragma once
// The KVDWGVIEW command of the front end.
class TsEdCommandStack;
void registerKvDwgView(TsEdCommandStack* stack, const char* group);
