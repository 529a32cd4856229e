/*
 * Keeps a list of node ids beside the manager's changed-node list and runs the update steps over
 * both. A node passed to eraseDepNode is only noted; closureApart later splits all nodes the
 * change reaches between the two lists. Parts and earliest features are looked up among the listed
 * nodes before the base class looks among the changed ones. Since preliminaryTasks erases the
 * listed objects, whatever reads a part through them has to run before it. The list is filed right
 * after the base class fields.
 */
#include "TsFwDepMgrNodeListState.h"

#include "TsFwDepMgr.h"
#include "feature/TsFwFeature.h"
#include "src/FwPartAccess.h"

#include <tsdb/TsDbDwgFiler.h>

TsFwDepMgrNodeListState::TsFwDepMgrNodeListState(const DbRef__TsFwDepMgr& mgr) : TsFwDepMgrState(mgr) {}
TsFwDepMgrNodeListState::~TsFwDepMgrNodeListState() = default;

Fw::Status TsFwDepMgrNodeListState::eraseDepNode(const DbRef__TsFwDepNode& node)
{
    // Null and already listed nodes are ignored and still answer eOk; the object itself stays
    // alive until eraseListed.
    if (!node.isNull() && !mNodes.contains(node.id()))
        mNodes.append(node.id());
    return Fw::eOk;
}

Fw::Status TsFwDepMgrNodeListState::determineAffectedParts(TsFwPartTsMeDbRefSet& parts)
{
    for (int i = 0; i < mNodes.length(); ++i) {
        // An id that no longer yields a node adds no part. Unlike the base class, no test compares
        // the part's database with the manager's.
        const TsFwDepNode* node = TsFwDepNode::cast(tsmePeekObject(mNodes[i].id()));
        const DbRef__TsFwPart part = node != nullptr ? node->part() : DbRef__TsFwPart();
        if (!part.isNull() && !parts.contains(part.id()))
            parts.append(part);
    }
    return TsFwDepMgrState::determineAffectedParts(parts);
}

DbRef__TsFwDepNode TsFwDepMgrNodeListState::earliestAffectedFeature(const DbRef__TsFwPart& part) const
{
    // The first match counts as the earliest, which holds once closureApart has put the list in
    // update order.
    for (int i = 0; i < mNodes.length(); ++i)
        if (isFeatureOf(mNodes[i].id(), part))
            return DbRef__TsFwDepNode(mNodes[i].id());
    return TsFwDepMgrState::earliestAffectedFeature(part);
}

Fw::Status TsFwDepMgrNodeListState::rollbackAffectedParts(const TsFwPartTsMeDbRefSet& parts)
{
    // The base class finds each roll-back point through the overridden earliestAffectedFeature, so
    // it runs while both lists are complete. If it fails, the changed-node list stays as it was.
    const Fw::Status st = TsFwDepMgrState::rollbackAffectedParts(parts);
    if (st != Fw::eOk)
        return st;
    removeListedFromChanged();
    return Fw::eOk;
}

Fw::Status TsFwDepMgrNodeListState::preliminaryTasks(const TsFwPartTsMeDbRefSet& parts)
{
    eraseListed(false);
    discardHistories(parts);
    return Fw::eOk;
}

Fw::Status TsFwDepMgrNodeListState::cleanup()
{
    if (TsFwDepMgr* mgr = manager())
        mgr->purge();
    return Fw::eOk;
}

Fw::Status TsFwDepMgrNodeListState::closureApart(const TsMeDGrNodeTsMeDbRefArray& head)
{
    TsFwDepMgr* mgr = manager();
    if (mgr == nullptr)
        return Fw::eGenericError;
    // affectedByChanged takes its seeds from the manager's changed nodes, so the listed ones must
    // join them first.
    for (int i = 0; i < mNodes.length(); ++i)
        mgr->addChangedNode(mNodes[i]);
    // Nodes in head keep their place before the closure; a node found in both counts once below.
    TsMeDGrNodeTsMeDbRefArray affected = head;
    TsMeDGrNodeTsMeDbRefArray closure;
    if (affectedByChanged(closure) != Fw::eOk)
        return Fw::eGenericError;
    for (int i = 0; i < closure.length(); ++i)
        affected.append(closure[i].id());
    TsMeDGrNodeTsMeDbRefArray changed;
    TsFwDepNodeTsMeDbRefArray listed;
    for (int i = 0; i < affected.length(); ++i) {
        const TsDbObjectId id = affected[i].id();
        if (id.isNull())
            continue;
        // With B listed and a closure of A, B, C, the changed nodes become A, C and the list
        // becomes B.
        if (!mNodes.contains(id)) {
            if (!changed.contains(id))
                changed.append(id);
        } else if (!listed.contains(id)) {
            listed.append(id);
        }
    }
    mgr->setChangedNodes(changed);
    mNodes = listed;
    return Fw::eOk;
}

