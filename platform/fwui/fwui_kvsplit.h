#pragma once
// The split command of the front end: KVSPLIT.
class TsEdCommandStack;
class TsFwSplitFeatTraits;

void registerKvSplit(TsEdCommandStack* stack, const char* group);

// A split faces' edit at the command line: the faces (All or Keep) and the splitting
// object (Plane, Line or Keep), the feature's present choices kept by default. 0 to
// apply, 5014 when cancelled.
int askSplitFacesEdit(TsFwSplitFeatTraits& traits);
