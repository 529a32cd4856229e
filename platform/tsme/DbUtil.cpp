/*
 * Looks up named objects, layers, linetypes and model space in a drawing, manages temporary
 * entities, and clones objects that other objects refer to. Whatever these functions open they
 * close before returning, on the error paths as well. Temporary graphics rest on an object's
 * unfiled mark: makeEntTempGraphic sets it, isEntTempGraphic reads it, and removeEntTempGraphic
 * needs it to be set. Cloning is steered by the caller's TsDbIdMapping: a source already mapped
 * there is not cloned a second time, and translateCloneAgain can refresh a clone only once the
 * mapping holds it.
 */
#include "DbUtil.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDictionary.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsme/TsMeDGrNode.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/entities/TsDbEntity.h>
#include <tsdb/TsDbObject.h>
#include <tsdb/TsDbUnfiled.h>
#include <tsrn/TsEdDisplay.h>

Tsrn::ErrorStatus DbUtil::findNamedObject(TsDbDatabase* db, const char* key, TsDbObjectId& id)
{
    id = TsDbObjectId();
    if (!db || !key)
        return Tsrn::eInvalidInput;
    TsDbDictionary* dict = nullptr;
    Tsrn::ErrorStatus es = db->getNamedObjectsDictionary(dict, TsDb::kForRead);
    if (es != Tsrn::eOk)
        return es;
    es = dict->getAt(key, id);
    dict->close();
    // The id is reset after a failed lookup, so callers get a null id with every error.
    if (es != Tsrn::eOk)
        id = TsDbObjectId();
    return es;
}

Tsrn::ErrorStatus DbUtil::validateAppId(TsDbDatabase* db, const char* appName)
{
    if (!db || !appName || !*appName)
        return Tsrn::eInvalidInput;
    // Registering is skipped for a name the drawing already has, so repeated calls succeed; a
    // refused registration gives the same eInvalidInput as a bad argument.
    if (!db->regAppId(appName).isNull())
        return Tsrn::eOk;
    return db->registerApp(appName) ? Tsrn::eOk : Tsrn::eInvalidInput;
}

TsDbObjectId DbUtil::getMSpace(TsDbDatabase* db) { return db ? db->modelSpaceId() : TsDbObjectId(); }

bool DbUtil::inMSpace(const TsDbObjectId& id)
{
    // Looked at in place: the object may be open already.
    const TsDbObject* obj = id.isNull() ? nullptr : tsmePeekObject(id);
    if (obj == nullptr)
        return false;
    const TsDbObjectId owner = obj->ownerId();
    // The null test matters because getMSpace can itself return a null id, which an object without
    // owner would otherwise match.
    return !owner.isNull() && owner == getMSpace(id.database());
}

TsDbObjectId DbUtil::findLayerTableRecord(TsDbDatabase* db, const char* name)
{
    return db && name ? db->layerId(name) : TsDbObjectId();
}

TsDbObjectId DbUtil::findLinetypeTableRecord(TsDbDatabase* db, const char* name)
{
    return db && name ? db->linetypeId(name) : TsDbObjectId();
}

Tsrn::ErrorStatus DbUtil::addMspaceEntity(TsDbDatabase* db, TsDbEntity* entity, TsDbObjectId& id)
{
    if (db == nullptr || entity == nullptr)
        return Tsrn::eNullObjectPointer;
    TsDbBlockTableRecord* ms = nullptr;
    Tsrn::ErrorStatus es = tsdbOpenObject(ms, getMSpace(db), TsDb::kForWrite);
    // On this return the entity has not been appended and id is as the caller passed it.
    if (es != Tsrn::eOk)
        return es;
    es = ms->appendTsDbEntity(id, entity);
    ms->close();
    return es;
}

namespace {
// Drawn for the log as it stands: opened here, or as the caller holds it open.
// Only while the log is on: a sketch's constraint glyphs make thousands of
// temporary entities, and drawing each for a line nobody reads costs more than
// showing it.
void logTempAdded(const TsDbObjectId& id, const TsDbEntity& entity)
{
    if (!TsEdDisplay::instance().logOn())
        return;
    TsDbEntity* reading = nullptr;
    const bool opened = tsdbOpenObject(reading, id, TsDb::kForRead) == Tsrn::eOk;
    // If the read open fails, the caller's own pointer is drawn instead, so the entity must still
    // be valid when this is called.
    TsEdDisplay::instance().tempEntity(opened ? *reading : entity, true);
    if (opened)
        reading->close();
}
} // namespace

