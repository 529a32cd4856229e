#include "TsFwDepMgrStateUpdateFailure.h"

#include "TsFwDepMgr.h"

TsFwDepMgrStateUpdateFailure::TsFwDepMgrStateUpdateFailure(const DbRef__TsFwDepMgr& mgr) : TsFwDepMgrState(mgr) {}
TsFwDepMgrStateUpdateFailure::~TsFwDepMgrStateUpdateFailure() = default;

Fw::Status TsFwDepMgrStateUpdateFailure::changeState(TsFwDepMgrState* newState) { return applyRule(Rule::WrapOrReplace, newState); }
