#include "FwDrawing.h"

#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepMgr.h"

#include <tsdb/TsDbDatabase.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeService.h>

namespace FwDrawing {

TsDbDatabase* current()
{
    TsDbDatabase* db = TsMeService::currentDoc().workingDatabase();
    return db != nullptr ? db : tsdbWorkingDatabase();
}

TsDbObjectId depMgr(TsDbDatabase* db) { return TsFwAppl::getDepMgr(db != nullptr ? db : current()).id(); }

TsFwVersion version(TsDbDatabase* db) { return TsFwAppl::getDatabaseVersion(db != nullptr ? db : current()); }

std::vector<TsImAppReactor*> appReactors(TsDbDatabase* db)
{
    // Peeked, not opened: the application object may be open for write by the
    // code whose change is being announced.
    const auto* appl = TsFwAppl::cast(tsmePeekObject(TsFwAppl::getAppl(db != nullptr ? db : current()).id()));
    return appl != nullptr ? appl->appReactors() : std::vector<TsImAppReactor*>();
}

} // namespace FwDrawing
