#include "TsFwDepMgrStateDetermineUnsuppressFailures.h"

#include "TsFwDepMgr.h"

TsFwDepMgrStateDetermineUnsuppressFailures::TsFwDepMgrStateDetermineUnsuppressFailures(const DbRef__TsFwDepMgr& mgr) : TsFwDepMgrDecoratorState(mgr, Wrapping::Opaque) {}
TsFwDepMgrStateDetermineUnsuppressFailures::~TsFwDepMgrStateDetermineUnsuppressFailures() = default;

Fw::Status TsFwDepMgrStateDetermineUnsuppressFailures::changeState(TsFwDepMgrState* newState) { return applyRule(Rule::RefuseAll, newState); }
