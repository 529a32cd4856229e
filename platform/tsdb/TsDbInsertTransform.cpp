// Insert with a transform: the only database operation that needs the entity protocol.
#include <tsdb/TsDbCloneReactor.h>
#include <tsdb/TsDbDatabaseImpl.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsdb/entities/TsDbEntity.h>
#include <tsge/TsGeMatrix3d.h>

Tsrn::ErrorStatus TsDbDatabase::insert(const TsGeMatrix3d& xform, TsDbDatabase* source, bool)
{
    if (source == nullptr || source == this)
        return Tsrn::eInvalidInput;
    // Once beginInsert is sent, the reactors are owed an ending: each return below follows either
    // abortInsert, or otherInsert and endInsert.
    for (TsDbCloneReactor* r : tsdbCloneReactors())
        r->beginInsert(this, xform, source);
    TsDbIdMapping idMap(source, this, TsDb::kDcInsert);
    TsDbObject* srcSpace = tsdbObjectOf(source->modelSpaceId());
    Tsrn::ErrorStatus es = srcSpace != nullptr ? Tsrn::eOk : Tsrn::eInvalidInput;
    if (es == Tsrn::eOk) {
        // The source's model space maps to this drawing's own, so references to it translate here;
        // marked as not cloned, it is passed by in the transform loop.
        idMap.assign(TsDbIdPair(source->modelSpaceId(), modelSpaceId(), false, false, true));
        std::vector<TsDbObjectId> ids;
        for (const TsDbObjectId& id : source->objectIds())
            if (TsDbObject* o = tsdbObjectOf(id); o != nullptr && o->ownerId() == source->modelSpaceId())
                ids.push_back(id);
        // The map already holds the model space pair when reactors hear of the clone.
        tsdbNotifyBeginDeepClone(this, idMap);
        es = tsdbCloneBatch(source, true, ids, modelSpaceId(), idMap);
    }
    if (es == Tsrn::eOk)
        es = translateClones(idMap);
    if (es == Tsrn::eOk) {
        // Clones not marked primary are left untransformed, as are objects that cannot be opened
        // for write as entities. A failing transformBy ends the loop, and its status becomes the
        // result of the insert.
        for (const TsDbIdPair& p : idMap.pairs()) {
            if (!p.isCloned() || !p.isPrimary())
                continue;
            TsDbEntity* ent = nullptr;
            if (tsdbOpenObject(ent, p.value(), TsDb::kForWrite) != Tsrn::eOk)
                continue;
            es = ent->transformBy(xform);
            ent->close();
            if (es != Tsrn::eOk)
                break;
        }
    }
    if (es != Tsrn::eOk) {
        for (TsDbCloneReactor* r : tsdbCloneReactors())
            r->abortInsert(this);
        return es;
    }
    for (TsDbCloneReactor* r : tsdbCloneReactors())
        r->otherInsert(this, idMap, source);
    for (TsDbCloneReactor* r : tsdbCloneReactors())
        r->endInsert(this);
    return Tsrn::eOk;
}
