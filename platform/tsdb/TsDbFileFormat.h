#pragma once
// Layouts of a drawing file, and objects a DXF output leaves out.
#include <tsdb/TsDbObjectId.h>
#include <tsdb/TsrnErrorStatus.h>

#include <cstddef>
#include <vector>

class TsDbDatabase;
class TsDbDwgFiler;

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
// How many references the filer has read so far that name an object the drawing file
// does not hold (reading clears them); 0 for a filer that is not reading a drawing file.
// An object's reader compares the counts before and after a reference to tell a lost
// object from one the file never named.
std::size_t tsdbDanglingReferenceCount(const TsDbDwgFiler* filer);
