/*
 * Marks drawings as changed, reports one schema version for every drawing, and compares a
 * drawing's recorded file stamp with its file on disk.
 */
#include "TsMeDatabase.h"

#include <tsdb/TsDbDatabase.h>
#include <tsrn/TsRnThumbnail.h>

void TsMeDatabase::dirty(TsDbDatabase* db)
{
    if (db != nullptr)
        db->setDbModified(true);
}

TsMeVersion TsMeDatabase::schemaVersion() { return TsMeVersion(4, 0, 0, 0); }

TsMeVersion TsMeDatabase::getTsMeDbVersion(const TsDbDatabase*) { return schemaVersion(); }

bool TsMeDatabase::isThumbnailInProcess(const TsDbDatabase* db) { return tsrnThumbnailInProcess(db); }

bool TsMeDatabase::isConsistent(const TsDbDatabase* db)
{
    if (db == nullptr)
        return false;
    const TsDbDatabase::FileStamp& filed = db->fileStamp();
    if (!filed.known)
        return true;
    const TsDbDatabase::FileStamp now = TsDbDatabase::stampOf(db->filename());
    // Size and time must both match: a file grown from 100 to 120 bytes fails even if its time is
    // unchanged.
    return now.known && now.size == filed.size && now.modified == filed.modified;
}
