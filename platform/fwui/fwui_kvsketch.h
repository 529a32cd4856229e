#pragma once
// Sketch commands of the front end: KVSKETCH, KVMODDIM and KVPARDIM.
class TsEdCommandStack;

void registerKvSketch(TsEdCommandStack* stack, const char* group);
void registerKvParDim(TsEdCommandStack* stack, const char* group);
