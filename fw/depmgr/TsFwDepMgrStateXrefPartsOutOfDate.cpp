/*
 * Collects bridge nodes whose external parts changed and settles them in one go when the state is
 * removed. dirtyDepNode fills mNodes; removeXrefPartsOutOfDate splits that list into loaded and
 * unloaded bridges, corrects the exclusion flags on the graph, and takes the state out of the
 * chain. Only then does it act through the manager, and the decorators still set there decide
 * between a full update, no update request at all, and queueing just the reloaded bridges.
 */
#include "TsFwDepMgrStateXrefPartsOutOfDate.h"

#include "TsFwBridgeNode.h"
#include "TsFwDepMgr.h"
#include "TsFwDepMgrStateUpdateAll.h"

#include "feature/TsFwFeature.h"
#include "history/FwCurrentHistoryMgr.h"
#include "history/TsFwHistoryMgr.h"
#include "part/TsFwPart.h"

#include <tsme/TsMeWriteAccess.h>

namespace {

using NodeArray = TsMeDGrNodeTsMeDbRefArray;

// fn is not called when the id does not give a TsFwDepNode, so a caller that reads a result back
// must set it beforehand. The write access ends when this returns.
template <class Fn>
void withNode(const TsDbObjectId& id, Fn fn)
{
    TsMeWriteAccess access(id);
    if (auto* n = TsFwDepNode::cast(access.object()))
        fn(n);
}

const TsFwDepNode* peek(const TsDbObjectId& id) { return TsFwDepNode::cast(tsmePeekNode(id)); }

} // namespace

TsFwDepMgrStateXrefPartsOutOfDate::TsFwDepMgrStateXrefPartsOutOfDate(const DbRef__TsFwDepMgr& mgr) : TsFwDepMgrDecoratorState(mgr, Wrapping::Queries) {}
TsFwDepMgrStateXrefPartsOutOfDate::~TsFwDepMgrStateXrefPartsOutOfDate() = default;

Fw::Status TsFwDepMgrStateXrefPartsOutOfDate::changeState(TsFwDepMgrState* newState) { return applyRule(Rule::DecoratorsOnly, newState); }

Fw::Status TsFwDepMgrStateXrefPartsOutOfDate::dirtyDepNode(const DbRef__TsFwDepNode& node)
{
    // A node reported several times is queued once, which keeps the later steps from handling a
    // bridge twice.
    if (!node.isNull() && !mNodes.contains(node.id()))
        mNodes.append(node.id());
    return Fw::eOk;
}

Fw::Status TsFwDepMgrStateXrefPartsOutOfDate::cleanup()
{
    FwHistory::currentHistoryMgr().clearCurrentDelta();
    return Fw::eOk;
}

