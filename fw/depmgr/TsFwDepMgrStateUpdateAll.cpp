#include "TsFwDepMgrStateUpdateAll.h"

#include "TsFwDepMgr.h"

TsFwDepMgrStateUpdateAll::TsFwDepMgrStateUpdateAll(const DbRef__TsFwDepMgr& mgr) : TsFwDepMgrState(mgr) {}
TsFwDepMgrStateUpdateAll::~TsFwDepMgrStateUpdateAll() = default;

Fw::Status TsFwDepMgrStateUpdateAll::changeState(TsFwDepMgrState* newState)
{
    if (newState == nullptr || !acceptedBy(newState))
        return Fw::eStateTransitionRefused;
    // Behind a decorator, only a part-instance-invalid one lets a state follow.
    TsFwDepMgr* mgr = manager();
    ModelState kind = FwModelState::Stable;
    if (mgr != nullptr && mgr->currentState() != nullptr && mgr->currentState()->isDecorator(kind)
        && kind != FwModelState::PartInstInvalid)
        return Fw::eNotAllowedInState;
    return applyRule(Rule::ReplaceOnly, newState);
}
