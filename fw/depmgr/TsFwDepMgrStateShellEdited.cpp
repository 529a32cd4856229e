/*
 * Settles how a new state joins a shell edit: by Rule::WrapOrReplace, applied in the base class.
 */
#include "TsFwDepMgrStateShellEdited.h"

#include "TsFwDepMgr.h"

TsFwDepMgrStateShellEdited::TsFwDepMgrStateShellEdited(const DbRef__TsFwDepMgr& mgr) : TsFwDepMgrState(mgr) {}
TsFwDepMgrStateShellEdited::~TsFwDepMgrStateShellEdited() = default;

Fw::Status TsFwDepMgrStateShellEdited::changeState(TsFwDepMgrState* newState) { return applyRule(Rule::WrapOrReplace, newState); }
