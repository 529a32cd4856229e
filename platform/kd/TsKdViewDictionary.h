#pragma once
// The drawing's dictionary of views ("TSKD_VIEWS" in the named-object dictionary).
class TsDbDatabase;
class TsDbDictionary;

// Open for write, made on first use; null when the drawing's dictionaries do not open.
TsDbDictionary* tskdOpenViewsDictionary(TsDbDatabase* database);
