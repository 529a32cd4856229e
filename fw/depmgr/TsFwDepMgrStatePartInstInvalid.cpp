#include "TsFwDepMgrStatePartInstInvalid.h"

#include "TsFwDepMgr.h"

TsFwDepMgrStatePartInstInvalid::TsFwDepMgrStatePartInstInvalid(const DbRef__TsFwDepMgr& mgr) : TsFwDepMgrState(mgr) {}
TsFwDepMgrStatePartInstInvalid::~TsFwDepMgrStatePartInstInvalid() = default;

Fw::Status TsFwDepMgrStatePartInstInvalid::changeState(TsFwDepMgrState* newState) { return applyRule(Rule::Forward, newState); }
