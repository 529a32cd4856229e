#include "TsFwDepMgrStateBaseEdited.h"

#include "TsFwDepMgr.h"

TsFwDepMgrStateBaseEdited::TsFwDepMgrStateBaseEdited(const DbRef__TsFwDepMgr& mgr) : TsFwDepMgrState(mgr) {}
TsFwDepMgrStateBaseEdited::~TsFwDepMgrStateBaseEdited() = default;

Fw::Status TsFwDepMgrStateBaseEdited::changeState(TsFwDepMgrState* newState) { return applyRule(Rule::WrapOrReplace, newState); }
