#include "TsFwDepMgrStateDetermineUnsuppressFailures.h"

#include "TsFwDepMgr.h"

TsFwDepMgrStateDetermineUnsuppressFailures::TsFwDepMgrStateDetermineUnsuppressFailures(const DbRef__TsFwDepMgr& mgr) : TsFwDepMgrState(mgr) {}
TsFwDepMgrStateDetermineUnsuppressFailures::~TsFwDepMgrStateDetermineUnsuppressFailures() = default;

Fw::Status TsFwDepMgrStateDetermineUnsuppressFailures::changeState(TsFwDepMgrState* newState) { return applyRule(Rule::RefuseAll, newState); }
