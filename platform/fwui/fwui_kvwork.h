#pragma once
// Work feature commands of the front end: KVWORKPLANE and KVWORKAXIS.
class TsEdCommandStack;

void registerKvWork(TsEdCommandStack* stack, const char* group);
