#pragma once
// The 3D path command of the front end: KVPATH3D (a helix, a chain of part edges,
// or the input of a path asked again).
class TsEdCommandStack;

void registerKvPath3d(TsEdCommandStack* stack, const char* group);
