// A cloned part made whole: the host's clone copied the part's record (its
// body with the tags); here the part's graph, parameters and display manager
// are rebuilt for the clone in the destination's managers, every source
// object is mapped to its replica in the clone's id map (the id translation
// then points the body's tags at the replicas), and the inputs that came from
// the source drawing's global parameters are moved to the destination's.
#include "part/TsFwPart.h"

#include "app/TsFwAppl.h"
#include "app/TsFwDocInfo.h"
#include "app/TsFwEditorReactor.h"
#include "app/msgfile/MessageFile.h"
#include "depmgr/DepResolverDb.h"
#include "depmgr/TsFwDepEdgeParametricBooleanOrdering.h"
#include "depmgr/TsFwDepMgr.h"
#include "depid/TsFwBodyId.h"
#include "depid/TsFwDepId.h"
#include "feature/FwSurfCutQueries.h"
#include "feature/TsFwFeature.h"
#include "feature/TsFwSketchFeat.h"
#include "history/TsFwHistoryMgr.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamDbContext.h"
#include "params/TsFwMetaTable.h"
#include "params/TsFwParamMgr.h"
#include "params/TsFwParamScope.h"
#include "part/TsFwStaticData.h"
#include "select/TsFwDisplayGroup.h"
#include "select/TsFwDisplayMgr.h"
#include "select/TsFwDisplayState.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsdb/TsRxClass.h>
#include <tsme/DbUtil.h>
#include <tsme/TsImAppReactor.h>
#include <tsme/TsMeDGraph.h>
#include <tsme/TsMeQueues.h>
#include <tsme/TsMeDatabase.h>
#include <tsme/TsMeDatabaseMgr.h>
#include <tsme/TsMeDbAccess.h>
#include <tsme/TsMeDoc.h>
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
// insert state, and a part made in the working drawing is activated there and
// announced to the application's reactors.
void activateClonedPart(TsDb::DeepCloneType type, bool intoWorkingDb, const TsDbObjectId& partId)
{
    {
        // Lets the engine settle the part's drawing before the part is touched.
        const TsMeDoc doc = TsMeService::getTsMeDoc(partId.database());
        if (!doc.isNull())
            TsMeDbAccess access(2, 2, doc.getTsDoc());
    }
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
    if (type == TsDb::kDcWblock || !intoWorkingDb)
        return;
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    const auto* hostAppl = info != nullptr ? TsFwAppl::cast(tsmePeekObject(info->getHostAppl().id())) : nullptr;
    const bool active = hostAppl != nullptr && hostAppl->activePart().id() == partId;
    if (part->database() == tsdbWorkingDatabase() && active)
        return;
    if (type == TsDb::kDcXrefBind || type == TsDb::kDcXrefInsert) {
        part->makeActive(TsGeMatrix3d(), part->ownerId(), 0, 0);
        part->makeActive(TsGeMatrix3d(), part->ownerId(), 1, 0);
    } else {
        part->makeActive(TsGeMatrix3d(), part->ownerId(), 1, 0);
        // The copied sketches hear their host entities from now on, as they
        // would after the drawing is opened again.
        const TsFwFeatureTsMeDbRefArray features = part->getAllFeatures();
        for (int i = 0; i < features.length(); ++i) {
            // A copied surface cut marks and watches its own copy of the surface.
            if (FwSurfCutQueries::plantReactor(features[i].id()))
                continue;
            if (TsFwSketchFeat::cast(tsmePeekObject(features[i].id())) == nullptr)
                continue;
            TsMeWriteAccess access(features[i].id());
            if (auto* sketch = TsFwSketchFeat::cast(access.object()))
                sketch->plantReactor();
        }
    }
    part.release();
    if (hostAppl != nullptr)
        hostAppl->onUpdatePart(partId.database(), partId);
}

