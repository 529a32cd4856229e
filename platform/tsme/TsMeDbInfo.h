#pragma once
#include <tsdb/TsrnErrorStatus.h>

class TsDbDatabase;
class TsDbDwgFiler;

// Per-database information of a product module: one object per database and
// registration (TsMeDoc::registerAppInfo), made by the module's factory the
// first time it is asked for (TsMeDatabaseMgr::dbInfo) and deleted with the
// database or the registration.
class TsMeDbInfo {
public:
    explicit TsMeDbInfo(TsDbDatabase* db) : mDb(db) {}
    virtual ~TsMeDbInfo();
    TsMeDbInfo(const TsMeDbInfo&) = delete;
    TsMeDbInfo& operator=(const TsMeDbInfo&) = delete;

    TsDbDatabase* database() const { return mDb; }

    // Asks for the information's state to be kept for undo before a change.
    // The stand-in keeps no undo of per-database information: the caches of a
    // module are recomputed when found empty, so nothing is recorded.
    void backup() {}

    // Filed form used by the engine's undo of the information; the base has none.
    virtual Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer);
    virtual Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const;

private:
    TsDbDatabase* mDb;
};
