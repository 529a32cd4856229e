#pragma once
// Layouts of a drawing file, and objects a DXF output leaves out.
#include <tsdb/TsDbObjectId.h>
#include <tsdb/TsrnErrorStatus.h>

#include <vector>

class TsDbDatabase;

namespace TsDb {
// The current layout, or the one before it (which older programs read: it has no
// place for what came after it).
enum DwgFormat { kCurrentFormat = 1, kOlderFormat = 0 };
} // namespace TsDb

// Writes the drawing in the given layout, as TsDbDatabase::saveAs does.
Tsrn::ErrorStatus tsdbSaveAs(TsDbDatabase* db, const char* fileName, TsDb::DwgFormat format);
// The layout the drawing was read from (the current one for a new drawing).
TsDb::DwgFormat tsdbOriginalFileFormat(const TsDbDatabase* db);
// Objects the database's next dxfOut leaves out, with what they own and the
// dictionary entries naming them; the list is used once.
void tsdbExcludeFromNextDxfOut(TsDbDatabase* db, const std::vector<TsDbObjectId>& ids);
