#pragma once
// The engine's per-database state: whether a database is in proxy state (its
// engine data cannot be edited because a module it needs is missing), whether
// it holds legacy data, and the per-database information objects of the
// product modules (TsMeDbInfo). The state of a database is forgotten when the
// database is destroyed.
class TsDbDatabase;
class TsMeDbInfo;

class TsMeDatabaseMgr {
public:
    // With includeUnknown true a database the engine has never seen counts as
    // not in proxy state as well; the stand-in never puts a database in proxy
    // state on its own (setProxyState does, for hosts and tests).
    static bool isProxyState(const TsDbDatabase* db, bool includeUnknown = true);
    static void setProxyState(const TsDbDatabase* db, bool proxy);
    static bool hasLegacyData(const TsDbDatabase* db);
    static void setHasLegacyData(const TsDbDatabase* db, bool legacy);

    // The information of registration `id` for the database, made on first use
    // by the registered factory; null for a null database or an unknown id.
    static TsMeDbInfo* dbInfo(TsDbDatabase* db, unsigned long id);

    // Re-resolves the engine's cached references to transient objects before
    // an update. The stand-in caches none, so there is nothing to fix: 0.
    static int fixupTransientDbrefs(int flags);

    // Drops everything kept for the database (called when it is destroyed).
    static void forget(const TsDbDatabase* db);
    // Drops the information objects of one registration in every database.
    static void forgetInfo(unsigned long id);
};
