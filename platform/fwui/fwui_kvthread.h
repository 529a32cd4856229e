#pragma once
// KVTHREAD: a cosmetic thread on a cylindrical or conical face of the active part.
class TsEdCommandStack;

void registerKvThread(TsEdCommandStack* stack, const char* group);