// Reads the object back through the map in place, as the host's translation
// does with the clones it made; the owner stays.
void translateInPlace(const TsDbObjectId& id, const TsDbIdMapping& map)
{
    TsDbObject* object = nullptr;
    if (id.isNull() || tsdbOpenObject(object, id, TsDb::kForWrite) != Tsrn::eOk)
        return;
    const TsDbObjectId owner = object->ownerId();
    TsDbIdXlateFiler filer(map);
    if (object->dwgOutFields(&filer) == Tsrn::eOk && filer.seek(0) == Tsrn::eOk) {
        object->dwgInFields(&filer);
        if (object->ownerId().isNull() && !owner.isNull())
            object->setOwnerId(owner);
    }
    object->close();
}

void endOfCloneReset()
{
    if (TsFwStaticData* data = staticData()) {
        data->setDeepCloneContextWithinThisCommand(-1);
        data->listOfObjectsDeepClonedWithinThisCommand().clear();
    }
    gResetQueued = false;
}

// The node a combine follows: its first predecessor over parametric-boolean
// ordering edges; null for a feature that is no combine.
TsDbObjectId combinedNode(const TsDbObjectId& feature)
{
    const TsMeDGrNode* node = tsmePeekNode(feature);
    const TsRxClass* combine = tsrxClassByName("TsFwParametricBoolean");
    if (node == nullptr || combine == nullptr || !node->isKindOf(combine))
        return TsDbObjectId();
    for (const TsMeDGrConnection& c : node->predecessorConnections())
        if (!c.edge.isNull() && TsFwDepMgr::bParametricBooleanOrderingEdges(DbRef<TsMeDGrEdgeNode>(c.edge)) != 0)
            return c.node;
    return TsDbObjectId();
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
    const bool intoWorkingDb = TsFwEditorReactor::dcToDb() == tsdbWorkingDatabase();
    processAtEndOfDeepClone([t, intoWorkingDb, clone]() { activateClonedPart(t, intoWorkingDb, clone); });
}

