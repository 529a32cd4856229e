#include "TsMeDatabase.h"

#include <tsdb/TsDbDatabase.h>

void TsMeDatabase::dirty(TsDbDatabase* db)
{
    if (db != nullptr)
        db->setDbModified(true);
}

TsMeVersion TsMeDatabase::schemaVersion() { return TsMeVersion(4, 0, 0, 0); }

TsMeVersion TsMeDatabase::getTsMeDbVersion(const TsDbDatabase*) { return schemaVersion(); }