Tsrn::ErrorStatus DbUtil::makeEntTempGraphic(const TsDbObjectId& id)
{
    const TsDbEntity* entity = TsDbEntity::cast(id.isNull() || id.isErased() ? nullptr : tsmePeekObject(id));
    if (entity == nullptr)
        return Tsrn::eInvalidInput;
    // An entity that is already temporary counts as success and is not logged again.
    if (tsdbIsUnfiled(id))
        return Tsrn::eOk;
    if (Tsrn::ErrorStatus es = tsdbSetUnfiled(id, true); es != Tsrn::eOk)
        return es;
    logTempAdded(id, *entity);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus DbUtil::showEntTempGraphic(const TsDbObjectId& id)
{
    // Logs the entity without touching its unfiled mark, so showing alone does not make it
    // temporary.
    const TsDbEntity* entity = TsDbEntity::cast(id.isNull() || id.isErased() ? nullptr : tsmePeekObject(id));
    if (entity == nullptr)
        return Tsrn::eInvalidInput;
    logTempAdded(id, *entity);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus DbUtil::addMspaceTempEntity(TsDbDatabase* db, TsDbEntity* entity, TsDbObjectId& id)
{
    Tsrn::ErrorStatus es = Tsrn::eOk;
    {
        // The session object lives only for this block, around the append, and is gone before the
        // entity is logged.
        TsDbSessionHandles session(db);
        es = addMspaceEntity(db, entity, id);
    }
    // A null entity makes addMspaceEntity fail, so the dereference below is reached only with a
    // real one.
    if (es == Tsrn::eOk)
        logTempAdded(id, *entity);
    return es;
}

Tsrn::ErrorStatus DbUtil::removeEntTempGraphic(const TsDbObjectId& id)
{
    if (!tsdbIsUnfiled(id))
        return Tsrn::eKeyNotFound;
    // Logged before the next step, which may free the object.
    if (TsEdDisplay::instance().logOn())
        if (const TsDbEntity* entity = TsDbEntity::cast(tsmePeekObject(id)))
            TsEdDisplay::instance().tempEntity(*entity, false);
    // The unfiled mark is cleared only when the object was not freed as an erased session object;
    // otherwise no object is left to mark.
    if (!tsdbFreeErasedSessionObject(id))
        tsdbSetUnfiled(id, false);
    return Tsrn::eOk;
}

bool DbUtil::isEntTempGraphic(const TsDbObjectId& id) { return tsdbIsUnfiled(id); }

Tsrn::ErrorStatus DbUtil::deepCloneReferencedObject(const TsDbObjectId& id, TsDbIdMapping& idMap)
{
    if (id.isNull())
        return Tsrn::eNullObjectId;
    // Already cloned in this mapping, which also ends the recursion when objects refer to each
    // other in a ring and the first is mapped by then.
    if (!idMap.lookup(id).isNull())
        return Tsrn::eOk;
    TsDbObject* object = nullptr;
    Tsrn::ErrorStatus es = tsdbOpenObject(object, id, TsDb::kForRead);
    if (es != Tsrn::eOk)
        return es;
    // The clone goes under the clone of the source's owner if there is one. Failing that, it goes
    // under the source's own owner, but only when cloning within one database; across databases
    // that owner would lie in the wrong drawing, hence eWrongDatabase below.
    TsDbObjectId ownerId = idMap.lookup(object->ownerId());
    if (ownerId.isNull() && (idMap.destDb() == nullptr || idMap.destDb() == id.database()))
        ownerId = object->ownerId();
    TsDbObject* owner = nullptr;
    if (ownerId.isNull())
        es = Tsrn::eWrongDatabase;
    else
        es = tsdbOpenObject(owner, ownerId, TsDb::kForWrite);
    if (es == Tsrn::eOk) {
        TsDbObject* clone = nullptr;
        es = object->deepClone(owner, clone, idMap, 0);
        if (clone != nullptr)
            clone->close();
        owner->close();
    }
    object->close();
    return es;
}

Tsrn::ErrorStatus DbUtil::deepCloneSelf(const TsDbObject* self, TsDbObject* owner, TsDbObject*& clone,
                                        TsDbIdMapping& idMap, int isPrimary)
{
    clone = nullptr;
    if (self == nullptr)
        return Tsrn::eNullObjectPointer;
    // The qualified name bypasses virtual dispatch and runs the base class cloning, so an override
    // of deepClone can call this without calling itself again.
    return self->TsDbObject::deepClone(owner, clone, idMap, isPrimary);
}

namespace {

// The clone's owner: the clone of the object's owner, or its own owner within
// its database; null for an object without owner.
Tsrn::ErrorStatus referencedOwner(const TsDbObject* object, TsDbIdMapping& idMap, TsDbObjectId& owner)
{
    // A null owner together with eOk means the source has no owner, while a null owner with
    // eWrongDatabase means none could be found in the destination.
    owner = TsDbObjectId();
    if (object->ownerId().isNull())
        return Tsrn::eOk;
    owner = idMap.lookup(object->ownerId());
    if (owner.isNull() && (idMap.destDb() == nullptr || idMap.destDb() == object->database()))
        owner = object->ownerId();
    return owner.isNull() ? Tsrn::eWrongDatabase : Tsrn::eOk;
}

Tsrn::ErrorStatus cloneReferenced(const TsDbObjectId& id, TsDbDatabase* ownerDb, TsDbIdMapping& idMap, int isPrimary,
                                  bool wblock)
{
    // Unlike the two-argument deepCloneReferencedObject, a null id counts as success here, so
    // optional references can be passed without a check.
    if (id.isNull() || !idMap.lookup(id).isNull())
        return Tsrn::eOk;
    TsDbObject* object = nullptr;
    Tsrn::ErrorStatus es = tsdbOpenObject(object, id, TsDb::kForRead);
    if (es != Tsrn::eOk)
        return es;
    TsDbObjectId ownerId;
    es = referencedOwner(object, idMap, ownerId);
    TsDbObject* owner = nullptr;
    if (es == Tsrn::eOk && !ownerId.isNull())
        es = tsdbOpenObject(owner, ownerId, TsDb::kForWrite);
    if (es == Tsrn::eOk) {
        // The mapping's destination database takes precedence, and ownerDb serves only when the
        // mapping names none.
        TsDbDatabase* dest = idMap.destDb() != nullptr ? idMap.destDb() : ownerDb;
        TsDbObject* clone = nullptr;
        // A wblock clone without an owner object is handed to the destination database instead;
        // with neither there is nowhere to put it, which gives eNoDatabase.
        if (wblock)
            es = owner != nullptr ? object->wblockClone(owner, clone, idMap, isPrimary)
                 : dest != nullptr ? object->wblockClone(dest, clone, idMap, isPrimary)
                                   : Tsrn::eNoDatabase;
        else
            es = object->deepClone(owner, clone, idMap, isPrimary);
        if (clone != nullptr)
            clone->close();
    }
    if (owner != nullptr)
        owner->close();
    object->close();
    return es;
}

} // namespace

Tsrn::ErrorStatus DbUtil::deepCloneReferencedObject(const TsDbObjectId& id, TsDbObject* owner, TsDbIdMapping& idMap,
                                                    int isPrimary)
{
    // The clone is not placed under the owner passed in: only its database is handed on, and the
    // actual owner comes from referencedOwner.
    return cloneReferenced(id, owner != nullptr ? owner->database() : nullptr, idMap, isPrimary, false);
}

Tsrn::ErrorStatus DbUtil::wblockCloneReferencedObject(const TsDbObjectId& id, TsRxObject* owner, TsDbIdMapping& idMap,
                                                      int isPrimary)
{
    // The owner may be a database itself or an object living in one; anything else, null included,
    // leaves db null.
    TsDbDatabase* db = TsDbDatabase::cast(owner);
    if (db == nullptr && TsDbObject::cast(owner) != nullptr)
        db = TsDbObject::cast(owner)->database();
    return cloneReferenced(id, db, idMap, isPrimary, true);
}

// Refreshes an existing clone from its source in two passes: the source's fields are copied over
// as they stand, then the clone is filed through the id translation so its references lead to the
// clones. It suits references whose targets were mapped only after the first cloning.
Tsrn::ErrorStatus DbUtil::translateCloneAgain(const TsDbObjectId& source, TsDbIdMapping& idMap)
{
    const TsDbObjectId cloneId = idMap.lookup(source);
    // A source mapped to itself has no separate clone, and going on would open the same object for
    // reading and writing at once.
    if (source.isNull() || cloneId.isNull() || cloneId == source)
        return Tsrn::eKeyNotFound;
    TsDbObject* from = nullptr;
    Tsrn::ErrorStatus es = tsdbOpenObject(from, source, TsDb::kForRead);
    if (es != Tsrn::eOk)
        return es;
    TsDbObject* clone = nullptr;
    es = tsdbOpenObject(clone, cloneId, TsDb::kForWrite);
    if (es != Tsrn::eOk) {
        from->close();
        return es;
    }
    // The clone keeps the place its first clone gave it.
    const TsDbObjectId owner = clone->ownerId();
    TsDbDeepCloneFiler copy(TsDb::kDeepCloneFiler, from->database());
    es = from->dwgOutFields(&copy);
    from->close();
    if (es == Tsrn::eOk) {
        // The filer has to be rewound before reading, since writing left its position at the end.
        copy.seek(0);
        es = clone->dwgInFields(&copy);
    }
    if (es == Tsrn::eOk) {
        TsDbIdXlateFiler xlate(idMap);
        es = clone->dwgOutFields(&xlate);
        if (es == Tsrn::eOk) {
            xlate.seek(0);
            es = clone->dwgInFields(&xlate);
        }
    }
    // Reading the source's fields can bring in the source's owner, so the saved one is put back,
    // even when a pass failed.
    if (clone->ownerId() != owner)
        clone->setOwnerId(owner);
    clone->close();
    return es;
}
