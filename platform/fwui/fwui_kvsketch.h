#pragma once
// Sketch commands of the front end: KVSKETCH and KVMODDIM.
class TsEdCommandStack;

void registerKvSketch(TsEdCommandStack* stack, const char* group);