namespace {

// The nodes in an order where each follows what it reads among them, else in
// the order given: a replica finds the replicas of its inputs made before it
// (a sketch dimensioned to a model edge reads that edge's id, which reads an
// earlier feature and is taken after every feature).
TsMeDGrNodeTsMeDbRefArray inputsFirst(const TsMeDGrNodeTsMeDbRefArray& nodes)
{
    std::unordered_map<TsDbObjectId, int> index;
    for (int i = 0; i < nodes.length(); ++i)
        index.emplace(nodes[i].id(), i);
    std::vector<char> state(static_cast<std::size_t>(nodes.length()), 0); // 1 on the way, 2 placed
    TsMeDGrNodeTsMeDbRefArray out;
    std::vector<std::pair<int, std::size_t>> stack;
    for (int start = 0; start < nodes.length(); ++start) {
        if (state[static_cast<std::size_t>(start)] != 0)
            continue;
        state[static_cast<std::size_t>(start)] = 1;
        stack.emplace_back(start, 0);
        while (!stack.empty()) {
            auto& [at, next] = stack.back();
            const TsMeDGrNode* node = tsmePeekNode(nodes[at].id());
            const std::vector<TsMeDGrConnection> none;
            const std::vector<TsMeDGrConnection>& inputs = node != nullptr ? node->predecessorConnections() : none;
            bool descended = false;
            while (next < inputs.size()) {
                const auto found = index.find(inputs[next++].node);
                if (found == index.end() || state[static_cast<std::size_t>(found->second)] != 0)
                    continue; // outside the set, placed, or on the way (a cycle keeps the given order)
                state[static_cast<std::size_t>(found->second)] = 1;
                stack.emplace_back(found->second, 0);
                descended = true;
                break;
            }
            if (descended)
                continue;
            state[static_cast<std::size_t>(at)] = 2;
            out.append(nodes[at]);
            stack.pop_back();
        }
    }
    return out;
}

// The replicas a failed replication made leave the destination's graph and
// are erased; the source nodes stay as they are.
void discardReplicas(const TsMeDGrNodeTsMeDbRefArray& nodes, DepResolverDb& resolver, const DbRef<TsFwDepMgr>& dst)
{
    for (int i = 0; i < nodes.length(); ++i) {
        const TsDbObjectId replica = resolver.refNewNode(nodes[i], 1).id();
        if (replica.isNull() || replica == nodes[i].id())
            continue;
        {
            TsMeWriteAccess target(dst.id());
            if (auto* mgr = TsMeDGraph::cast(target.object()); mgr != nullptr && mgr->isGraphNode(replica))
                mgr->deleteGraphNode(DbRef<TsMeDGrNode>(replica), 1);
        }
        TsMeWriteAccess access(replica);
        if (access.object() != nullptr && !access.object()->isErased())
            access.object()->erase();
    }
}

// The source nodes of a replication and their replicas, index for index (a
// null replica where a node was not replicated).
struct ReplicaSets {
    TsMeDGrNodeTsMeDbRefArray sources, replicas;
    std::unordered_set<TsDbObjectId> sourceSet, replicaSet;
};

// The nodes outside the replicated set that the replicas read (ordering
// edges to other parts aside), in the order the replicas meet them.
std::vector<TsDbObjectId> inputNodesOf(const ReplicaSets& r)
{
    std::vector<TsDbObjectId> inputs;
    std::unordered_set<TsDbObjectId> seen;
    for (int i = 0; i < r.replicas.length(); ++i) {
        const TsMeDGrNode* node = tsmePeekNode(r.replicas[i].id());
        if (node == nullptr)
            continue;
        for (const TsMeDGrConnection& c : node->predecessorConnections()) {
            if (c.node.isNull() || r.replicaSet.count(c.node) != 0 || r.sourceSet.count(c.node) != 0)
                continue;
            if (!c.edge.isNull() && TsFwDepMgr::bParametricBooleanOrderingEdges(DbRef<TsMeDGrEdgeNode>(c.edge)) != 0)
                continue;
            if (seen.insert(c.node).second)
                inputs.push_back(c.node);
        }
    }
    return inputs;
}

// The replicas that read `input` directly.
std::vector<TsDbObjectId> replicasReading(const TsDbObjectId& input, const ReplicaSets& r)
{
    std::vector<TsDbObjectId> out;
    for (int i = 0; i < r.replicas.length(); ++i)
        if (const TsMeDGrNode* node = tsmePeekNode(r.replicas[i].id()); node != nullptr && node->hasPredecessor(input))
            out.push_back(r.replicas[i].id());
    return out;
}

} // namespace

// What one replication carries from step to step.
struct TsFwPart::Replication {
    TsDbObjectId clone;
    TsDbDatabase* destDb = nullptr;
    TsDbIdMapping* map = nullptr;
    TsDb::DeepCloneType type = TsDb::kDcCopy;
    TsFwParamDbContext* context = nullptr;
    DbRef<TsFwDepMgr> dstDepMgr;
    ReplicaSets nodes;
    DbRef<TsFwParamScope> srcPartScope, srcGlobalScope, dstGlobalScope;
    // The source drawing's global parameters merged into the destination's
    // global scope and the destination parameter standing for each.
    std::vector<TsDbObjectId> mergedFrom, mergedTo;
};

void TsFwPart::mergeGlobalScope(Replication& r)
{
    // Another drawing's global parameters join the destination's before the
    // graph is replicated, so that the replicas find them there by name.
    if (r.srcGlobalScope.isNull() || r.dstGlobalScope.isNull() || r.srcGlobalScope.id() == r.dstGlobalScope.id())
        return;
    TsMeWriteAccess access(r.dstGlobalScope.id());
    auto* g = TsFwParamScope::cast(access.object());
    if (g != nullptr && g->mergeScope(r.srcGlobalScope, r.mergedFrom, r.mergedTo, r.context, "") != 0)
        say("\nUnknown Error transferring to the newly created parameter.\n", 11);
    r.mergedTo.resize(std::min(r.mergedFrom.size(), r.mergedTo.size()));
    r.mergedFrom.resize(r.mergedTo.size());
    TsMeDatabaseMgr::fixupTransientDbrefs(0);
}

