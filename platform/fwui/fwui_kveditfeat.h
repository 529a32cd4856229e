#pragma once
// KVEDITFEAT: edits a picked feature of the active part, by its dimensions shown on
// the model or by its options asked at the command line.
class TsEdCommandStack;

void registerKvEditFeat(TsEdCommandStack* stack, const char* group);
void unregisterKvEditFeat();
