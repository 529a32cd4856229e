// A cloned part made whole: the host's clone copied the part's record (its
// body with the tags); here the part's graph, parameters and display manager
// are rebuilt for the clone in the destination's managers, every source
// object is mapped to its replica in the clone's id map (the id translation
// then points the body's tags at the replicas), and the inputs that came from
// the source drawing's global parameters are moved to the destination's.
#include "part/TsFwPart.h"

#include "app/TsFwDocInfo.h"
#include "app/TsFwEditorReactor.h"
#include "app/msgfile/MessageFile.h"
#include "depmgr/DepResolverDb.h"
#include "depmgr/TsFwDepEdgeParametricBooleanOrdering.h"
#include "depmgr/TsFwDepMgr.h"
#include "depid/TsFwDepId.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamDbContext.h"
#include "params/TsFwMetaTable.h"
#include "params/TsFwParamMgr.h"
#include "params/TsFwParamScope.h"
#include "part/TsFwStaticData.h"

#include <tsdb/TsDbIdMapping.h>
#include <tsme/DbUtil.h>
#include <tsme/TsMeDGraph.h>
#include <tsme/TsMeQueues.h>
#include <tsme/TsMeDatabase.h>
#include <tsme/TsMeScope.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeStatus.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {

void say(const char* text, int number) { tsutPrintf("%s", messageOrDefault(text, 56, number)); }

// Adds key -> value unless the map has an entry for the key already.
void mapOnce(TsDbIdMapping* map, const TsDbObjectId& key, const TsDbObjectId& value, bool cloned = false)
{
    if (map == nullptr || key.isNull() || value.isNull())
        return;
    TsDbIdPair probe(key, TsDbObjectId(), false);
    if (map->compute(probe))
        return;
    map->assign(TsDbIdPair(key, value, cloned, false, true));
}

TsFwStaticData* staticData()
{
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    return info ? &info->staticData() : nullptr;
}

// The end-of-clone reset is queued once per clone.
bool gResetQueued = false;

bool isWblockKind(TsDb::DeepCloneType t) { return t == TsDb::kDcWblock || t == TsDb::kDcWblkObjects; }
bool isInsertKind(TsDb::DeepCloneType t) { return t == TsDb::kDcInsert || t == TsDb::kDcInsertCopy; }

// The end of the clone that made the part: an inserted part leaves its
// insert state, and a part made within the working drawing is activated.
void activateClonedPart(TsDb::DeepCloneType type, const TsDbObjectId& partId)
{
    TsFwStaticData* data = staticData();
    if (data == nullptr)
        return;
    auto& parts = data->listOfPartsDeepClonedWithinThisCommand();
    const auto at = std::find(parts.begin(), parts.end(), partId);
    if (at == parts.end())
        return;
    parts.erase(at);
    DbRef<TsFwPart> part(partId, TsDb::kForWrite);
    if (!part.isOpen() || part->isErased())
        return;
    if (isInsertKind(type))
        part->clearInsertTransformFlag();
    if (type != TsDb::kDcWblock)
        part->makeActive(TsGeMatrix3d(), part->ownerId(), 1, 0);
}

void endOfCloneReset()
{
    if (TsFwStaticData* data = staticData()) {
        data->setDeepCloneContextWithinThisCommand(-1);
        data->listOfObjectsDeepClonedWithinThisCommand().clear();
    }
    gResetQueued = false;
}

// The one node a feature combines over parametric-boolean ordering edges; null
// for none or several.
TsDbObjectId combinedNode(const TsDbObjectId& feature)
{
    const TsMeDGrNode* node = tsmePeekNode(feature);
    if (node == nullptr)
        return TsDbObjectId();
    TsDbObjectId found;
    int n = 0;
    for (const TsMeDGrConnection& c : node->predecessorConnections())
        if (!c.edge.isNull() && TsFwDepMgr::bParametricBooleanOrderingEdges(DbRef<TsMeDGrEdgeNode>(c.edge)) != 0) {
            found = c.node;
            ++n;
        }
    return n == 1 ? found : TsDbObjectId();
}

