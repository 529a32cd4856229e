/*
 * Files an empty dictionary in a drawing's database and returns its id, or a null id without a
 * database.
 */
#include "FwDepMgrStopGap.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDictionary.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeObject.h>
#include <tsme/TsMeService.h>

TsDbObjectId FwDepMgrStopGap::make(TsMeDatabaseContext* context)
{
    TsDbDatabase* db = context ? context->database() : TsMeService::currentDoc().workingDatabase();
    TsDbObjectId id;
    if (!db)
        return id;
    // An empty dictionary: a filed object every drawing can read back.
    auto* placeholder = new TsDbDictionary;
    if (db->addTsDbObject(id, placeholder) != Tsrn::eOk) {
        // The database did not take it, so it is still owned here.
        delete placeholder;
        return TsDbObjectId();
    }
    placeholder->close();
    return id;
}
