#pragma once
// The KVPREVIEW command of the front end.
class TsEdCommandStack;
void registerKvPreview(TsEdCommandStack* stack, const char* group);
