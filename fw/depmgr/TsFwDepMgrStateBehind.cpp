#include "TsFwDepMgrStateBehind.h"

#include "TsFwDepMgr.h"

TsFwDepMgrStateBehind::TsFwDepMgrStateBehind(const DbRef__TsFwDepMgr& mgr) : TsFwDepMgrState(mgr) {}
TsFwDepMgrStateBehind::~TsFwDepMgrStateBehind() = default;

Fw::Status TsFwDepMgrStateBehind::changeState(TsFwDepMgrState* newState) { return applyRule(Rule::ReplaceOnly, newState); }

Fw::Status TsFwDepMgrStateBehind::addDepNode(const DbRef__TsFwDepNode& node, int flag)
{
    return queueWhenFlagged(node, flag);
}
