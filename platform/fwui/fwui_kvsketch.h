#pragma once
// Sketch commands of the front end: KVPROFILE (KVSKETCH), KVMODDIM, KVPARDIM, KVTEXT, KVADDCON and KVFIXPT.
class TsEdCommandStack;

void registerKvSketch(TsEdCommandStack* stack, const char* group);
void registerKvParDim(TsEdCommandStack* stack, const char* group);
void registerKvText(TsEdCommandStack* stack, const char* group);
void registerKvAddCon(TsEdCommandStack* stack, const char* group);
void registerKvWorkPt(TsEdCommandStack* stack, const char* group);
