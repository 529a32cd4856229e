#pragma once
// STOP-GAP until the dependency manager class lands: the application object
// gets a placeholder object in the manager's place so that a drawing's
// application object is complete, saved and reopened. Delete this file and
// call TsFwDepMgr::make instead once TsFwDepMgr exists.
#include <tsdb/TsDbObjectId.h>

class TsMeDatabaseContext;

namespace FwDepMgrStopGap {
// Adds the placeholder through the context (the current working database
// without one); a null id when the database refuses it.
TsDbObjectId make(TsMeDatabaseContext* context);
} // namespace FwDepMgrStopGap
