#pragma once
// Layouts of a drawing: each is a paper-space block record. The first, "Layout1", is
// the drawing's "*Paper_Space"; a new layout NAME is the record "*Paper_Space_NAME", so
// layouts are filed with the drawing. The current layout is kept per drawing in
// memory (a drawing opens on "Layout1").
#include <tsdb/TsDbObjectId.h>

#include <string>
#include <vector>

class TsDbDatabase;

// Layout names in the order of their records.
std::vector<std::string> tsrnLayoutNames(TsDbDatabase* db);
// The paper-space record of a layout (names compare without regard to case); false
// when there is none.
bool tsrnLayoutRecord(TsDbDatabase* db, const std::string& name, TsDbObjectId& record);
// A new layout: false with why for a name that is not 1 to 31 letters, digits, '_'
// or '-', or one a layout has.
bool tsrnNewLayout(TsDbDatabase* db, const std::string& name, TsDbObjectId& record, std::string& why);
std::string tsrnCurrentLayout(TsDbDatabase* db);
// False for a name no layout has.
bool tsrnSetCurrentLayout(TsDbDatabase* db, const std::string& name);
