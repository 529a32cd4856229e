#pragma once
// Sketch dimension commands of the front end: KVMODDIM.
class TsEdCommandStack;

void registerKvSketch(TsEdCommandStack* stack, const char* group);
