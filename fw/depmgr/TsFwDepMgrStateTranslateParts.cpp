#include "TsFwDepMgrStateTranslateParts.h"

#include "TsFwDepMgr.h"

TsFwDepMgrStateTranslateParts::TsFwDepMgrStateTranslateParts(const DbRef__TsFwDepMgr& mgr) : TsFwDepMgrState(mgr) {}
TsFwDepMgrStateTranslateParts::~TsFwDepMgrStateTranslateParts() = default;

Fw::Status TsFwDepMgrStateTranslateParts::changeState(TsFwDepMgrState* newState) { return applyRule(Rule::WrapOrReplace, newState); }
