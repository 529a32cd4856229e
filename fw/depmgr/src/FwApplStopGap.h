#pragma once
// Stop-gap for what the application object and the per-document information
// will offer (the manager of a database, the document's last kernel error and
// application reactors), until they land. Everything here goes when they do.
#include "app/TsFwVersion.h"

#include <tsdb/TsDbObjectId.h>

#include <vector>

class TsDbDatabase;
class TsImAppReactor;
class outcome;

namespace FwApplStopGap {
// The dependency manager of a database (null id when none is known); null
// database: the working database.
TsDbObjectId depMgrOf(TsDbDatabase* db);
void setDepMgr(TsDbDatabase* db, const TsDbObjectId& mgr);
// The current document's last kernel error (one per document; outside any
// document one shared outcome).
outcome& lastKernelError();
// Application reactors attached for a database, in attachment order.
std::vector<TsImAppReactor*>& appReactors(TsDbDatabase* db);
// The database of the current document (the working database outside one).
TsDbDatabase* currentDatabase();
// The modeller version of the data in a database (drawings made in this
// session: the current version).
TsFwVersion databaseVersion(const TsDbDatabase* db);
void setDatabaseVersion(const TsDbDatabase* db, const TsFwVersion& v);
// Forgets everything (module unload, tests).
void reset();
} // namespace FwApplStopGap
