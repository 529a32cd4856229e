#pragma once
// Small database helpers of the engine library.
#include <tsdb/TsDbObjectId.h>
#include <tsdb/TsrnErrorStatus.h>

class TsDbDatabase;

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
};
