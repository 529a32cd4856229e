/*
 * Recomputes the whole graph instead of only what changed. The affected nodes come from a walk of
 * the full graph, failed ones lose their failure mark on the way, and the parts then start with
 * fresh history. Nothing of an earlier result is reused, so the steps that would look for a
 * rollback point have no work here.
 */
#include "TsFwDepMgrStateUpdateAll.h"

#include "TsFwDepMgr.h"
#include "part/TsFwPart.h"

#include <tsme/TsMeStatus.h>
#include <tsme/TsMeWriteAccess.h>

TsFwDepMgrStateUpdateAll::TsFwDepMgrStateUpdateAll(const DbRef__TsFwDepMgr& mgr) : TsFwDepMgrState(mgr) {}
TsFwDepMgrStateUpdateAll::~TsFwDepMgrStateUpdateAll() = default;

Fw::Status TsFwDepMgrStateUpdateAll::changeState(TsFwDepMgrState* newState)
{
    // The null test must stay first, since acceptedBy calls isValid through the pointer.
    if (newState == nullptr || !acceptedBy(newState))
        return Fw::eStateTransitionRefused;
    // Behind a decorator, only a part-instance-invalid one lets a state follow.
    TsFwDepMgr* mgr = manager();
    ModelState kind = FwModelState::Stable;
    // kind is compared only after isDecorator has returned true, so its starting value is not
    // mistaken for a decorator's kind.
    if (mgr != nullptr && mgr->currentState() != nullptr && mgr->currentState()->isDecorator(kind)
        && kind != FwModelState::PartInstInvalid)
        return Fw::eNotAllowedInState;
    return applyRule(Rule::ReplaceOnly, newState);
}

Fw::Status TsFwDepMgrStateUpdateAll::determineAffectedNodes()
{
    TsFwDepMgr* mgr = manager();
    if (mgr == nullptr)
        return Fw::eGenericError;
    TsMeDGrNodeTsMeDbRefArray all;
    if (mgr->findAffectedNodes(&all, TsFwDepMgr::updateModelTieBreakerFcn, &TsMeDGraph::bIncludeEdgeNodes) != TsMe::eOk)
        return Fw::eGenericError;
    // Everything computes again from scratch: a node that failed before is
    // tried again with the inputs it has now, so a model whose values were
    // put back comes back, and one still wrong fails again.
    for (int i = 0; i < all.length(); ++i) {
        // The flag is read through a peek so that only failed nodes are opened for write: with 5
        // nodes of which 2 failed, 2 are opened and all 5 become changed nodes.
        const TsMeDGrNode* peek = tsmePeekNode(all[i].id());
        if (peek == nullptr || !peek->isFlagBitOn(TsFwDepNode::kComputeFailed))
            continue;
        TsMeWriteAccess access(all[i].id());
        if (auto* node = TsFwDepNode::cast(access.object())) {
            node->clearComputeFailed();
            node->clearComputeFailedInfo();
        }
    }
    mgr->setChangedNodes(all);
    return Fw::eOk;
}

Fw::Status TsFwDepMgrStateUpdateAll::cleanDepNode(const DbRef__TsFwDepNode& node) { return cleanShort(node); }

Fw::Status TsFwDepMgrStateUpdateAll::preliminaryTasks(const TsFwPartTsMeDbRefSet& parts)
{
    for (int i = 0; i < parts.length(); ++i) {
        TsDbObject* obj = nullptr;
        if (tsdbOpenObject(obj, parts[i].id(), TsDb::kForWrite) != Tsrn::eOk)
            continue;
        if (auto* part = TsFwPart::cast(obj)) {
            // The old history goes and a disabled one is enabled before the new stream is set up.
            // A part that cannot be opened is passed over and the update goes on.
            if (part->hasHistory())
                part->discardHistory();
            if (part->isHistoryDisabled())
                part->markHistoryEnabled();
            part->initHistoryStream();
        }
        obj->close();
    }
    return Fw::eOk;
}
