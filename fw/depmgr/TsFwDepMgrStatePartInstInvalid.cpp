/*
 * Restricts what may be changed while the wrapped state goes on underneath. An edit is let through
 * for parameters only, and reaches either the wrapped Edited state or a new one. An erasure goes
 * to a new FeatureDeleted state, or to the wrapped state when the new one is refused.
 */
#include "TsFwDepMgrStatePartInstInvalid.h"

#include "TsFwDepMgr.h"
#include "TsFwDepMgrStateEdited.h"
#include "TsFwDepMgrStateFeatureDeleted.h"

TsFwDepMgrStatePartInstInvalid::TsFwDepMgrStatePartInstInvalid(const DbRef__TsFwDepMgr& mgr) : TsFwDepMgrDecoratorState(mgr, Wrapping::Everything) {}
TsFwDepMgrStatePartInstInvalid::~TsFwDepMgrStatePartInstInvalid() = default;

Fw::Status TsFwDepMgrStatePartInstInvalid::changeState(TsFwDepMgrState* newState) { return applyRule(Rule::Forward, newState); }

Fw::Status TsFwDepMgrStatePartInstInvalid::dirtyDepNode(const DbRef__TsFwDepNode& node)
{
    const TsDbObject* obj = tsmePeekObject(node.id());
    const TsRxClass* param = tsrxClassByName("TsFwParam");
    // The node is refused as well when it cannot be looked up or the parameter class is not
    // registered.
    if (obj == nullptr || param == nullptr || !obj->isKindOf(param))
        return Fw::eNotAllowedInState;
    // An Edited model takes further parameters itself: Edited does not accept
    // a second Edited, and the edit would be lost from the update.
    if (TsFwDepMgrState* wrapped = nextState(); wrapped != nullptr && wrapped->type() == FwModelState::Edited)
        return wrapped->dirtyDepNode(node) != Fw::eOk ? Fw::eNotAllowedInState : Fw::eOk;
    return offerAndPass(new TsFwDepMgrStateEdited(DbRef__TsFwDepMgr(depMgrId())),
                        [&](TsFwDepMgrState* s) { return s->dirtyDepNode(node); });
}

Fw::Status TsFwDepMgrStatePartInstInvalid::eraseDepNode(const DbRef__TsFwDepNode& node)
{
    TsFwDepMgr* mgr = manager();
    if (mgr == nullptr || mgr->currentState() == nullptr)
        return Fw::eGenericError;
    TsFwDepMgrState* chosen = new TsFwDepMgrStateFeatureDeleted(DbRef__TsFwDepMgr(depMgrId()));
    // The offer goes to the manager's current state, which may be a decorator around this one. A
    // refused state has no other owner, so it is deleted here.
    if (mgr->currentState()->changeState(chosen) != Fw::eOk) {
        delete chosen;
        chosen = nextState();
    }
    if (chosen == nullptr)
        return Fw::eNotAllowedInState;
    // The cause of a failure is not passed on: the caller sees eNotAllowedInState for each of
    // them.
    return chosen->eraseDepNode(node) != Fw::eOk ? Fw::eNotAllowedInState : Fw::eOk;
}
