#pragma once
// The KVMIRROR command of the front end.
class TsEdCommandStack;

void registerKvMirror(TsEdCommandStack* stack, const char* group);
