#pragma once
// KVFILLET and KVCHAMFER: fillets and chamfers of picked edges of the active part;
// and the chamfer's kind and sizes asked at the command line, which the chamfer
// edit (KVEDITFEAT Options) asks the same way.
class TsEdCommandStack;
class FwChamferInput;
class TsFwFillet;

void registerKvFillet(TsEdCommandStack* stack, const char* group);

// The kind and the sizes it takes asked into the record (its texts offered on
// Enter, checked in its scope); 0 when answered, 5014 on cancel.
int askChamferSettings(FwChamferInput& record);

// The radius points of a variable fillet edited at the command line (KVEDITFEAT
// Options): Point adds one at a place picked on its edges with a new radius, Move
// and Delete take an interior point by its number along the chain. 0 when done
// (the fillet changed or not), 5014 on cancel.
int editRadiusPoints(TsFwFillet& fillet);