void TsFwPart::transferParams(Replication& r)
{
    const std::vector<TsDbObjectId> inputs = inputNodesOf(r.nodes);
    const std::unordered_set<TsDbObjectId> inputSet(inputs.begin(), inputs.end());
    // A wblock or a reference's bind or insert translates the merged
    // parameters to the destination's.
    if (isWblockKind(r.type) || r.type == TsDb::kDcXrefBind || r.type == TsDb::kDcXrefInsert)
        for (std::size_t i = 0; i < r.mergedFrom.size(); ++i)
            mapOnce(r.map, r.mergedFrom[i], r.mergedTo[i]);

    // The inputs on merged parameters move to the destination's parameter
    // standing for each.
    const auto* srcGlobal = TsFwParamScope::cast(tsmePeekObject(r.srcGlobalScope.id()));
    std::vector<std::pair<TsDbObjectId, TsDbObjectId>> moves;
    for (std::size_t i = 0; i < r.mergedFrom.size(); ++i) {
        const auto* param = TsFwParam::cast(tsmePeekObject(r.mergedFrom[i]));
        if (srcGlobal == nullptr || param == nullptr || r.mergedTo[i].isNull())
            continue;
        const TsDbObjectId found = srcGlobal->lookup(param->name()).id();
        if (inputSet.count(found) != 0)
            moves.emplace_back(found, r.mergedTo[i]);
    }
    for (const auto& [input, to] : moves) {
        for (const TsDbObjectId& replica : replicasReading(input, r.nodes)) {
            TsMeWriteAccess access(replica);
            auto* node = TsMeDGrNode::cast(access.object());
            if (node == nullptr || node->disconnectDirectPredecessor(DbRef<TsMeDGrNode>(input)) != TsMe::eOk ||
                (!node->hasPredecessor(to) && node->connectNode(DbRef<TsMeDGrNode>(to)) != TsMe::eOk))
                say("\nUnknown Error transferring to the newly created parameter.\n", 11);
        }
    }

    // What the replicas still read of another drawing cannot stay: it is
    // reported when it is not a parameter of the source's scopes, and cut.
    const auto* srcPart = TsFwParamScope::cast(tsmePeekObject(r.srcPartScope.id()));
    std::vector<TsDbObjectId> foreign;
    for (const TsDbObjectId& input : inputs) {
        if (input.database() == r.destDb || replicasReading(input, r.nodes).empty())
            continue;
        foreign.push_back(input);
        const auto* param = TsFwParam::cast(tsmePeekObject(input));
        if (param == nullptr)
            say("\nUnexpected Error \n", 12);
        else if ((srcPart == nullptr || srcPart->lookup(param->name()).isNull()) &&
                 (srcGlobal == nullptr || srcGlobal->lookup(param->name()).isNull()))
            say("\nUnexpected Error \n", 13);
    }
    removeInputParams(r.dstDepMgr, foreign, r);
}

void TsFwPart::removeInputParams(const DbRef<TsFwDepMgr>&, const std::vector<TsDbObjectId>& inputs,
                                 const Replication& r)
{
    // The inputs are the source's own nodes, which stay as they are: only the
    // replicas let go of them.
    for (const TsDbObjectId& input : inputs)
        for (const TsDbObjectId& replica : replicasReading(input, r.nodes)) {
            TsMeWriteAccess access(replica);
            if (auto* node = TsMeDGrNode::cast(access.object()))
                node->disconnectDirectPredecessor(DbRef<TsMeDGrNode>(input));
        }
}

void TsFwPart::postReplicateClean(Replication& r)
{
    // The replication made no copies of its inputs (the replicas read the
    // source's or the destination's own nodes), so nothing is erased here.
    recordPartDeepCloned(r.clone);
}

