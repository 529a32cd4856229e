#pragma once
// The KVDWGOUT command of the front end: a picture of a layout with its counts.
class TsEdCommandStack;
void registerKvDwgOut(TsEdCommandStack* stack, const char* group);
