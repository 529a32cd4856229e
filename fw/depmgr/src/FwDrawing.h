#pragma once
// The drawing the graph works in, and what the application object knows of it.
#include <tsdb/TsDbObjectId.h>

#include <vector>

class TsDbDatabase;
class TsFwVersion;
class TsImAppReactor;

namespace FwDrawing {
// The working database of the current document (the host's working database
// outside documents).
TsDbDatabase* current();
// The dependency manager of a drawing (null: the current one).
TsDbObjectId depMgr(TsDbDatabase* db);
// The modeller version of a drawing's data.
TsFwVersion version(TsDbDatabase* db);
// The application reactors attached to a drawing's application object, in
// attachment order (a copy: a reactor may detach itself while told).
std::vector<TsImAppReactor*> appReactors(TsDbDatabase* db);
} // namespace FwDrawing
