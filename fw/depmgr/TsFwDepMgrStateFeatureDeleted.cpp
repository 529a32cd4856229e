#include "TsFwDepMgrStateFeatureDeleted.h"

#include "TsFwDepMgr.h"

TsFwDepMgrStateFeatureDeleted::TsFwDepMgrStateFeatureDeleted(const DbRef__TsFwDepMgr& mgr) : TsFwDepMgrNodeListState(mgr) {}
TsFwDepMgrStateFeatureDeleted::~TsFwDepMgrStateFeatureDeleted() = default;

Fw::Status TsFwDepMgrStateFeatureDeleted::changeState(TsFwDepMgrState* newState) { return applyRule(Rule::ReplaceOnly, newState); }

Fw::Status TsFwDepMgrStateFeatureDeleted::preliminaryTasks(const TsFwPartTsMeDbRefSet&)
{
    const Fw::Status st = eraseListed(true);
    if (st != Fw::eOk)
        return st;
    mNodes.removeAll();
    return Fw::eOk;
}

Fw::Status TsFwDepMgrStateFeatureDeleted::cleanDepNode(const DbRef__TsFwDepNode& node)
{
    if (!mNodes.isEmpty()) {
        if (TsFwDepMgr* mgr = manager())
            mgr->removeChangedNode(node.id());
        return Fw::eOk;
    }
    return TsFwDepMgrState::cleanDepNode(node);
}
