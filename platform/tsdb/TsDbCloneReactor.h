/*
 * Gives listeners a hook at the stages of clone, insert, wblock and save operations, and of
 * changes to objects in a database. The methods have empty bodies, so a listener overrides just
 * what it needs. A clone runs from beginDeepClone through beginDeepCloneXlation to endDeepClone or
 * abortDeepClone, and the insert and wblock calls enclose that sequence.
 */
#pragma once
#include <tsdb/TsRxClass.h>

class TsDbDatabase;
class TsDbIdMapping;
class TsGeMatrix3d;
class TsDbObjectId;

// Notifications of the database's clone, insert, wblock and save operations, in the
// order the operations deliver them. The host's editor reactor dispatch forwards them
// to the reactors it manages; anything may register here directly as well.
class TsDbCloneReactor {
public:
    virtual ~TsDbCloneReactor() = default;

    virtual void beginDeepClone(TsDbDatabase* to, TsDbIdMapping& idMap) { (void)to; (void)idMap; }
    // Writing anything but eOk to status stops the operation before ids are translated; the clones
    // are then erased and abortDeepClone follows.
    virtual void beginDeepCloneXlation(TsDbIdMapping& idMap, Tsrn::ErrorStatus* status) { (void)idMap; (void)status; }
    // The clones in the map are erased before this is sent, so their ids should not be used as
    // live objects.
    virtual void abortDeepClone(TsDbIdMapping& idMap) { (void)idMap; }
    virtual void endDeepClone(TsDbIdMapping& idMap) { (void)idMap; }

    virtual void beginInsert(TsDbDatabase* to, const char* blockName, TsDbDatabase* from) { (void)to; (void)blockName; (void)from; }
    virtual void beginInsert(TsDbDatabase* to, const TsGeMatrix3d& xform, TsDbDatabase* from) { (void)to; (void)xform; (void)from; }
    // Comes after endDeepClone, with the map still complete.
    virtual void otherInsert(TsDbDatabase* to, TsDbIdMapping& idMap, TsDbDatabase* from) { (void)to; (void)idMap; (void)from; }
    virtual void endInsert(TsDbDatabase* to) { (void)to; }
    virtual void abortInsert(TsDbDatabase* to) { (void)to; }

    // Sent before the destination database is created.
    virtual void wblockNotice(TsDbDatabase* db) { (void)db; }
    virtual void beginWblock(TsDbDatabase* to, TsDbDatabase* from) { (void)to; (void)from; }
    virtual void beginWblockObjects(TsDbDatabase* from, TsDbIdMapping& idMap) { (void)from; (void)idMap; }
    virtual void otherWblock(TsDbDatabase* to, TsDbIdMapping& idMap, TsDbDatabase* from) { (void)to; (void)idMap; (void)from; }
    virtual void endWblock(TsDbDatabase* to) { (void)to; }
    // The database is deleted right after this call, so a listener must drop its pointers to it
    // here.
    virtual void abortWblock(TsDbDatabase* to) { (void)to; }

    virtual void beginSave(TsDbDatabase* db, const char* fileName) { (void)db; (void)fileName; }
    virtual void saveComplete(TsDbDatabase* db, const char* fileName) { (void)db; (void)fileName; }
    virtual void abortSave(TsDbDatabase* db) { (void)db; }
    virtual void databaseConstructed(TsDbDatabase* db) { (void)db; }
    virtual void databaseToBeDestroyed(TsDbDatabase* db) { (void)db; }
};

void tsdbAddCloneReactor(TsDbCloneReactor* reactor);
void tsdbRemoveCloneReactor(TsDbCloneReactor* reactor);

// Per-database notifications of object changes.
class TsDbDatabaseReactor {
public:
    virtual ~TsDbDatabaseReactor() = default;
    virtual void objectAppended(const TsDbDatabase*, const class TsDbObject*) {}
    virtual void objectModified(const TsDbDatabase*, const class TsDbObject*) {}
    virtual void objectErased(const TsDbDatabase*, const class TsDbObject*, bool erased) { (void)erased; }
    virtual void goodbye(const TsDbDatabase*) {}
};
