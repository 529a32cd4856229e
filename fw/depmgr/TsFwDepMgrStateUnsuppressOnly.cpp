#include "TsFwDepMgrStateUnsuppressOnly.h"

#include "TsFwDepMgr.h"

TsFwDepMgrStateUnsuppressOnly::TsFwDepMgrStateUnsuppressOnly(const DbRef__TsFwDepMgr& mgr) : TsFwDepMgrState(mgr) {}
TsFwDepMgrStateUnsuppressOnly::~TsFwDepMgrStateUnsuppressOnly() = default;

Fw::Status TsFwDepMgrStateUnsuppressOnly::changeState(TsFwDepMgrState* newState) { return applyRule(Rule::WrapOrReplace, newState); }
