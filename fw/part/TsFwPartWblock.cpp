// A part written out by a wblock, bound from an external reference or
// inserted: the host clones the part's record (its entity and body), and the
// part's own graph goes with it, replicated into the destination drawing's
// dependency manager together with the tool bodies it combines, so that the
// destination holds the part whole; its design table follows the part.
#include "part/TsFwPart.h"

#include "app/TsFwAppl.h"
#include "app/TsFwEditorReactor.h"
#include "app/TsFwNamedAppl.h"
#include "app/msgfile/MessageFile.h"
#include "depmgr/TsFwDepMgr.h"
#include "params/TsFwParamMgr.h"

#include <tsdb/TsDbIdMapping.h>
#include <tsdb/TsDbDatabase.h>
#include <tsme/DbUtil.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeObject.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeStateMgr.h>
#include <tsrn/TsUtil.h>

#include <vector>

namespace {

bool isXref(TsDb::DeepCloneType t) { return t == TsDb::kDcXrefBind || t == TsDb::kDcXrefInsert; }

TsDbObjectId mappedIn(const TsDbIdMapping& map, const TsDbObjectId& id)
{
    return id.isNull() ? TsDbObjectId() : map.lookup(id);
}

TsDbObjectId ownerOf(const TsDbObjectId& id)
{
    TsDbObject* obj = nullptr;
    if (tsdbOpenObject(obj, id, TsDb::kForRead) != Tsrn::eOk)
        return {};
    const TsDbObjectId owner = obj->ownerId();
    obj->close();
    return owner;
}

DbRef<TsFwParamMgr> refOf(TsFwParamMgr* mgr) { return DbRef<TsFwParamMgr>(mgr ? mgr->objectId() : TsDbObjectId()); }

} // namespace

