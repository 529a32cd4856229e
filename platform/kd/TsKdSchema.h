#pragma once
// The drawing manager's schema version of a drawing: the schema of the drawing manager
// that made the drawing's views dictionary, which files it. Objects restored from a
// drawing compare it with the schema that changed their layout or meaning.
class TsDbDatabase;

// The schema this drawing manager writes.
constexpr int kTskdSchemaVersion = 90;

// The drawing's schema version: 0 for a drawing without views, one whose views dictionary
// an older drawing manager made (it filed no schema), or one whose number is damaged.
int tskdSchemaVersion(TsDbDatabase* database);
