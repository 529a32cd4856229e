#include "TsFwDepMgrStateDetermineComputeFailures.h"

#include "TsFwDepMgr.h"

TsFwDepMgrStateDetermineComputeFailures::TsFwDepMgrStateDetermineComputeFailures(const DbRef__TsFwDepMgr& mgr) : TsFwDepMgrState(mgr) {}
TsFwDepMgrStateDetermineComputeFailures::~TsFwDepMgrStateDetermineComputeFailures() = default;

Fw::Status TsFwDepMgrStateDetermineComputeFailures::changeState(TsFwDepMgrState* newState) { return applyRule(Rule::RefuseAll, newState); }
