#pragma once
// The modeller's settings of a drawing as the sketch code reads them.
class TsDbDatabase;

// An integer setting of the drawing's modeller (KVDIMDISPMODE, KVCONDSPSZ...),
// or the fallback when the drawing has none.
int sketchIntSetting(TsDbDatabase* db, const char* name, int fallback);
