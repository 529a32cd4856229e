#pragma once
// The loft command of the front end: KVLOFT.
class TsEdCommandStack;

class TsFwLoftFeat;

// KVEDITFEAT Options of a loft: its kind and start points asked again (Enter keeps
// them) and applied; 5014 when cancelled, the apply's status otherwise.
int editLoftOptions(TsFwLoftFeat& feature);

void registerKvLoft(TsEdCommandStack* stack, const char* group);
