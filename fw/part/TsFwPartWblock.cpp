// A part written out by a wblock: the host clones the part's record (its
// entity and body), and the part's own graph goes with it, replicated into the
// destination drawing's dependency manager, so that the written drawing holds
// the part whole.
#include "part/TsFwPart.h"

#include "app/TsFwEditorReactor.h"
#include "depmgr/DepResolverDb.h"
#include "depmgr/TsFwDepMgr.h"
#include "depid/TsFwBodyId.h"
#include "part/TsFwBase.h"

#include <tsdb/TsDbIdMapping.h>
#include <tsme/TsMeObject.h>
#include <tsme/TsMeDGraph.h>
#include <tsme/TsMeScope.h>
#include <tsme/TsMeStatus.h>
#include <tsme/TsMeWriteAccess.h>

namespace {

bool isWblock(TsDb::DeepCloneType t) { return t == TsDb::kDcWblock || t == TsDb::kDcWblkObjects; }

} // namespace

Tsrn::ErrorStatus TsFwPart::wblockClone(TsRxObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                        int isPrimary) const
{
    clone = nullptr;
    if (!TsFwEditorReactor::dcInProgress() || !isWblock(TsFwEditorReactor::dcContext()))
        return TsDbBody::wblockClone(owner, clone, idMap, isPrimary);
    TsDbIdPair done(objectId(), TsDbObjectId(), false);
    if (idMap.compute(done) && !done.value().isNull())
        return tsdbOpenObject(clone, done.value(), TsDb::kForWrite);

    TsFwEditorReactor::dcOwner(TsDbObject::cast(owner));
    TsFwEditorReactor::dcSetPrimary(isPrimary);
    // The first query sets the destination's application object up.
    TsFwDepMgr* destination = TsFwEditorReactor::dcDepMgr();
    Tsrn::ErrorStatus es = TsDbBody::wblockClone(owner, clone, idMap, isPrimary);
    if (es != Tsrn::eOk || clone == nullptr || destination == nullptr || destination->database() == database())
        return es;
    // The replication opens the clone itself.
    const TsDbObjectId cloneId = clone->objectId();
    clone->close();
    clone = nullptr;
    es = replicateIntoWblockClone(cloneId, destination);
    const Tsrn::ErrorStatus reopened = tsdbOpenObject(clone, cloneId, TsDb::kForWrite);
    return es != Tsrn::eOk ? es : reopened;
}

Tsrn::ErrorStatus TsFwPart::replicateIntoWblockClone(const TsDbObjectId& cloneId, TsFwDepMgr* destination) const
{
    const DbRef<TsFwDepMgr> source = depMgr();
    const auto* graph = TsMeDGraph::cast(tsmePeekObject(source.id()));
    if (graph == nullptr)
        return Tsrn::eOk; // a part outside a modeller drawing has no graph to take
    TsMeDGrNodeTsMeDbRefArray nodes;
    for (int i = 0; i < mFeatures.length(); ++i)
        if (!mFeatures[i].isNull() && !mFeatures[i].id().isErased())
            nodes.append(DbRef<TsMeDGrNode>(mFeatures[i].id()));
    if (!mBodyId.isNull() && !mBodyId.id().isErased())
        nodes.append(DbRef<TsMeDGrNode>(mBodyId.id()));

    DepResolverDb resolver{DbRef<TsMeDGraph>(destination->objectId())};
    resolver.SetPartRef(DbRef__TsFwPart(cloneId));
    // The replicated features install themselves in the clone, in order.
    resolver.setNewModelFlag(0);
    int st = 0;
    {
        TsMeWriteAccess target(destination->objectId());
        auto* mgr = TsMeDGraph::cast(target.object());
        st = mgr != nullptr ? graph->replicateNodes(nodes, resolver, mgr) : TsMe::eWrongObject;
    }
    if (st != TsMe::eOk)
        return Tsrn::eInvalidInput;
    // The clone's references to the part's features (its tags among them) are
    // translated to the replicas with the rest of the clone.
    if (TsDbIdMapping* map = TsFwEditorReactor::dcMap())
        for (int i = 0; i < nodes.length(); ++i) {
            const TsDbObjectId replica = resolver.refNewNode(nodes[i], 1).id();
            if (!replica.isNull())
                map->assign(TsDbIdPair(nodes[i].id(), replica, false, false, true));
        }

    TsDbDatabase* db = destination->database();
    {
        TsFwPart* part = nullptr;
        if (tsdbOpenObject(part, cloneId, TsDb::kForWrite) != Tsrn::eOk)
            return Tsrn::eWasOpenForWrite;
        TsMeDatabaseContext context(db, TsMeScope::defaultScope(), 1);
        part->makeParamScope(db);
        part->makeDisplayMgr(&context);
        part->close();
    }
    TsMeWriteAccess target(destination->objectId());
    if (auto* mgr = TsFwDepMgr::cast(target.object()))
        mgr->addLocalPart(DbRef__TsFwPart(cloneId));
    return Tsrn::eOk;
}
