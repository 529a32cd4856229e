/*
 * Starts each kind of change from an up-to-date model by creating the state that stands for it.
 * Additions lead to Behind, edits to Edited and erasures to FeatureDeleted; the new state is
 * offered and then given the call that caused it. Opening a tool body differs: the decorator is
 * filled first and offered afterwards.
 */
#include "TsFwDepMgrStateStable.h"

#include "TsFwDepMgr.h"
#include "TsFwDepMgrStateBehind.h"
#include "TsFwDepMgrStateEdited.h"
#include "TsFwDepMgrStateFeatureDeleted.h"
#include "TsFwDepMgrStateToolBodyEdited.h"

TsFwDepMgrStateStable::TsFwDepMgrStateStable(const DbRef__TsFwDepMgr& mgr) : TsFwDepMgrState(mgr) {}
TsFwDepMgrStateStable::~TsFwDepMgrStateStable() = default;

Fw::Status TsFwDepMgrStateStable::changeState(TsFwDepMgrState* newState) { return applyRule(Rule::WrapOrReplace, newState); }

Fw::Status TsFwDepMgrStateStable::addDepNode(const DbRef__TsFwDepNode& node, int flag)
{
    // Topology ids and parameters join the graph without a state change.
    if (const TsDbObject* obj = tsmePeekObject(node.id()))
        for (const char* quiet : {"TsFwDepId", "TsFwParam"})
            if (const TsRxClass* cls = tsrxClassByName(quiet); cls != nullptr && obj->isA()->isDerivedFrom(cls))
                return Fw::eOk;
    // Reached by the other kinds of node, and also by one that cannot be looked up.
    return offerAndPass(new TsFwDepMgrStateBehind(DbRef__TsFwDepMgr(depMgrId())),
                        [&](TsFwDepMgrState* s) { return s->addDepNode(node, flag); });
}

Fw::Status TsFwDepMgrStateStable::dirtyDepNode(const DbRef__TsFwDepNode& node)
{
    return offerAndPass(new TsFwDepMgrStateEdited(DbRef__TsFwDepMgr(depMgrId())),
                        [&](TsFwDepMgrState* s) { return s->dirtyDepNode(node); });
}

Fw::Status TsFwDepMgrStateStable::eraseDepNode(const DbRef__TsFwDepNode& node)
{
    return offerAndPass(new TsFwDepMgrStateFeatureDeleted(DbRef__TsFwDepMgr(depMgrId())),
                        [&](TsFwDepMgrState* s) { return s->eraseDepNode(node); });
}

Fw::Status TsFwDepMgrStateStable::addParametricBoolean(const DbRef<TsFwFeature>& boolean,
                                                       const TsFwFeatureId& featureId,
                                                       const TsFwPartInstance& instance)
{
    TsFwDepMgr* mgr = manager();
    if (mgr == nullptr)
        return Fw::eGenericError;
    // The given instance becomes the decorator's base instance, the one made active again when the
    // last tool body closes.
    auto* edit = new TsFwDepMgrStateToolBodyEdited(DbRef__TsFwDepMgr(mgr->objectId()), instance);
    edit->addParametricBoolean(boolean, featureId, instance);
    // Offered to the manager's current state, which need not be this object: a decorator may stand
    // around it.
    const Fw::Status st = mgr->currentState()->changeState(edit);
    // A refused state was not taken over by the manager, so it is still owned here.
    if (st != Fw::eOk)
        delete edit;
    return st;
}
