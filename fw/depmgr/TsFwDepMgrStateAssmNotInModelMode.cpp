#include "TsFwDepMgrStateAssmNotInModelMode.h"

#include "TsFwDepMgr.h"

TsFwDepMgrStateAssmNotInModelMode::TsFwDepMgrStateAssmNotInModelMode(const DbRef__TsFwDepMgr& mgr) : TsFwDepMgrDecoratorState(mgr, Wrapping::Everything) {}
TsFwDepMgrStateAssmNotInModelMode::~TsFwDepMgrStateAssmNotInModelMode() = default;

Fw::Status TsFwDepMgrStateAssmNotInModelMode::changeState(TsFwDepMgrState* newState)
{
    Fw::Status st = applyRule(Rule::Forward, newState);
    // This state answers 0 whatever the wrapped state answered, and 0 hands
    // the new state to the manager: one that was refused is destroyed here
    // rather than left linked nowhere.
    if (st != Fw::eOk && newState != nullptr && newState != nextState())
        delete newState;
    return Fw::eOk;
}

Fw::Status TsFwDepMgrStateAssmNotInModelMode::addDepNode(const DbRef__TsFwDepNode& node, int flag)
{
    const TsDbObject* obj = tsmePeekObject(node.id());
    const auto isA = [&](const char* name) {
        const TsRxClass* cls = tsrxClassByName(name);
        return obj != nullptr && cls != nullptr && obj->isKindOf(cls);
    };
    if (isA("TsFwDepId"))
        return nextState() != nullptr ? nextState()->addDepNode(node, flag) : Fw::eNotAllowedInState;
    if (isA("TsFwParam"))
        return Fw::eOk;
    return Fw::eNotAllowedInState;
}