// A replica combines what its source combined: the clone of that node when
// it was cloned, else the destination's bridge of a tool part the clones keep
// referring to. Replication takes no ordering edge to another part along.
void rewireCombines(const TsFwFeatureTsMeDbRefArray& features, DepResolverDb& resolver, TsDbIdMapping* map,
                    const DbRef<TsFwDepMgr>& dstDepMgr, TsMeDatabaseContext& context)
{
    for (int i = 0; i < features.length(); ++i) {
        const TsDbObjectId q = combinedNode(features[i].id());
        const TsDbObjectId replica = resolver.refNewNode(DbRef<TsMeDGrNode>(features[i].id()), 1).id();
        if (q.isNull() || replica.isNull() || replica == features[i].id())
            continue;
        TsDbObjectId target = map != nullptr ? map->lookup(q) : TsDbObjectId();
        if (target.isNull()) {
            const auto* qNode = TsFwDepNode::cast(tsmePeekNode(q));
            const TsDbObjectId tool = qNode != nullptr ? qNode->part().id() : TsDbObjectId();
            if (!tool.isNull() && TsFwEditorReactor::partInMap(tool, true) != 0) {
                DbRef__TsFwDepNode bridge;
                TsMeWriteAccess access(dstDepMgr.id());
                if (auto* mgr = TsFwDepMgr::cast(access.object()))
                    mgr->bridge(DbRef__TsFwPart(TsFwEditorReactor::getPartFromMap(tool)), bridge, 1);
                target = bridge.id();
            }
        }
        const TsDbObjectId carried = combinedNode(replica);
        if (target.isNull() || carried == target)
            continue;
        // The replica came with an edge to the source's tool node: the copy
        // combines the tool's clone instead.
        if (!carried.isNull()) {
            TsMeWriteAccess access(replica);
            auto* node = TsMeDGrNode::cast(access.object());
            const TsDbObjectId oldEdge = node != nullptr ? node->getEdgeNode(carried).id() : TsDbObjectId();
            if (node != nullptr)
                node->disconnectDirectPredecessor(DbRef<TsMeDGrNode>(carried));
            if (!oldEdge.isNull()) {
                TsMeWriteAccess drop(oldEdge);
                if (drop.object() != nullptr)
                    drop.object()->erase();
            }
        }
        auto* edge = new TsFwDepEdgeParametricBooleanOrdering;
        TsDbObjectId edgeId;
        if (edge->addToDatabase(context, edgeId) != Tsrn::eOk) {
            delete edge;
            continue;
        }
        edge->close();
        TsMeWriteAccess access(replica);
        auto* node = TsMeDGrNode::cast(access.object());
        if (node == nullptr ||
            node->connectNode(DbRef<TsMeDGrEdgeNode>(edgeId), DbRef<TsMeDGrNode>(target)) != TsMe::eOk) {
            TsMeWriteAccess drop(edgeId);
            if (drop.object() != nullptr)
                drop.object()->erase();
        }
    }
}

} // namespace

void TsFwPart::recordObjectDeepCloned(const TsDbObjectId& clone)
{
    TsFwStaticData* data = staticData();
    if (data == nullptr)
        return;
    const TsDb::DeepCloneType t = TsFwEditorReactor::dcContext();
    data->setDeepCloneContextWithinThisCommand(t);
    if (t == TsDb::kDcWblock)
        return;
    data->listOfObjectsDeepClonedWithinThisCommand().push_back(clone);
    if (!gResetQueued) {
        processAtEndOfDeepClone([]() { endOfCloneReset(); });
        gResetQueued = true;
    }
}

void TsFwPart::recordPartDeepCloned(const TsDbObjectId& clone)
{
    TsFwStaticData* data = staticData();
    const TsDb::DeepCloneType t = TsFwEditorReactor::dcContext();
    if (data == nullptr)
        return;
    data->setDeepCloneContextWithinThisCommand(t);
    if (t == TsDb::kDcWblock)
        return;
    data->listOfPartsDeepClonedWithinThisCommand().push_back(clone);
    recordObjectDeepCloned(clone);
    processAtEndOfDeepClone([t, clone]() { activateClonedPart(t, clone); });
}

