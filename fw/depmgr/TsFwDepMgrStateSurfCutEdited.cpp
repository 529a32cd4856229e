/*
 * Settles how a new state joins a surface-cut edit: by Rule::WrapOrReplace, applied in the base
 * class.
 */
#include "TsFwDepMgrStateSurfCutEdited.h"

#include "TsFwDepMgr.h"

TsFwDepMgrStateSurfCutEdited::TsFwDepMgrStateSurfCutEdited(const DbRef__TsFwDepMgr& mgr) : TsFwDepMgrState(mgr) {}
TsFwDepMgrStateSurfCutEdited::~TsFwDepMgrStateSurfCutEdited() = default;

Fw::Status TsFwDepMgrStateSurfCutEdited::changeState(TsFwDepMgrState* newState) { return applyRule(Rule::WrapOrReplace, newState); }
