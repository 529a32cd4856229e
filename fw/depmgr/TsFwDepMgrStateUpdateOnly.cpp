/*
 * Recomputes what depends on the nodes in mNodes and follows progress in two lists, the manager's
 * changed nodes and mNodes itself. cleanDepNode takes nodes off these lists, and the state settles
 * only once both are empty.
 */
#include "TsFwDepMgrStateUpdateOnly.h"

#include "TsFwDepMgr.h"

TsFwDepMgrStateUpdateOnly::TsFwDepMgrStateUpdateOnly(const DbRef__TsFwDepMgr& mgr) : TsFwDepMgrNodeListState(mgr) {}
TsFwDepMgrStateUpdateOnly::~TsFwDepMgrStateUpdateOnly() = default;

Fw::Status TsFwDepMgrStateUpdateOnly::changeState(TsFwDepMgrState* newState) { return applyRule(Rule::WrapOrReplace, newState); }

Fw::Status TsFwDepMgrStateUpdateOnly::determineAffectedNodes()
{
    TsFwDepMgr* mgr = manager();
    if (mgr == nullptr)
        return Fw::eGenericError;
    if (!mNodes.isEmpty()) {
        // Sketches that fail only through an id about to go let go of it.
        TsMeDGrNodeTsMeDbRefArray seeds, failing, sketches, ids;
        for (int i = 0; i < mNodes.length(); ++i)
            seeds.append(mNodes[i].id());
        // Runs before closureApart, so the soft links are dealt with before the affected set is
        // built.
        mgr->findMinimumSetComputeAffectedNodes(seeds, failing, sketches, ids);
        if (!sketches.isEmpty())
            mgr->removeSoftFailures(sketches, ids);
    }
    return closureApart();
}

Fw::Status TsFwDepMgrStateUpdateOnly::cleanDepNode(const DbRef__TsFwDepNode& node)
{
    TsFwDepMgr* mgr = manager();
    if (mgr == nullptr)
        return Fw::eGenericError;
    // One call takes the node off one list only, the changed list first. With one changed and one
    // listed node left, the first call returns eOk, or eNotAllowedInState under a tool body edited
    // decorator, and the second settles.
    if (!mgr->removeChangedNode(node.id())) {
        const int at = mNodes.find(node.id());
        if (at < 0)
            return Fw::eOk;
        mNodes.removeAt(at);
    }
    if (mgr->nbrChangedNodes() != 0 || !mNodes.isEmpty())
        return mgr->hasToolBodyEditedDecorator() ? Fw::eNotAllowedInState : Fw::eOk;
    return settleAfterUpdate();
}
