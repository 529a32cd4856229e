#include "FwDrawing.h"

#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepMgr.h"

#include <tsdb/TsDbDatabase.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>

namespace FwDrawing {

TsDbDatabase* current()
{
    TsDbDatabase* db = TsMeService::currentDoc().workingDatabase();
    return db != nullptr ? db : tsdbWorkingDatabase();
}

TsDbObjectId depMgr(TsDbDatabase* db) { return TsFwAppl::getDepMgr(db != nullptr ? db : current()).id(); }

TsFwVersion version(TsDbDatabase* db) { return TsFwAppl::getDatabaseVersion(db != nullptr ? db : current()); }

} // namespace FwDrawing
