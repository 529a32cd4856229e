#include "TsMeDatabase.h"

#include <tsdb/TsDbDatabase.h>

void TsMeDatabase::dirty(TsDbDatabase* db)
{
    if (db != nullptr)
        db->setDbModified(true);
}