int TsFwPart::replicateDisplayMgr(const DbRef<TsFwDisplayMgr>& source, DbRef<TsFwDisplayMgr>& out,
                                  TsMeDatabaseContext* context)
{
    auto* mgr = new TsFwDisplayMgr;
    if (mgr->addToDatabase(context) == nullptr) {
        delete mgr;
        out = DbRef<TsFwDisplayMgr>();
        return Fw::eGenericError;
    }
    out = DbRef<TsFwDisplayMgr>(mgr->objectId());
    int status = 0;
    if (const auto* src = TsFwDisplayMgr::cast(tsmePeekObject(source.id()))) {
        for (int i = 0; i < src->groups().length() && status == 0; ++i) {
            const DbRef<TsFwDisplayGroup> group(src->groups()[i].id(), TsDb::kForRead);
            DbRef<TsFwDisplayGroup> replica;
            status = group.isOpen() ? group->replicate(replica, context) : Fw::eGenericError;
            // Kept in its place even when the group failed.
            mgr->appendGroup(replica);
        }
    }
    mgr->close();
    return status;
}

int TsFwPart::translateDisplayMgr(const DbRef<TsFwDisplayMgr>& manager, const TsDbIdMapping* map)
{
    const auto* mgr = TsFwDisplayMgr::cast(tsmePeekObject(manager.id()));
    if (mgr == nullptr || map == nullptr)
        return 0;
    for (int i = 0; i < mgr->groups().length(); ++i) {
        const auto* group = TsFwDisplayGroup::cast(tsmePeekObject(mgr->groups()[i].id()));
        if (group == nullptr)
            continue;
        for (int j = 0; j < group->states().length(); ++j) {
            const auto* state = TsFwDisplayState::cast(tsmePeekObject(group->states()[j].id()));
            if (state == nullptr || state->entity().isNull())
                continue;
            TsDbIdPair pair(state->entity().id(), TsDbObjectId(), false, true, false);
            if (!map->compute(pair) || pair.value().isNull() || pair.value() == state->entity().id())
                continue;
            TsMeWriteAccess access(group->states()[j].id());
            if (auto* writable = TsFwDisplayState::cast(access.object()))
                writable->setEntity(DbRef<TsDbEntity>(pair.value()));
        }
    }
    return 0;
}

void TsFwPart::queueMakeActive(const TsDbObjectId& part)
{
    TsFwStaticData* data = staticData();
    if (data == nullptr || part.isNull())
        return;
    data->listOfPartsToMakeActive().push_back(part);
    processAtEndOfCommand([part]() {
        TsFwStaticData* d = staticData();
        if (d == nullptr)
            return;
        auto& list = d->listOfPartsToMakeActive();
        const auto at = std::find(list.begin(), list.end(), part);
        if (at == list.end())
            return;
        list.erase(at);
        DbRef<TsFwPart> p(part, TsDb::kForWrite);
        if (p.isOpen() && !p->isErased() && p->database() == tsdbWorkingDatabase())
            p->makeActive(TsGeMatrix3d(), p->ownerId(), 1, 0);
    });
}

