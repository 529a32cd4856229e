#include "TsFwDepMgrStateUpdateFailure.h"

#include "TsFwDepMgr.h"

TsFwDepMgrStateUpdateFailure::TsFwDepMgrStateUpdateFailure(const DbRef__TsFwDepMgr& mgr) : TsFwDepMgrState(mgr) {}
TsFwDepMgrStateUpdateFailure::~TsFwDepMgrStateUpdateFailure() = default;

Fw::Status TsFwDepMgrStateUpdateFailure::changeState(TsFwDepMgrState* newState) { return applyRule(Rule::WrapOrReplace, newState); }

Fw::Status TsFwDepMgrStateUpdateFailure::determineAffectedNodes()
{
    TsFwDepMgr* mgr = manager();
    if (mgr == nullptr)
        return Fw::eGenericError;
    TsMeDGrNodeTsMeDbRefArray failed;
    mgr->computeFailedNodes(failed);
    for (int i = 0; i < failed.length(); ++i) {
        mgr->addChangedNode(DbRef__TsFwDepNode(failed[i].id()));
        TsDbObject* obj = nullptr;
        if (tsdbOpenObject(obj, failed[i].id(), TsDb::kForWrite) != Tsrn::eOk)
            continue;
        if (TsFwDepNode* n = TsFwDepNode::cast(obj)) {
            n->clearComputeFailed();
            n->clearComputeFailedInfo();
        }
        obj->close();
    }
    return TsFwDepMgrState::determineAffectedNodes();
}
