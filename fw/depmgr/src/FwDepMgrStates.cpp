/*
 * Maps a stored state number to a new object of the matching state class through one switch. It
 * keeps no objects itself and attaches the result to nothing, so placing the state in a manager is
 * the caller's work.
 */
#include "FwDepMgrStates.h"

#include "depmgr/TsFwDepMgrStateStable.h"
#include "depmgr/TsFwDepMgrStateEdited.h"
#include "depmgr/TsFwDepMgrStateSketchEdited.h"
#include "depmgr/TsFwDepMgrStateSurfCutEdited.h"
#include "depmgr/TsFwDepMgrStateFeatureDeleted.h"
#include "depmgr/TsFwDepMgrStateBehind.h"
#include "depmgr/TsFwDepMgrStateUpdateOnly.h"
#include "depmgr/TsFwDepMgrStateUnsuppressOnly.h"
#include "depmgr/TsFwDepMgrStatePartInstInvalid.h"
#include "depmgr/TsFwDepMgrStateAssmNotInModelMode.h"
#include "depmgr/TsFwDepMgrStateShellEdited.h"
#include "depmgr/TsFwDepMgrStateUpdateFailure.h"
#include "depmgr/TsFwDepMgrStateUpdateAll.h"
#include "depmgr/TsFwDepMgrStateToolBodyEdited.h"
#include "depmgr/TsFwDepMgrStateDetermineComputeFailures.h"
#include "depmgr/TsFwDepMgrStateDetermineUnsuppressFailures.h"
#include "depmgr/TsFwDepMgrStateSketchModified.h"
#include "depmgr/TsFwDepMgrStateXrefEdit.h"
#include "depmgr/TsFwDepMgrStateXrefPartsOutOfDate.h"
#include "depmgr/TsFwDepMgrStateTranslateParts.h"
#include "depmgr/TsFwDepMgrStateBaseEdited.h"

namespace FwDepMgrStates {
// Each call allocates a new object and hands it over as a raw pointer, so the caller has to take
// ownership of it. The result must be tested before use: make(16) gives a sketch-modified state,
// while make(20) or make(-1) gives null.
TsFwDepMgrState* make(int value)
{
    // The numbers are stored values, so a number has to keep its class. Exchanging two cases would
    // bring saved models back in another state.
    switch (value) {
    case 0:
        return new TsFwDepMgrStateStable;
    case 1:
        return new TsFwDepMgrStateEdited;
    case 2:
        return new TsFwDepMgrStateSketchEdited;
    case 3:
        return new TsFwDepMgrStateSurfCutEdited;
    case 4:
        return new TsFwDepMgrStateFeatureDeleted;
    case 5:
        return new TsFwDepMgrStateBehind;
    case 6:
        return new TsFwDepMgrStateUpdateOnly;
    case 7:
        return new TsFwDepMgrStateUnsuppressOnly;
    case 8:
        return new TsFwDepMgrStatePartInstInvalid;
    case 9:
        return new TsFwDepMgrStateAssmNotInModelMode;
    case 10:
        return new TsFwDepMgrStateShellEdited;
    case 11:
        return new TsFwDepMgrStateUpdateFailure;
    case 12:
        return new TsFwDepMgrStateUpdateAll;
    case 13:
        return new TsFwDepMgrStateToolBodyEdited;
    // The numbering jumps from 13 to 16 here because 14 and 15 have no case and end in the
    // default.
    case 16:
        return new TsFwDepMgrStateSketchModified;
    case 17:
        return new TsFwDepMgrStateXrefEdit;
    case 18:
        return new TsFwDepMgrStateXrefPartsOutOfDate;
    case 19:
        return new TsFwDepMgrStateTranslateParts;
    // 20 is skipped in the same way, so the cases can't be turned into an array by position
    // without leaving gaps.
    case 21:
        return new TsFwDepMgrStateBaseEdited;
    default:
        // Also catches negative numbers and those above 21.
        return nullptr; // 14 and 15 are never filed; 20 is not used
    }
}
} // namespace FwDepMgrStates
