/*
 * Recomputes parts from their base nodes and holds the resulting bodies until the changed nodes
 * are used up. Marked bases are turned into parts, and the parts into an ordered list of the nodes
 * that depend on their bases. Bodies live in two parallel arrays, mParts and mBodies, matched by
 * index; rollbackAffectedParts must list a part before setBody can store anything for it. Failures
 * are only flagged during the computation and reported by cleanup. Cleaning the last changed node
 * asks the manager's current state to change to the stable one.
 */
#include "TsFwDepMgrStateTranslateParts.h"

#include "TsFwDepMgr.h"
#include "TsFwDepMgrStateStable.h"

#include "history/FwCurrentHistoryMgr.h"
#include "history/TsFwHistoryMgr.h"
#include "part/TsFwBase.h"
#include "part/TsFwPart.h"

#include <gkr/api.h>

TsFwDepMgrStateTranslateParts::TsFwDepMgrStateTranslateParts(const DbRef__TsFwDepMgr& mgr) : TsFwDepMgrState(mgr)
{
    mParts.reserve(32);
    mBodies.reserve(32);
}

TsFwDepMgrStateTranslateParts::~TsFwDepMgrStateTranslateParts()
{
    // The state owns the bodies still in its slots; body() lends them out without giving them up.
    for (BODY* b : mBodies)
        if (b != nullptr)
            api_del_entity(b);
}

Fw::Status TsFwDepMgrStateTranslateParts::changeState(TsFwDepMgrState* newState) { return applyRule(Rule::WrapOrReplace, newState); }

int TsFwDepMgrStateTranslateParts::indexOf(const TsDbObjectId& part) const
{
    for (std::size_t i = 0; i < mParts.size(); ++i)
        if (mParts[i] == part)
            return static_cast<int>(i);
    return -1;
}

Fw::Status TsFwDepMgrStateTranslateParts::setup()
{
    TsFwDepMgrState::setup();
    // Cleared for each run, or cleanup would report an earlier run's failure again.
    mFailed = false;
    return Fw::eOk;
}

Fw::Status TsFwDepMgrStateTranslateParts::determineAffectedParts(TsFwPartTsMeDbRefSet& parts)
{
    TsFwDepMgr* mgr = manager();
    if (mgr == nullptr)
        return Fw::eGenericError;
    const long last = lastIndexToCompute();
    const TsFwDepNodeTsMeDbRefArray& changed = mgr->changedNodes();
    // Stops at the last index to compute or at the end of the list, whichever comes first. If the
    // index is 1 and five nodes are changed, only nodes 0 and 1 count. Several nodes of one part
    // add it once.
    for (long i = 0; i <= last && i < changed.length(); ++i) {
        const TsFwDepNode* n = TsFwDepNode::cast(tsmePeekNode(changed[static_cast<int>(i)].id()));
        const DbRef__TsFwPart p = n != nullptr ? n->part() : DbRef__TsFwPart();
        if (!p.isNull() && !parts.contains(p.id()))
            parts.append(p.id());
    }
    return Fw::eOk;
}

DbRef__TsFwPart TsFwDepMgrStateTranslateParts::partToEdit() const
{
    TsFwPartTsMeDbRefSet parts;
    // The cast is needed because the method is not const, though it writes only to the local set.
    // No part, or more than one, gives a null reference.
    const_cast<TsFwDepMgrStateTranslateParts*>(this)->determineAffectedParts(parts);
    return parts.length() == 1 ? parts[0] : DbRef__TsFwPart();
}

Fw::Status TsFwDepMgrStateTranslateParts::determineAffectedNodes()
{
    TsFwDepMgr* mgr = manager();
    if (mgr == nullptr)
        return Fw::eGenericError;
    TsFwPartTsMeDbRefSet parts;
    // Must run before the list is cleared, since the parts are derived from the changed nodes.
    determineAffectedParts(parts);
    mgr->clearChangedNodes();
    TsMeDGrNodeTsMeDbRefArray order;
    for (int i = 0; i < parts.length(); ++i) {
        TsMeDGrNodeTsMeDbRefArray roots, affected;
        {
            // The inner scope closes the part again before the graph is searched.
            DbRef__TsFwPart p(parts[i].id(), TsDb::kForRead);
            if (!p.isOpen())
                continue;
            if (!p->base().isNull())
                roots.append(p->base().id());
        }
        mgr->findAffectedNodes(roots, &affected, &TsMeDGraph::rFIFOSelectNode,
                               &TsFwDepMgr::bExcludeParametricBooleanOrderingEdges);
        for (int k = 0; k < affected.length(); ++k) {
            const TsFwDepNode* n = TsFwDepNode::cast(tsmePeekNode(affected[k].id()));
            // Nodes with external dependents stay out of the list. A node reached from two parts
            // keeps its first position.
            if (n != nullptr && !n->hasExternalDependents() && !order.contains(affected[k].id()))
                order.append(affected[k].id());
        }
    }
    mgr->setChangedNodes(order);
    return Fw::eOk;
}

