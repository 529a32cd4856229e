#pragma once
// Adding a newly made feature to its part's graph, as the commands that make
// features do.
#include "depmgr/TsFwDepMgr.h"

class TsDbDatabase;
class TsFwFeature;

// Adds f (its part set) to the database and the manager's graph and closes it;
// its id. On failure f is deleted and the id is null.
TsDbObjectId addFeature(TsDbDatabase* db, const DbRef<TsFwDepMgr>& mgr, TsFwFeature* f);
