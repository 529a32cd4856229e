#include "TsFwDepMgrStateUpdateOnly.h"

#include "TsFwDepMgr.h"

TsFwDepMgrStateUpdateOnly::TsFwDepMgrStateUpdateOnly(const DbRef__TsFwDepMgr& mgr) : TsFwDepMgrState(mgr) {}
TsFwDepMgrStateUpdateOnly::~TsFwDepMgrStateUpdateOnly() = default;

Fw::Status TsFwDepMgrStateUpdateOnly::changeState(TsFwDepMgrState* newState) { return applyRule(Rule::WrapOrReplace, newState); }
