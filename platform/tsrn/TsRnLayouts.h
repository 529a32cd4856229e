#pragma once
// Layouts of a drawing: each is a paper-space block record. The first, "Layout1", is
// the drawing's "*Paper_Space"; a new layout NAME is the record "*Paper_Space_NAME", so
// layouts are filed with the drawing, and so is the name of the current one (on the
// first layout's record; a drawing without one opens on "Layout1").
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
// False for a name no layout has, or when the name cannot be stored.
bool tsrnSetCurrentLayout(TsDbDatabase* db, const std::string& name);

// The sheet of a layout in millimetres, landscape: the ISO size stored with the layout
// ("A4" to "A0"; A3, 420 x 297, when none is stored or the stored one is unknown).
struct TsRnSheetSize {
    std::string name = "A3";
    double width = 420, height = 297;
};
TsRnSheetSize tsrnLayoutSheet(TsDbDatabase* db, const TsDbObjectId& record);
// Stores the size with the layout (filed with it): false with why for a size that is
// not A4 to A0 or a record that does not open.
bool tsrnSetLayoutSheet(TsDbDatabase* db, const TsDbObjectId& record, const std::string& size, std::string& why);
