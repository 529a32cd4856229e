#include "TsFwDepMgrStatePartInstInvalid.h"

#include "TsFwDepMgr.h"

TsFwDepMgrStatePartInstInvalid::TsFwDepMgrStatePartInstInvalid(const DbRef__TsFwDepMgr& mgr) : TsFwDepMgrDecoratorState(mgr, Wrapping::Everything) {}
TsFwDepMgrStatePartInstInvalid::~TsFwDepMgrStatePartInstInvalid() = default;

Fw::Status TsFwDepMgrStatePartInstInvalid::changeState(TsFwDepMgrState* newState) { return applyRule(Rule::Forward, newState); }