Tsrn::ErrorStatus TsFwPart::wblockClone(TsRxObject* owner, TsDbObject*& clone, TsDbIdMapping& idMap,
                                        int isPrimary) const
{
    clone = nullptr;
    const TsDb::DeepCloneType t = TsFwEditorReactor::dcContext();
    if (TsFwEditorReactor::dcInProgress() && (t == TsDb::kDcInsert || t == TsDb::kDcInsertCopy)) {
        // The host inserts a drawing's entities with their hard pointers; the
        // replication at the insert's end clones into the same owner, and the
        // table goes along as in an insert's deep clone.
        if (t == TsDb::kDcInsert && !insertLandsInDocument(idMap.destDb()))
            return Tsrn::eOk;
        TsFwEditorReactor::dcOwner(TsDbObject::cast(owner));
        TsFwEditorReactor::dcSetPrimary(isPrimary);
        const Tsrn::ErrorStatus es = TsDbBody::wblockClone(owner, clone, idMap, isPrimary);
        if (es != Tsrn::eOk || clone == nullptr)
            return es;
        markInserted(clone, idMap.destDb());
        return DbUtil::deepCloneReferencedObject(mTable.id(), TsDbObject::cast(owner), idMap, isPrimary);
    }
    if (!TsFwEditorReactor::dcInProgress())
        return TsDbBody::wblockClone(owner, clone, idMap, isPrimary);

    // A drawing edited in single-part mode takes no second part from a reference.
    if (isXref(t)) {
        TsDbDatabase* host = TsMeService::currentDoc().hostDatabase();
        if (TsMeStateMgr::state(host) == 1 && TsMeStateMgr::partCount(host) == 1) {
            tsutPrintf("%s", messageOrDefault("\nMultiple parts are not allowed while in Single Part Mode\n", 56, 16));
            return Tsrn::eOk;
        }
    }
    if (const TsDbObjectId done = mappedIn(idMap, objectId()); !done.isNull())
        return tsdbOpenObject(clone, done, TsDb::kForWrite);

    // The wblock-clone bit stands on the part and the tool bodies cloned with
    // it while the clone runs, whichever way it ends.
    CloneStateGuard bits(kWblockClone);
    bits.set(*this);
    TsFwEditorReactor::dcOwner(TsDbObject::cast(owner));
    TsFwEditorReactor::dcSetPrimary(isPrimary);
    if (isXref(t))
        TsFwEditorReactor::dcFromDb(database());
    // The first query sets a wblock's destination (application object,
    // managers) up.
    TsFwDepMgr* destination = TsFwEditorReactor::dcDepMgr();
    const bool wblockKind = t == TsDb::kDcWblock || t == TsDb::kDcWblkObjects;

    // Tool bodies: one of another drawing stands for itself in a wblock;
    // the others are cloned beside their owner's clone.
    DbRefTsMeValArray<TsFwPart> tools;
    getUnclonedToolBodies(tools);
    std::vector<TsDbObjectId> toolClones(static_cast<std::size_t>(tools.length()));
    for (int i = tools.length() - 1; i >= 0; --i) {
        TsFwPart* b = nullptr;
        if (tsdbOpenObject(b, tools[i].id(), TsDb::kForRead) != Tsrn::eOk)
            continue;
        bits.set(*b);
        if (wblockKind && b->database() != database()) {
            TsFwEditorReactor::addPartToMap(b->objectId());
            toolClones[static_cast<std::size_t>(i)] = b->objectId();
            b->close();
            continue;
        }
        TsRxObject* into = TsFwEditorReactor::dcToDb();
        TsDbObject* opened = nullptr;
        const TsDbObjectId mappedOwner = mappedIn(idMap, b->ownerId());
        if (!mappedOwner.isNull() && tsdbOpenObject(opened, mappedOwner, TsDb::kForWrite) == Tsrn::eOk)
            into = opened;
        if (into == nullptr)
            into = idMap.destDb();
        TsDbObject* bc = nullptr;
        const Tsrn::ErrorStatus es = b->TsDbBody::wblockClone(into, bc, idMap, isPrimary);
        if (opened)
            opened->close();
        if (bc) {
            toolClones[static_cast<std::size_t>(i)] = bc->objectId();
            bc->close();
        }
        b->close();
        if (es != Tsrn::eOk)
            return es;
    }

    Tsrn::ErrorStatus es = TsDbBody::wblockClone(owner, clone, idMap, isPrimary);
    if (es != Tsrn::eOk || clone == nullptr)
        return es;
    const TsDbObjectId cloneId = clone->objectId();
    // The replication opens the clone itself.
    clone->close();
    clone = nullptr;

    // The managers the replicas go to; none when the clone stays in the part's
    // own drawing.
    const bool replicate = destination != nullptr && destination->database() != database();
    const DbRef<TsFwDepMgr> dstDeps(replicate ? destination->objectId() : TsDbObjectId());
    const auto replicateTool = [&](int i, const DbRef<TsFwParamMgr>& params) {
        const TsDbObjectId bc = toolClones[static_cast<std::size_t>(i)];
        const DbRef<TsFwPart> b(tools[i].id(), TsDb::kForRead);
        if (!b.isOpen() || bc.isNull() || bc == b.id())
            return Tsrn::eOk;
        return b->replicatePart(bc, b->depMgr(), params, dstDeps, refOf(TsFwEditorReactor::dcParamMgr(nullptr, true)));
    };
    TsDbObjectId named;
    if (replicate && (isXref(t) || t == TsDb::kDcWblkObjects) &&
        DbUtil::findNamedObject(database(), TsFwNamedAppl::kKey, named) == Tsrn::eOk) {
        const DbRef<TsFwParamMgr> params = TsFwAppl::getParamMgr(database());
        for (int i = tools.length() - 1; es == Tsrn::eOk && i >= 0; --i) {
            if (t == TsDb::kDcWblkObjects && tools[i].id().database() != database())
                idMap.assign(TsDbIdPair(tools[i].id(), tools[i].id(), false, true, false));
            else
                es = replicateTool(i, params);
        }
        if (es == Tsrn::eOk)
            es = replicatePart(cloneId, depMgr(), params, dstDeps, refOf(TsFwEditorReactor::dcParamMgr(nullptr, true)));
    } else if (replicate && t == TsDb::kDcWblock) {
        const DbRef<TsFwParamMgr> params = TsFwAppl::getParamMgr(database());
        for (int i = tools.length() - 1; es == Tsrn::eOk && i >= 0; --i) {
            if (tools[i].id().database() != database())
                continue;
            es = replicateTool(i, params);
            const DbRef<TsFwPart> b(tools[i].id(), TsDb::kForRead);
            // The tool body is open for read: its table through the const accessor.
            if (es == Tsrn::eOk && b.isOpen())
                es = cloneTable(static_cast<const TsFwPart*>(b.get())->table().id(), owner, idMap, isPrimary);
        }
        if (es == Tsrn::eOk)
            es = replicatePart(cloneId, depMgr(), params, dstDeps, refOf(TsFwEditorReactor::dcParamMgr(nullptr, true)));
    }
    // The table goes with the part.
    if (es == Tsrn::eOk)
        es = cloneTable(mTable.id(), owner, idMap, isPrimary);
    const Tsrn::ErrorStatus reopened = tsdbOpenObject(clone, cloneId, TsDb::kForWrite);
    return es != Tsrn::eOk ? es : reopened;
}

Tsrn::ErrorStatus TsFwPart::cloneTable(const TsDbObjectId& table, TsRxObject* owner, TsDbIdMapping& idMap,
                                       int isPrimary)
{
    // A wblock clones engine objects when its translation begins.
    if (TsFwEditorReactor::dcCanCloneTsMeObjects())
        return DbUtil::wblockCloneReferencedObject(table, owner, idMap, isPrimary);
    if (!table.isNull())
        TsFwEditorReactor::dcDeferCloneTsMeObject(table);
    return Tsrn::eOk;
}
