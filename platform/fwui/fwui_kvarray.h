#pragma once
// The KVARRAY command of the front end, and the feature arrays' values asked at
// the command line (KVEDITFEAT "Dimensions" on an array).
class FwPolarArrayInput;
class FwRectArrayInput;
class TsEdCommandStack;

void registerKvArray(TsEdCommandStack* stack, const char* group);
// Asks the counts and spacings (or the count and angle) again, each offered as
// the record holds it (Enter keeps it); a count below what must remain is
// refused. 0, or 5014 on a cancel.
int editRectArrayAtCommandLine(FwRectArrayInput& input);
int editPolarArrayAtCommandLine(FwPolarArrayInput& input);
