#include "TsFwDepMgrStateStable.h"

#include "TsFwDepMgr.h"
#include "TsFwDepMgrStateBehind.h"
#include "TsFwDepMgrStateEdited.h"
#include "TsFwDepMgrStateFeatureDeleted.h"

TsFwDepMgrStateStable::TsFwDepMgrStateStable(const DbRef__TsFwDepMgr& mgr) : TsFwDepMgrState(mgr) {}
TsFwDepMgrStateStable::~TsFwDepMgrStateStable() = default;

Fw::Status TsFwDepMgrStateStable::changeState(TsFwDepMgrState* newState) { return applyRule(Rule::WrapOrReplace, newState); }

namespace {
// Offers a new state made for the manager and passes the request to it.
template <class State, class Fn>
Fw::Status through(TsFwDepMgr* mgr, Fn request)
{
    if (mgr == nullptr)
        return Fw::eGenericError;
    auto* state = new State(DbRef__TsFwDepMgr(mgr->objectId()));
    if (mgr->currentState()->changeState(state) != Fw::eOk) {
        delete state;
        return Fw::eStateTransitionRefused;
    }
    return request(state) != Fw::eOk ? Fw::eNotAllowedInState : Fw::eOk;
}
} // namespace

Fw::Status TsFwDepMgrStateStable::addDepNode(const DbRef__TsFwDepNode& node, int flag)
{
    // Topology ids and parameters join the graph without a state change.
    if (const TsDbObject* obj = tsmePeekObject(node.id()))
        for (const char* quiet : {"TsFwDepId", "TsFwParam"})
            if (const TsRxClass* cls = tsrxClassByName(quiet); cls != nullptr && obj->isA()->isDerivedFrom(cls))
                return Fw::eOk;
    return through<TsFwDepMgrStateBehind>(manager(), [&](TsFwDepMgrState* s) { return s->addDepNode(node, flag); });
}

Fw::Status TsFwDepMgrStateStable::dirtyDepNode(const DbRef__TsFwDepNode& node)
{
    return through<TsFwDepMgrStateEdited>(manager(), [&](TsFwDepMgrState* s) { return s->dirtyDepNode(node); });
}

Fw::Status TsFwDepMgrStateStable::eraseDepNode(const DbRef__TsFwDepNode& node)
{
    return through<TsFwDepMgrStateFeatureDeleted>(manager(),
                                                 [&](TsFwDepMgrState* s) { return s->eraseDepNode(node); });
}