Tsrn::ErrorStatus TsFwPart::replicatePart(const TsDbObjectId& cloneId, const DbRef<TsFwDepMgr>& srcDepMgr,
                                          const DbRef<TsFwParamMgr>& srcParamMgr,
                                          const DbRef<TsFwDepMgr>& dstDepMgr,
                                          const DbRef<TsFwParamMgr>& dstParamMgr) const
{
    const auto* graph = TsMeDGraph::cast(tsmePeekObject(srcDepMgr.id()));
    TsDbDatabase* destDb = dstDepMgr.id().database();
    if (graph == nullptr || destDb == nullptr || cloneId.isNull())
        return Tsrn::eOk; // a part outside a modeller drawing has nothing to take along
    TsDbIdMapping* map = TsFwEditorReactor::dcMap();
    TsMeScope* scope = TsFwEditorReactor::dcScope();
    TsFwParamDbContext context(destDb, scope ? scope : TsMeDatabase::getScope(destDb), 1, dstDepMgr, dstParamMgr, 0);

    // The nodes to take: the parameters of the part's scope, the features, the
    // body id and what they affect (ordering edges to other parts not followed).
    TsMeDGrNodeTsMeDbRefArray roots, nodes;
    getAllRootNodes(roots);
    TsMeDGrNodeTsMeDbRefArray affected;
    {
        TsMeWriteAccess srcAccess(srcDepMgr.id());
        if (const auto* mgr = TsFwDepMgr::cast(srcAccess.object()))
            mgr->findAffectedNodes(roots, &affected, &TsMeDGraph::rFIFOSelectNode,
                                   &TsFwDepMgr::bExcludeParametricBooleanOrderingEdges);
    }
    std::unordered_set<TsDbObjectId> taken;
    auto take = [&](const TsDbObjectId& id) {
        if (!id.isNull() && !id.isErased() && taken.insert(id).second)
            nodes.append(DbRef<TsMeDGrNode>(id));
    };
    // The parameters come first: the features' replicas find theirs made
    // (a dimension of a copied sketch is driven by the copy's parameter).
    const auto* oldScope = TsFwParamScope::cast(tsmePeekObject(mParamScope.id()));
    if (oldScope != nullptr) {
        std::vector<TsDbObjectId> params;
        oldScope->listParams(params, 1, 0);
        for (const TsDbObjectId& id : params)
            take(id);
    }
    for (int i = 0; i < mFeatures.length(); ++i)
        take(mFeatures[i].id());
    take(mBodyId.id());
    DbRefTsMeValArray<TsMeDGrNode> external;
    for (int i = 0; i < affected.length(); ++i) {
        const auto* dep = TsFwDepId::cast(tsmePeekObject(affected[i].id()));
        if (dep == nullptr)
            continue;
        take(affected[i].id());
        if (dep->isFlagBitOn(TsFwDepNode::kExternalDependents))
            external.append(affected[i]);
    }
    if (external.length() > 0)
        TsFwEditorReactor::dcDeferExternalNodes(external);

    // The clone's own scope (the generated-name counters carried on) and
    // display manager; features and base come back with the replicas.
    {
        TsFwPart* clone = nullptr;
        if (tsdbOpenObject(clone, cloneId, TsDb::kForWrite) != Tsrn::eOk)
            return Tsrn::eOk;
        clone->mFeatures.removeAll();
        clone->mBase = DbRef<TsFwBase>();
        clone->mBodyId = DbRef<TsFwBodyId>();
        clone->makeParamScope(destDb);
        clone->makeDisplayMgr(&context);
        clone->mPartFlags = mPartFlags & ~(kShallowCopy | kMirrored);
        clone->mStoredByte = mStoredByte;
        clone->mRestoreVisibilityFrom = mRestoreVisibilityFrom;
        if (oldScope != nullptr) {
            TsMeWriteAccess access(clone->mParamScope.id());
            if (auto* s = TsFwParamScope::cast(access.object())) {
                s->setDCounter(oldScope->getDCounter());
                s->setCCounter(oldScope->getCCounter());
            }
        }
        mapOnce(map, objectId(), cloneId);
        mapOnce(map, cloneId, cloneId);
        mapOnce(map, mParamScope.id(), clone->mParamScope.id());
        clone->close();
    }

    // Another drawing's global parameters join the destination's first, so
    // that the replicas find them there by name.
    std::unordered_map<TsDbObjectId, TsDbObjectId> globals;
    {
        const auto* srcPm = TsFwParamMgr::cast(tsmePeekObject(srcParamMgr.id()));
        const auto* dstPm = TsFwParamMgr::cast(tsmePeekObject(dstParamMgr.id()));
        if (srcPm != nullptr && dstPm != nullptr && srcPm->globalScope().id() != dstPm->globalScope().id()) {
            std::vector<TsDbObjectId> from, to;
            TsMeWriteAccess access(dstPm->globalScope().id());
            auto* g = TsFwParamScope::cast(access.object());
            if (g != nullptr && g->mergeScope(srcPm->globalScope(), from, to, &context, "") != 0)
                say("\nUnknown Error transferring to the newly created parameter.\n", 11);
            for (std::size_t i = 0; i < from.size() && i < to.size(); ++i) {
                globals[from[i]] = to[i];
                if (isWblockKind(TsFwEditorReactor::dcContext()) ||
                    TsFwEditorReactor::dcContext() == TsDb::kDcXrefBind ||
                    TsFwEditorReactor::dcContext() == TsDb::kDcXrefInsert)
                    mapOnce(map, from[i], to[i]);
            }
        }
    }

    DepResolverDb resolver{DbRef<TsMeDGraph>(dstDepMgr.id())};
    resolver.SetPartRef(DbRef__TsFwPart(cloneId));
    // The replicated features install themselves in the clone, in order.
    resolver.setNewModelFlag(0);
    {
        TsMeWriteAccess target(dstDepMgr.id());
        auto* mgr = TsMeDGraph::cast(target.object());
        if (mgr == nullptr || graph->replicateNodes(nodes, resolver, mgr) != TsMe::eOk)
            say("\nUnexpected Error \n", 14);
    }

    // Sources and replicas into the clone's map, so that the translation of
    // the clone (its body's tags) names the replicas.
    for (int i = 0; i < nodes.length(); ++i) {
        const TsDbObjectId replica = resolver.refNewNode(nodes[i], 1).id();
        if (replica.isNull())
            continue;
        mapOnce(map, nodes[i].id(), replica);
        mapOnce(map, replica, replica);
        {
            // The replica belongs to the destination's graph: queued for an
            // update, it goes there.
            TsMeWriteAccess access(replica);
            if (auto* dep = dynamic_cast<TsFwDepNode*>(access.object()))
                dep->setDepMgr(DbRef__TsFwDepMgr(dstDepMgr.id()));
        }
        // Inputs left on the source drawing's global parameters move to the
        // destination's parameter standing for each.
        if (globals.empty())
            continue;
        TsMeWriteAccess access(replica);
        auto* node = TsMeDGrNode::cast(access.object());
        if (node == nullptr)
            continue;
        const std::vector<TsMeDGrConnection> preds = node->predecessorConnections();
        for (const TsMeDGrConnection& c : preds) {
            const auto to = globals.find(c.node);
            if (to == globals.end() || to->second.isNull())
                continue;
            if (node->disconnectDirectPredecessor(DbRef<TsMeDGrNode>(c.node)) != TsMe::eOk ||
                (!node->hasPredecessor(to->second) && node->connectNode(DbRef<TsMeDGrNode>(to->second)) != TsMe::eOk))
                say("\nUnknown Error transferring to the newly created parameter.\n", 11);
        }
    }
    rewireCombines(mFeatures, resolver, map, dstDepMgr, context);
    {
        // Topology ids stand for the clone's body; a mirrored clone shows
        // its model body (the one filed) reflected, as the source does.
        DbRef<TsFwPart> clone(cloneId, TsDb::kForWrite);
        if (clone.isOpen()) {
            for (int i = 0; i < nodes.length(); ++i) {
                const TsDbObjectId replica = resolver.refNewNode(nodes[i], 1).id();
                TsMeWriteAccess access(replica);
                if (auto* dep = TsFwDepId::cast(access.object()))
                    dep->setBodyId(clone->bodyId());
            }
            clone->transferAttributes(map);
            if (isMirrored())
                clone->setMirrored(true);
        }
    }
    {
        TsMeWriteAccess target(dstDepMgr.id());
        if (auto* mgr = TsFwDepMgr::cast(target.object()))
            mgr->addLocalPart(DbRef__TsFwPart(cloneId));
    }
    translateClonedTable(map);
    recordPartDeepCloned(cloneId);
    return Tsrn::eOk;
}

void TsFwPart::translateClonedTable(TsDbIdMapping* map) const
{
    const auto* table = TsFwMetaTable::cast(tsmePeekObject(mTable.id()));
    if (map == nullptr || table == nullptr || map->lookup(mTable.id()).isNull())
        return;
    // Only the sections name the model (scope, parameters, part, features).
    for (const TsDbObjectId& section : table->sections())
        DbUtil::translateCloneAgain(section, *map);
}
