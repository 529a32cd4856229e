#pragma once
// The drawing manager's objects finish their read once the drawing is open as a
// document (their references resolve only then): a restore step per kind of object,
// run for every drawing opened afterwards.
#include <tsdb/TsDbObjectId.h>

#include <vector>

class TsDbDatabase;
class TsDbObject;

// Runs `restore` for every drawing opened as a document from now on; installing one
// step twice installs it once. The steps live for the process.
void tskdRestoreWhenOpen(void (*restore)(TsDbDatabase*));
// Opens each object for write and hands it to `each`, with the drawing's undo recording
// off and its modified flag as it was (reading a drawing changes nothing to save or undo).
void tskdRestoreEach(TsDbDatabase* db, const std::vector<TsDbObjectId>& ids, void (*each)(TsDbObject*));