Fw::Status TsFwDepMgrStateTranslateParts::dirtyDepNode(const DbRef__TsFwDepNode& node)
{
    TsFwDepMgr* mgr = manager();
    const TsDbObjectId id = node.id();
    // Only base nodes that are in the graph may be marked in this state; marking one twice
    // succeeds and changes nothing.
    if (mgr == nullptr || id.isNull() || TsFwBase::cast(tsmePeekNode(id)) == nullptr)
        return Fw::eNotAllowedInState;
    if (!mgr->isGraphNode(id))
        return Fw::eNotAllowedInState;
    if (!mgr->changedNodes().contains(id))
        mgr->addChangedNode(node);
    return Fw::eOk;
}

Fw::Status TsFwDepMgrStateTranslateParts::cleanDepNode(const DbRef__TsFwDepNode& node)
{
    TsFwDepMgr* mgr = manager();
    if (mgr == nullptr)
        return Fw::eGenericError;
    mgr->removeChangedNode(node.id());
    if (mgr->nbrChangedNodes() != 0)
        return Fw::eOk;
    // The new state belongs to this method until changeState succeeds, and is deleted here only if
    // that fails. Afterwards only locals are used, as the change may replace this object.
    auto* stable = new TsFwDepMgrStateStable(DbRef__TsFwDepMgr(depMgrId()));
    TsFwDepMgrState* current = mgr->currentState();
    const Fw::Status st = current != nullptr ? current->changeState(stable) : Fw::eGenericError;
    if (st != Fw::eOk)
        delete stable;
    return st;
}

Fw::Status TsFwDepMgrStateTranslateParts::rollbackAffectedParts(const TsFwPartTsMeDbRefSet& parts)
{
    // A new part gets a null slot, so body() returns null for it instead of asking the base class.
    // Parts already listed keep their bodies.
    for (int i = 0; i < parts.length(); ++i)
        if (indexOf(parts[i].id()) < 0) {
            mParts.push_back(parts[i].id());
            mBodies.push_back(nullptr);
        }
    return Fw::eOk;
}

BODY* TsFwDepMgrStateTranslateParts::body(const DbRef__TsFwPart& part) const
{
    if (part.isNull())
        return nullptr;
    const int i = indexOf(part.id());
    return i >= 0 ? mBodies[static_cast<std::size_t>(i)] : TsFwDepMgrState::body(part);
}

void TsFwDepMgrStateTranslateParts::setBody(const DbRef__TsFwPart& part, BODY* body)
{
    const int i = indexOf(part.id());
    if (i < 0)
        return;
    // Storing a different body frees the old one, and storing null empties the slot. The pointer
    // comparison keeps a body from being deleted when it is set again. For an unlisted part the
    // method has already returned without taking the body over.
    BODY*& slot = mBodies[static_cast<std::size_t>(i)];
    if (slot != nullptr && slot != body)
        api_del_entity(slot);
    slot = body;
}

Fw::Status TsFwDepMgrStateTranslateParts::computeFailedProcessing(const DbRef__TsFwDepNode& node, Fw::Status)
{
    const TsFwDepNode* n = TsFwDepNode::cast(tsmePeekNode(node.id()));
    if (n != nullptr && n->notifying(4))
        mFailed = true;
    // Success is returned even for a failed node; the failure surfaces later, through the flag.
    return Fw::eOk;
}

Fw::Status TsFwDepMgrStateTranslateParts::cleanup()
{
    // The current delta is cleared whether or not a node failed.
    FwHistory::currentHistoryMgr().clearCurrentDelta();
    return mFailed ? Fw::eTranslateFailed : Fw::eOk;
}
