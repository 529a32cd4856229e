#pragma once
// KVTHREAD: a cosmetic thread on a cylindrical or conical face of the active part.
class TsEdCommandStack;

void registerKvThread(TsEdCommandStack* stack, const char* group);

class TsDbObjectId;
class TsFwFeatureId;
// The thread's offset and length asked, its present ones offered, and applied to its
// parameters (queued for the caller's update): 0, 5014 on cancel, else the status.
int editExternalThreadAtCommandLine(const TsDbObjectId& thread, TsFwFeatureId& id);
