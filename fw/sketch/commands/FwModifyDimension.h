#pragma once
// The modify-dimension command: pick a dimension of the model, type a new value or
// expression for its parameter, and the sketches that parameter drives are solved
// again; a value that leaves one unsolvable is taken back.
#include "depmgr/FwStatus.h"

// The command as the front end starts it: 0 (also when the model refuses commands);
// 1000, the command ended, in drawing mode without the assembly modeller's service.
int onModDimTDS();
// The command loop, one transaction per dimension: 5014 after a cancel, 5021 when
// Enter ends it before any change, 0 after one, the failing status when a parameter
// refuses its new text. Outside model space (drawing mode) a dimension a drawing
// view placed on its sheet stands for its parameter: the sketches follow, the
// dimension's text says the new value (the text it had kept once, "TSKD_DIMTEXT"),
// the view is marked for update, and started so, the parameter's dependants are
// queued for the next update.
Fw::Status modifyDimensions(bool startedInDrawingMode);
