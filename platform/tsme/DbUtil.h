#pragma once
// Small database helpers of the engine library.
#include <tsdb/TsDbObjectId.h>
#include <tsdb/TsrnErrorStatus.h>

class TsDbDatabase;
class TsDbEntity;

class TsDbIdMapping;
class TsDbObject;
class TsRxObject;

class DbUtil {
public:
    // The object under `key` in the database's named-object dictionary; a null
    // id and eKeyNotFound when absent.
    static Tsrn::ErrorStatus findNamedObject(TsDbDatabase* db, const char* key, TsDbObjectId& id);
    // Makes sure the registered application `appName` exists in the database.
    static Tsrn::ErrorStatus validateAppId(TsDbDatabase* db, const char* appName);
    // The database's model-space block record.
    static TsDbObjectId getMSpace(TsDbDatabase* db);
    // True when the object's owner is its database's model-space block record.
    static bool inMSpace(const TsDbObjectId& id);
    // The layer or linetype record of that name in the database, or a null id.
    static TsDbObjectId findLayerTableRecord(TsDbDatabase* db, const char* name);
    static TsDbObjectId findLinetypeTableRecord(TsDbDatabase* db, const char* name);
    // Appends the entity to the database's model space (the database owns it
    // afterwards; it comes back open as it was given). The host's status.
    static Tsrn::ErrorStatus addMspaceEntity(TsDbDatabase* db, TsDbEntity* entity, TsDbObjectId& id);
    // Temporary graphics: an entity shown for the session only (a dimension
    // put on the model to be read and edited there). While marked, the entity is
    // left out of saves and DXF output and its changes are not recorded for undo
    // (the mark itself is not filed); marking and unmarking reach the display log.
    // removeEntTempGraphic drops the mark (the caller does so before it erases
    // the entity); marking an erased or unknown entity fails.
    static Tsrn::ErrorStatus makeEntTempGraphic(const TsDbObjectId& id);
    // Shows one of the drawing's own entities as temporary graphics (the same
    // display-log line) without the mark: the host curves and dimensions of a
    // sketch being edited, and a spline that leaves a sketch, are the user's
    // geometry and must be saved and undone as any entity.
    static Tsrn::ErrorStatus showEntTempGraphic(const TsDbObjectId& id);
    // Appends a temporary-graphics entity to model space with a session handle
    // (TsDbSessionHandles): showing it leaves the handles of the drawing's own
    // objects as they would be without it.
    static Tsrn::ErrorStatus addMspaceTempEntity(TsDbDatabase* db, TsDbEntity* entity, TsDbObjectId& id);
    // An entity added by addMspaceTempEntity, erased and closed, is freed here
    // rather than unmarked (tsdbFreeErasedSessionObject): its id reads as erased.
    static Tsrn::ErrorStatus removeEntTempGraphic(const TsDbObjectId& id);
    static bool isEntTempGraphic(const TsDbObjectId& id);
    // Clones an object that a cloned object refers to, within the same clone:
    // into the clone of its owner (its own owner when cloning inside its
    // database), as a secondary object of the id map. An object the map has
    // cloned already is left alone. eWrongDatabase when its owner has no place
    // in the destination.
    static Tsrn::ErrorStatus deepCloneReferencedObject(const TsDbObjectId& id, TsDbIdMapping& idMap);
    // Clones the object itself as the host database clones any object (into
    // the owner's database, the pair in the id map; an object the map maps
    // already answers its clone), leaving out what its class's own deepClone
    // adds: the way a class's override clones itself before its own steps.
    static Tsrn::ErrorStatus deepCloneSelf(const TsDbObject* self, TsDbObject* owner, TsDbObject*& clone,
                                           TsDbIdMapping& idMap, int isPrimary);

    // The same within a clone that the caller runs under `owner`: an object
    // with an owner goes into its owner's clone (its own owner within its
    // database); an object without one is made without one in the map's
    // destination (`owner`'s database when the map names none). A null id is
    // nothing to clone (eOk). The wblock form writes the clone through the
    // wblock filer, whose hard pointers it takes along.
    static Tsrn::ErrorStatus deepCloneReferencedObject(const TsDbObjectId& id, TsDbObject* owner, TsDbIdMapping& idMap,
                                                       int isPrimary);
    static Tsrn::ErrorStatus wblockCloneReferencedObject(const TsDbObjectId& id, TsRxObject* owner,
                                                         TsDbIdMapping& idMap, int isPrimary);
    // Copies a source object's fields into its clone once more and translates
    // them through the map as it stands now: for a clone translated before the
    // objects it refers to were cloned (an insert replicates its parts after
    // its translation). eKeyNotFound when the map holds no clone of it.
    static Tsrn::ErrorStatus translateCloneAgain(const TsDbObjectId& source, TsDbIdMapping& idMap);
};