// Steps 1 to 7 change only flags on nodes and read mNodes; steps 9 to 12 need the state unlinked.
// Steps 10 and 11 each return, so at most one of the last three runs.
Fw::Status TsFwDepMgrStateXrefPartsOutOfDate::removeXrefPartsOutOfDate()
{
    TsFwDepMgr* mgr = manager();
    if (mgr == nullptr)
        return Fw::eGenericError;
    // 1. Reloaded bridges drop their own suppression; their users' parts are
    //    collected.
    NodeArray loaded, unloaded;
    // Parts behind the reloaded bridges, matched below against the tool bodies of the modified
    // parts.
    std::vector<TsDbObjectId> externalParts;
    TsFwDepMgr::PartArray modified;
    for (int i = 0; i < mNodes.length(); ++i) {
        const auto* b = TsFwBridgeNode::cast(tsmePeekNode(mNodes[i].id()));
        if (b == nullptr)
            continue; // only bridges are brought up to date here
        (b->xrefUnloaded() ? unloaded : loaded).append(mNodes[i].id());
    }
    for (int i = 0; i < loaded.length(); ++i) {
        const TsDbObjectId id = loaded[i].id();
        withNode(id, [](TsFwDepNode* n) { n->clearExclusionFlags(n->exclusionFlags(1), 0); });
        TsFwBridgeNode::releaseDependents(mgr, id);
        if (const auto* b = TsFwBridgeNode::cast(tsmePeekNode(id)))
            externalParts.push_back(b->part().id());
        TsFwDepMgr::getPartsModified(DbRef__TsFwDepNode(id), &TsFwDepMgr::bParametricBooleanOrderingEdges, modified);
    }
    // 2-4. Parts that a combine left excluded: the reloaded bridges of their
    //      external tool parts are suppressed as codependents and what that
    //      brings back is released again, failing nodes marked.
    std::vector<TsDbObjectId> combined;
    for (int i = 0; i < modified.length(); ++i) {
        DbRef__TsFwPart p(modified[i].id(), TsDb::kForRead);
        // Only parts with nodes excluded by a combine matter here. If the reloaded bridges stand
        // for parts A and B, and such a part has the tool bodies A and C, then only A enters
        // combined, and only A's bridge is suppressed and put in u.
        if (!p.isOpen() || p->hasCombineExcludedNodes() == 0)
            continue;
        DbRefTsMeValArray<TsFwPart> tools;
        p->getToolBodies(tools);
        for (int t = 0; t < tools.length(); ++t)
            if (std::find(externalParts.begin(), externalParts.end(), tools[t].id()) != externalParts.end() &&
                std::find(combined.begin(), combined.end(), tools[t].id()) == combined.end())
                combined.push_back(tools[t].id());
    }
    NodeArray u;
    for (int i = 0; i < loaded.length(); ++i) {
        const auto* b = TsFwBridgeNode::cast(tsmePeekNode(loaded[i].id()));
        if (b == nullptr || std::find(combined.begin(), combined.end(), b->part().id()) == combined.end())
            continue;
        withNode(loaded[i].id(), [](TsFwDepNode* n) { n->setExclusionFlags(TsFwDepNode::kSuppressed, 2, 0); });
        u.append(loaded[i].id());
    }
    if (!u.isEmpty()) {
        NodeArray affected, failing;
        mgr->findUnsuppressAffectedNodes(u, affected, failing, 0, 1);
        for (int i = 0; i < affected.length(); ++i) {
            bool stillSuppressed = false;
            withNode(affected[i].id(), [&](TsFwDepNode* n) {
                // The flags are cleared first and the node is asked again afterwards: one that is
                // still both suppressed and excluded is marked as failed to unsuppress, the others
                // count as released.
                n->clearExclusionFlags(n->exclusionFlags(1), 1);
                stillSuppressed = n->isSuppressed();
                if (stillSuppressed && n->isExcluded())
                    n->setUnsuppressFailedMode(1);
            });
        }
    }
    // 5. Unloaded bridges already suppressed as dependents need nothing more.
    NodeArray toUnload;
    for (int i = 0; i < unloaded.length(); ++i) {
        const TsFwDepNode* n = peek(unloaded[i].id());
        // Both tests must hold to skip the bridge; one that is excluded without computeExcluded is
        // still unloaded.
        if (n != nullptr && n->computeExcluded() && n->isExcluded())
            continue;
        toUnload.append(unloaded[i].id());
    }
    // 6-7. The reloaded bridges are released (the body extension's question
    //      has no answer that keeps them suppressed here).
    for (int i = 0; i < loaded.length(); ++i)
        if (!u.contains(loaded[i].id()))
            withNode(loaded[i].id(), [](TsFwDepNode* n) { n->clearExclusionFlags(n->exclusionFlags(1), 0); });

    // 8. Out of the chain; everything below works on the manager.
    const NodeArray queued = loaded;
    if (unlinkSelf() != Fw::eOk)
        return Fw::eGenericError;
    // 9.
    if (mgr->hasPartInstanceInvalidDecorator() != 0)
        mgr->removePartInstInvalid();
    const DbRef__TsFwDepMgr self(mgr->objectId());
    const auto updateAll = [&]() {
        // If the manager refuses the new state, it is still owned here and must be deleted.
        auto* state = new TsFwDepMgrStateUpdateAll(self);
        if (mgr->changeState(state) != Fw::eOk)
            delete state;
    };
    // 10.
    if (mgr->hasAssemblyModelerNotInModelModeDecorator() != 0) {
        // The unloaded bridges are handled before the full update is requested.
        mgr->unload(toUnload, false);
        updateAll();
        return Fw::eOk;
    }
    // 11.
    if (mgr->hasToolBodyEditedDecorator() != 0) {
        // Stays true only for one reloaded bridge with exactly one user and the part that was last
        // stacked as tool body. Then the tool body edit goes on and no full update is requested;
        // with two reloaded bridges, or one bridge with two users, the decorator is removed and
        // everything is updated.
        bool onlyTheStackedToolBody = false;
        if (queued.length() == 1) {
            NodeArray users;
            if (const TsMeDGrNode* b = tsmePeekNode(queued[0].id()))
                b->getSuccessors(&TsFwDepMgr::bParametricBooleanOrderingEdges, users);
            const auto* bridge = TsFwBridgeNode::cast(tsmePeekNode(queued[0].id()));
            onlyTheStackedToolBody = users.length() == 1 && bridge != nullptr &&
                                     bridge->part().id() == mgr->lastStackedToolBody().id();
        }
        if (!onlyTheStackedToolBody) {
            mgr->removeToolBodyEdited();
            updateAll();
        }
        mgr->unload(toUnload, false);
        return Fw::eOk;
    }
    // 12.
    for (int i = 0; i < queued.length(); ++i) {
        NodeArray users;
        if (const TsMeDGrNode* b = tsmePeekNode(queued[i].id()))
            b->getSuccessors(&TsFwDepMgr::bParametricBooleanOrderingEdges, users);
        for (int k = 0; k < users.length(); ++k) {
            const TsFwDepNode* n = peek(users[k].id());
            // Excluded users keep their edited flag, and users that are not features are passed
            // over by the cast below. The bridge itself is queued once its users are done.
            if (n == nullptr || n->isExcluded())
                continue;
            TsMeWriteAccess access(users[k].id());
            if (auto* f = TsFwFeature::cast(access.object()))
                f->setFeatureEdited(false);
        }
        withNode(queued[i].id(), [](TsFwDepNode* n) { n->queueForUpdate(); });
    }
    // This is the one path that passes true, the one where no decorator handled above is set.
    mgr->unload(toUnload, true);
    return Fw::eOk;
}