Fw::Status TsFwDepMgrNodeListState::eraseListed(bool cut)
{
    const TsFwDepNodeTsMeDbRefArray copy = mNodes;
    // Read before the features go: an erased feature no longer names its part.
    TsFwPartTsMeDbRefSet featureParts;
    for (int i = 0; i < copy.length(); ++i)
        if (const auto* f = TsFwFeature::cast(tsmePeekObject(copy[i].id()))) {
            const DbRef__TsFwPart part = f->part();
            if (!part.isNull() && !featureParts.contains(part.id()))
                featureParts.append(part);
        }
    // In update order the last node depends on the earlier ones, so going backwards erases
    // dependents first. The test against mNodes allows for the list shrinking meanwhile.
    for (int i = copy.length() - 1; i >= 0; --i) {
        const TsDbObjectId id = copy[i].id();
        if (!mNodes.contains(id))
            continue;
        TsDbObject* obj = nullptr;
        if (tsdbOpenObject(obj, id, TsDb::kForWrite) != Tsrn::eOk)
            continue;
        if (cut) {
            auto* node = TsMeDGrNode::cast(obj);
            TsMeDGrNodeTsMeDbRefArray successors;
            const int st = node != nullptr ? node->getSuccessors(&TsMeDGraph::bIncludeEdgeNodes, successors) : 0;
            if (st != 0) {
                obj->close();
                // Features erased before the failure have already broken their parts' chains, so
                // these are mended on this way out too.
                mendOrderingChains(featureParts);
                return static_cast<Fw::Status>(st);
            }
            for (int k = 0; k < successors.length(); ++k) {
                TsDbObject* succ = nullptr;
                if (tsdbOpenObject(succ, successors[k].id(), TsDb::kForWrite) != Tsrn::eOk)
                    continue;
                if (auto* s = TsMeDGrNode::cast(succ))
                    s->disconnectNode(DbRef<TsMeDGrNode>(id));
                succ->close();
            }
        }
        obj->erase();
        obj->close();
    }
    mendOrderingChains(featureParts);
    return Fw::eOk;
}

void TsFwDepMgrNodeListState::mendOrderingChains(const TsFwPartTsMeDbRefSet& parts)
{
    for (int i = 0; i < parts.length(); ++i) {
        if (parts[i].id().isErased())
            continue;
        TsDbObject* obj = nullptr;
        if (tsdbOpenObject(obj, parts[i].id(), TsDb::kForWrite) != Tsrn::eOk)
            continue;
        if (auto* p = TsFwPart::cast(obj))
            p->fixupOrderingEdges(nullptr);
        obj->close();
    }
}

void TsFwDepMgrNodeListState::removeListedFromChanged()
{
    if (TsFwDepMgr* mgr = manager())
        for (int i = 0; i < mNodes.length(); ++i)
            mgr->removeChangedNode(mNodes[i].id());
}

void TsFwDepMgrNodeListState::discardHistories(const TsFwPartTsMeDbRefSet& parts)
{
    for (int i = 0; i < parts.length(); ++i) {
        bool has = false;
        // Reading first spares parts without a history from being opened for write.
        FwPartAccess::read(parts[i].id(), [&](const TsFwPart& p) { has = p.hasHistory(); });
        if (!has)
            continue;
        TsDbObject* obj = nullptr;
        if (tsdbOpenObject(obj, parts[i].id(), TsDb::kForWrite) != Tsrn::eOk)
            continue;
        if (auto* p = TsFwPart::cast(obj))
            p->discardHistory();
        obj->close();
    }
}

Tsrn::ErrorStatus TsFwDepMgrNodeListState::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsFwDepMgrState::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    std::vector<TsDbObjectId> ids;
    for (int i = 0; i < mNodes.length(); ++i)
        ids.push_back(mNodes[i].id());
    return filer->writeIdList(ids, TsDb::kSoftPointerRef);
}

Tsrn::ErrorStatus TsFwDepMgrNodeListState::dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version)
{
    Tsrn::ErrorStatus es = TsFwDepMgrState::dwgInFields(filer, version);
    if (es != Tsrn::eOk)
        return es;
    std::vector<TsDbObjectId> ids;
    es = filer->readIdList(&ids);
    // The old list goes even when reading failed, and null ids are dropped; the filer's status is
    // returned afterwards.
    mNodes.removeAll();
    for (const TsDbObjectId& id : ids)
        if (!id.isNull())
            mNodes.append(id);
    return es;
}
