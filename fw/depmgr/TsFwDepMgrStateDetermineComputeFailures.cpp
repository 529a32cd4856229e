#include "TsFwDepMgrStateDetermineComputeFailures.h"

#include "TsFwDepMgr.h"

TsFwDepMgrStateDetermineComputeFailures::TsFwDepMgrStateDetermineComputeFailures(const DbRef__TsFwDepMgr& mgr) : TsFwDepMgrDecoratorState(mgr, Wrapping::Opaque) {}
TsFwDepMgrStateDetermineComputeFailures::~TsFwDepMgrStateDetermineComputeFailures() = default;

Fw::Status TsFwDepMgrStateDetermineComputeFailures::changeState(TsFwDepMgrState* newState) { return applyRule(Rule::RefuseAll, newState); }
