/*
 * Takes a model through the erasure of nodes, with mNodes as the list of those still to be erased.
 * The roll-back comes first and trims the changed-node list, then preliminaryTasks() erases the
 * listed nodes. Emptying mNodes there also switches cleanDepNode() over to the general rule.
 */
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

Fw::Status TsFwDepMgrStateFeatureDeleted::rollbackAffectedParts(const TsFwPartTsMeDbRefSet& parts)
{
    TsMeDGrNodeTsMeDbRefArray computed;
    const Fw::Status st = rollbackPartsAfterEdits(parts, &computed);
    if (st != Fw::eOk)
        return st;
    // Left in the list, erased nodes and nodes the roll-backs had already computed would be taken
    // up again by the update.
    removeListedFromChanged();
    if (TsFwDepMgr* mgr = manager())
        for (int i = 0; i < computed.length(); ++i)
            mgr->removeChangedNode(computed[i].id());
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
