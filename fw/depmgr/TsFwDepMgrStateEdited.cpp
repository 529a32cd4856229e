/*
 * Takes further additions while edits wait for an update, and hands erasures on to a different
 * state.
 */
#include "TsFwDepMgrStateEdited.h"

#include "TsFwDepMgr.h"
#include "TsFwDepMgrStateFeatureDeleted.h"

TsFwDepMgrStateEdited::TsFwDepMgrStateEdited(const DbRef__TsFwDepMgr& mgr) : TsFwDepMgrState(mgr) {}
TsFwDepMgrStateEdited::~TsFwDepMgrStateEdited() = default;

Fw::Status TsFwDepMgrStateEdited::changeState(TsFwDepMgrState* newState) { return applyRule(Rule::WrapOrReplace, newState); }

Fw::Status TsFwDepMgrStateEdited::addDepNode(const DbRef__TsFwDepNode& node, int flag)
{
    return queueWhenFlagged(node, flag);
}

Fw::Status TsFwDepMgrStateEdited::eraseDepNode(const DbRef__TsFwDepNode& node)
{
    // The erasure is not recorded here: a new FeatureDeleted state is offered, and the same call
    // is passed to it.
    return offerAndPass(new TsFwDepMgrStateFeatureDeleted(DbRef__TsFwDepMgr(depMgrId())),
                        [&](TsFwDepMgrState* s) { return s->eraseDepNode(node); });
}
