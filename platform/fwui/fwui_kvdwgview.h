#pragma once
// The KVDWGVIEW command of the front end.
class TsEdCommandStack;
void registerKvDwgView(TsEdCommandStack* stack, const char* group);
// Detaches what the command left attached to the host (on unload).
void unregisterKvDwgView();
