#include "TsFwDepMgrStateEdited.h"

#include "TsFwDepMgr.h"
#include "TsFwDepMgrStateFeatureDeleted.h"

TsFwDepMgrStateEdited::TsFwDepMgrStateEdited(const DbRef__TsFwDepMgr& mgr) : TsFwDepMgrState(mgr) {}
TsFwDepMgrStateEdited::~TsFwDepMgrStateEdited() = default;

Fw::Status TsFwDepMgrStateEdited::changeState(TsFwDepMgrState* newState) { return applyRule(Rule::WrapOrReplace, newState); }

Fw::Status TsFwDepMgrStateEdited::addDepNode(const DbRef__TsFwDepNode& node, int flag)
{
    TsFwDepMgr* mgr = manager();
    if (mgr == nullptr)
        return Fw::eGenericError;
    if (flag != 0)
        mgr->addChangedNode(node);
    return Fw::eOk;
}

Fw::Status TsFwDepMgrStateEdited::eraseDepNode(const DbRef__TsFwDepNode& node)
{
    TsFwDepMgr* mgr = manager();
    if (mgr == nullptr)
        return Fw::eGenericError;
    auto* state = new TsFwDepMgrStateFeatureDeleted(DbRef__TsFwDepMgr(mgr->objectId()));
    if (mgr->currentState()->changeState(state) != Fw::eOk) {
        delete state;
        return Fw::eStateTransitionRefused;
    }
    return state->eraseDepNode(node) != Fw::eOk ? Fw::eNotAllowedInState : Fw::eOk;
}