Tsrn::ErrorStatus TsFwPart::replicatePart(const TsDbObjectId& cloneId, const DbRef<TsFwDepMgr>& srcDepMgr,
                                          const DbRef<TsFwParamMgr>& srcParamMgr, const DbRef<TsFwDepMgr>& dstDepMgr,
                                          const DbRef<TsFwParamMgr>& dstParamMgr) const
{
    const auto* graph = TsMeDGraph::cast(tsmePeekObject(srcDepMgr.id()));
    TsDbDatabase* destDb = dstDepMgr.id().database();
    if (graph == nullptr || destDb == nullptr || cloneId.isNull())
        return Tsrn::eOk; // a part outside a modeller drawing has nothing to take along
    TsMeScope* scope = TsFwEditorReactor::dcScope();
    TsFwParamDbContext context(destDb, scope ? scope : TsMeDatabase::getScope(destDb), 1, dstDepMgr, dstParamMgr, 0);
    Replication r;
    r.clone = cloneId;
    r.destDb = destDb;
    r.map = TsFwEditorReactor::dcMap();
    r.type = TsFwEditorReactor::dcContext();
    r.context = &context;
    r.dstDepMgr = dstDepMgr;
    r.srcPartScope = DbRef<TsFwParamScope>(mParamScope.id());
    if (const auto* pm = TsFwParamMgr::cast(tsmePeekObject(srcParamMgr.id())))
        r.srcGlobalScope = DbRef<TsFwParamScope>(pm->globalScope().id());
    if (const auto* pm = TsFwParamMgr::cast(tsmePeekObject(dstParamMgr.id())))
        r.dstGlobalScope = DbRef<TsFwParamScope>(pm->globalScope().id());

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
    nodes = inputsFirst(nodes);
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
        replicateDisplayMgr(mDisplayMgr, clone->mDisplayMgr, &context);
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
        mapOnce(r.map, objectId(), cloneId);
        mapOnce(r.map, cloneId, cloneId);
        mapOnce(r.map, mParamScope.id(), clone->mParamScope.id());
        clone->close();
    }
    mergeGlobalScope(r);

    DepResolverDb resolver{DbRef<TsMeDGraph>(dstDepMgr.id())};
    resolver.SetPartRef(DbRef__TsFwPart(cloneId));
    // The replicated features install themselves in the clone, in order.
    resolver.setNewModelFlag(0);
    int replicated = TsMe::eWrongObject;
    {
        TsMeWriteAccess target(dstDepMgr.id());
        if (auto* mgr = TsMeDGraph::cast(target.object()))
            replicated = graph->replicateNodes(nodes, resolver, mgr);
    }
    if (replicated != TsMe::eOk) {
        // A part without some of its features or parameters is not a copy:
        // the replicas made go, and the clone is refused.
        say("\nUnexpected Error \n", 14);
        tsutPrintf("\nThe part %s cannot be copied whole; it is not copied.\n", listingName(objectId()).c_str());
        discardReplicas(nodes, resolver, dstDepMgr);
        return Tsrn::eInvalidInput;
    }
    TsMeDatabaseMgr::fixupTransientDbrefs(0);

    // Sources and replicas into the clone's map, so that the translation of
    // the clone (its body's tags) names the replicas.
    std::vector<TsDbObjectId> sketchObjects;
    for (int i = 0; i < nodes.length(); ++i) {
        const TsDbObjectId replica = resolver.refNewNode(nodes[i], 1).id();
        r.nodes.sources.append(nodes[i]);
        r.nodes.replicas.append(DbRef<TsMeDGrNode>(replica));
        r.nodes.sourceSet.insert(nodes[i].id());
        if (replica.isNull())
            continue;
        r.nodes.replicaSet.insert(replica);
        mapOnce(r.map, nodes[i].id(), replica);
        mapOnce(r.map, replica, replica);
        // A copied sketch's group and what it holds were made by the sketch's
        // copy, not by the host: mapped to themselves as clones, the host's
        // translation takes them as the clone's own.
        if (replica != nodes[i].id() && TsFwSketchFeat::cast(tsmePeekObject(nodes[i].id())) != nullptr)
            if (const auto* sketch = TsFwSketchFeat::cast(tsmePeekObject(replica))) {
                const std::size_t from = sketchObjects.size();
                sketch->getOwnedObjects(sketchObjects);
                for (std::size_t k = from; k < sketchObjects.size(); ++k)
                    mapOnce(r.map, sketchObjects[k], sketchObjects[k], true);
            }
        // The replica belongs to the destination's graph: queued for an
        // update, it goes there.
        TsMeWriteAccess access(replica);
        if (auto* dep = dynamic_cast<TsFwDepNode*>(access.object()))
            dep->setDepMgr(DbRef__TsFwDepMgr(dstDepMgr.id()));
    }
    // An insert replicates after its translation: the copied sketches' objects
    // are translated here, or they would keep naming the inserted drawing's
    // objects (layers and linetypes of their entities), which the insert drops.
    if (isInsertKind(r.type) && r.map != nullptr)
        for (const TsDbObjectId& id : sketchObjects)
            translateInPlace(id, *r.map);
    {
        DbRef<TsFwPart> clone(cloneId, TsDb::kForWrite);
        if (clone.isOpen())
            clone->transferAttributes(r.map);
    }
    TsMeDatabaseMgr::fixupTransientDbrefs(0);
    transferParams(r);
    TsMeDatabaseMgr::fixupTransientDbrefs(0);
    registerReplicas(r);
    resetClonedHistory(r.clone);
    postReplicateClean(r);
    {
        DbRef<TsFwPart> clone(cloneId, TsDb::kForRead);
        if (clone.isOpen())
            translateDisplayMgr(clone->displayMgr(), r.map);
    }
    TsMeDatabaseMgr::fixupTransientDbrefs(0);
    rewireCombines(mFeatures, resolver, r.map, dstDepMgr, context);
    {
        TsMeWriteAccess target(dstDepMgr.id());
        if (auto* mgr = TsFwDepMgr::cast(target.object()))
            mgr->addLocalPart(DbRef__TsFwPart(cloneId));
    }
    // The copy is a new part of its drawing, as one made there is.
    for (TsImAppReactor* reactor : TsFwAppl::notify_begin(cloneId.database()))
        reactor->onNewPart(cloneId, 4);
    translateClonedTable(r.map);
    // An exploded active part's clone becomes active when the command ends.
    if (r.type == TsDb::kDcExplode && isActivePartOfCurrentDocument(objectId())) {
        queueMakeActive(cloneId);
        return Tsrn::eOk;
    }
    // A mirrored clone shows its model body (the one filed) reflected, as the
    // source does.
    if (isMirrored()) {
        DbRef<TsFwPart> clone(cloneId, TsDb::kForWrite);
        if (clone.isOpen())
            clone->setMirrored(true);
    }
    return Tsrn::eOk;
}

