#pragma once
// The drawing's dictionary of views ("TSKD_VIEWS" in the named-object dictionary).
class TsDbDatabase;
class TsDbDictionary;

#include <tsdb/TsDbObjectId.h>

// Open for write, made on first use; null when the drawing's dictionaries do not open.
TsDbDictionary* tskdOpenViewsDictionary(TsDbDatabase* database);
// The dictionary's id; null when the drawing has none yet (nothing is made).
TsDbObjectId tskdFindViewsDictionary(TsDbDatabase* database);
