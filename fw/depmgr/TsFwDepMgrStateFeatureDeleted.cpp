#include "TsFwDepMgrStateFeatureDeleted.h"

#include "TsFwDepMgr.h"

TsFwDepMgrStateFeatureDeleted::TsFwDepMgrStateFeatureDeleted(const DbRef__TsFwDepMgr& mgr) : TsFwDepMgrState(mgr) {}
TsFwDepMgrStateFeatureDeleted::~TsFwDepMgrStateFeatureDeleted() = default;

Fw::Status TsFwDepMgrStateFeatureDeleted::changeState(TsFwDepMgrState* newState) { return applyRule(Rule::ReplaceOnly, newState); }

Fw::Status TsFwDepMgrStateFeatureDeleted::eraseDepNode(const DbRef__TsFwDepNode& node)
{
    TsFwDepMgr* mgr = manager();
    if (mgr == nullptr)
        return Fw::eGenericError;
    mgr->addChangedNode(node);
    return Fw::eOk;
}
