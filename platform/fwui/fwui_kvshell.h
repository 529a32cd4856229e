#pragma once
// KVSHELL: the active part hollowed to a wall inside, outside or across its faces,
// with picked faces left open.
class TsEdCommandStack;

void registerKvShell(TsEdCommandStack* stack, const char* group);
