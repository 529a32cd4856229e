#pragma once
// The modify-dimension command: pick a dimension of the model, type a new value or
// expression for its parameter, and the sketches that parameter drives are solved
// again; a value that leaves one unsolvable is taken back.
#include "depmgr/FwStatus.h"

// The command as the front end starts it: 0 (also when the model refuses commands).
int onModDimTDS();
// The command loop, one transaction per dimension: 5014 after a cancel, 5021 when
// Enter ends it before any change, 0 after one, the failing status when a parameter
// refuses its new text. Drawing views are not offered: started outside the model it
// says so and answers 5021.
Fw::Status modifyDimensions(bool startedInDrawingMode);