void TsFwPart::registerReplicas(const Replication& r)
{
    // Each replica is a node of the destination's graph (the replication put
    // most there already) and its topology ids stand for the clone's body.
    TsDbObjectId bodyId;
    if (const auto* clone = TsFwPart::cast(tsmePeekObject(r.clone)))
        bodyId = clone->mBodyId.id();
    for (int i = 0; i < r.nodes.replicas.length(); ++i) {
        const TsDbObjectId replica = r.nodes.replicas[i].id();
        if (replica.isNull())
            continue;
        {
            TsMeWriteAccess target(r.dstDepMgr.id());
            auto* mgr = TsMeDGraph::cast(target.object());
            if (mgr == nullptr ||
                (!mgr->isGraphNode(replica) && mgr->addGraphNode(DbRef<TsMeDGrNode>(replica)) != TsMe::eOk)) {
                say("\nError in adding nodes to dependency graph\n", 15);
                continue;
            }
        }
        TsMeWriteAccess access(replica);
        if (auto* dep = TsFwDepId::cast(access.object()))
            dep->setBodyId(DbRef<TsFwBodyId>(bodyId));
    }
}

void TsFwPart::resetClonedHistory(const TsDbObjectId& cloneId)
{
    // The clone starts without history: the next update makes it a stream.
    DbRef<TsFwPart> clone(cloneId, TsDb::kForWrite);
    if (!clone.isOpen())
        return;
    clone->rememberStream(nullptr);
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    if (TsFwHistoryMgr* history = info != nullptr ? info->getHistoryMgr() : nullptr)
        if (BODY* body = clone->getBody())
            history->detach(body);
    for (int i = 0; i < clone->mFeatures.length(); ++i) {
        TsMeWriteAccess access(clone->mFeatures[i].id());
        if (auto* feature = TsFwFeature::cast(access.object()))
            feature->forgetHistoryState();
    }
}

bool TsFwPart::isActivePartOfCurrentDocument(const TsDbObjectId& part)
{
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    if (info == nullptr || part.isNull())
        return false;
    const auto* appl = TsFwAppl::cast(tsmePeekObject(info->getHostAppl().id()));
    return appl != nullptr && appl->activePart().id() == part;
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
