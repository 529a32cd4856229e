#pragma once
// The rib command of the front end: KVRIB.
class TsEdCommandStack;

void registerKvRib(TsEdCommandStack* stack, const char* group);
