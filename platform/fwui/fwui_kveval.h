#pragma once
// KVEVAL: the value an annotation formula key gives on a part or on a feature
// picked by a face of it, through the modeller's data providers.
class TsEdCommandStack;

void registerKvEval(TsEdCommandStack* stack, const char* group);
