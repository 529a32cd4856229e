#pragma once
// The revolve command of the front end: KVREVOLVE.
class TsEdCommandStack;

void registerKvRevolve(TsEdCommandStack* stack, const char* group);
