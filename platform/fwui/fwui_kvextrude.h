#pragma once
// The extrude command of the front end: KVEXTRUDE.
class TsEdCommandStack;

void registerKvExtrude(TsEdCommandStack* stack, const char* group);
