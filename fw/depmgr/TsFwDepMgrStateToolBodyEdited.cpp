#include "TsFwDepMgrStateToolBodyEdited.h"

#include "TsFwDepMgr.h"

TsFwDepMgrStateToolBodyEdited::TsFwDepMgrStateToolBodyEdited(const DbRef__TsFwDepMgr& mgr) : TsFwDepMgrDecoratorState(mgr, Wrapping::Everything) {}
TsFwDepMgrStateToolBodyEdited::~TsFwDepMgrStateToolBodyEdited() = default;

Fw::Status TsFwDepMgrStateToolBodyEdited::changeState(TsFwDepMgrState* newState)
{
    TsFwDepMgr* mgr = manager();
    const bool removeDecorator = newState != nullptr && newState->removeToolBodyEditedDecorator() != 0;
    Fw::Status st = applyRule(Rule::Forward, newState);
    // This state answers 0 whatever the wrapped state answered, and 0 hands
    // the new state to the manager: one that was refused is destroyed here
    // rather than left linked nowhere.
    if (st != Fw::eOk && newState != nullptr && newState != nextState())
        delete newState;
    if (removeDecorator && mgr != nullptr && mgr->currentState() != nullptr)
        mgr->currentState()->removeToolBodyEdited();
    return Fw::eOk;
}
