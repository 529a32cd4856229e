/*
 * Keeps layouts as specially named block records of the drawing. Names are mapped to records and
 * back through the "*Paper_Space_" prefix, with "Layout1" standing for the drawing's own
 * paper-space record. The current layout's name and the sheet sizes are stored as extended data on
 * those records, each under its own application name. Setters check a name against the records or
 * a size against the sheet table first, and getters fall back to the first layout or to the
 * default sheet when the stored text fits nothing.
 */
#include "TsRnLayouts.h"

#include <tsdb/ResBufList.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbSymbolTable.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <strings.h>

namespace {
constexpr const char* kFirstLayout = "Layout1";
constexpr const char* kPrefix = "*Paper_Space_";
// The current layout's name is kept on the first layout's record, so it is filed.
constexpr const char* kCurrentApp = "TSRN_CURRENTLAYOUT";

// Gives an empty string for a null database, a record that does not open or one with no name
// stored; tsrnCurrentLayout treats these alike.
std::string storedCurrent(TsDbDatabase* db)
{
    TsDbObject* rec = nullptr;
    if (db == nullptr || tsdbOpenObject(rec, db->paperSpaceId(), TsDb::kForRead) != Tsrn::eOk)
        return {};
    const ResBufList data = rec->xData(kCurrentApp);
    rec->close();
    const TsResBufItem* name = data.find(1000);
    return name != nullptr ? name->asString() : std::string();
}

// One text stored on a record under the application's name.
bool storeText(TsDbDatabase* db, const TsDbObjectId& record, const char* app, const std::string& text)
{
    // A failed registration is accepted when the name is already in the drawing, as it is from the
    // second store on.
    if (!db->registerApp(app) && db->regAppId(app).isNull())
        return false;
    TsDbObject* rec = nullptr;
    if (tsdbOpenObject(rec, record, TsDb::kForWrite) != Tsrn::eOk)
        return false;
    // The application name (1001) comes first and the text (1000) after it; the readers look the
    // text up again by 1000.
    ResBufList data;
    data.append(1001, std::string(app));
    data.append(1000, text);
    const bool ok = rec->setXData(data) == Tsrn::eOk;
    rec->close();
    return ok;
}

bool storeCurrent(TsDbDatabase* db, const std::string& name)
{
    return storeText(db, db->paperSpaceId(), kCurrentApp, name);
}

// Apart from kCurrentApp because the first layout's record can hold both texts, the current
// layout's name and its own sheet size.
constexpr const char* kSheetApp = "TSRN_SHEETSIZE";

// ISO sheets, landscape.
const TsRnSheetSize kSheets[] = {
    {"A4", 297, 210}, {"A3", 420, 297}, {"A2", 594, 420}, {"A1", 841, 594}, {"A0", 1189, 841}};

// The layout a record holds, or empty for a record that is none.
std::string layoutOf(const std::string& record)
{
    // This record has no suffix to cut a name from, so its layout name is fixed.
    if (strcasecmp(record.c_str(), TSDB_PAPER_SPACE) == 0)
        return kFirstLayout;
    // The prefix is 13 characters long: "*Paper_Space_Plan" gives "Plan". The size test turns away
    // a record that is the bare prefix, which would give an empty name. The 13s have to follow
    // kPrefix if it changes.
    if (record.size() > std::string(kPrefix).size() && strncasecmp(record.c_str(), kPrefix, 13) == 0)
        return record.substr(13);
    return {};
}
} // namespace

// Walks the whole block table and keeps what layoutOf recognises, so other blocks drop out. A null
// database or a table that does not open gives an empty list.
std::vector<std::string> tsrnLayoutNames(TsDbDatabase* db)
{
    std::vector<std::string> names;
    TsDbBlockTable* table = nullptr;
    if (db == nullptr || db->getBlockTable(table, TsDb::kForRead) != Tsrn::eOk)
        return names;
    std::unique_ptr<TsDbSymbolTableIterator> it(table->newIterator());
    table->close();
    for (; !it->done(); it->step()) {
        TsDbSymbolTableRecord* rec = nullptr;
        // A record that does not open is passed over; the rest are still listed.
        if (it->getRecord(rec, TsDb::kForRead) != Tsrn::eOk)
            continue;
        const std::string name = layoutOf(rec->getName());
        rec->close();
        if (!name.empty())
            names.push_back(name);
    }
    return names;
}

bool tsrnLayoutRecord(TsDbDatabase* db, const std::string& name, TsDbObjectId& record)
{
    if (db == nullptr || name.empty())
        return false;
    // "Layout1" has no prefixed record, so it is answered from the paper-space id and not looked
    // up in the table.
    if (strcasecmp(name.c_str(), kFirstLayout) == 0) {
        record = db->paperSpaceId();
        return !record.isNull();
    }
    TsDbBlockTable* table = nullptr;
    if (db->getBlockTable(table, TsDb::kForRead) != Tsrn::eOk)
        return false;
    const bool found = table->getAt((kPrefix + name).c_str(), record) == Tsrn::eOk;
    table->close();
    return found;
}

bool tsrnNewLayout(TsDbDatabase* db, const std::string& name, TsDbObjectId& record, std::string& why)
{
    // The cast to unsigned char is needed because isalnum is undefined for negative char values,
    // which bytes above 127 can be.
    if (name.empty() || name.size() > 31 ||
        !std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; })) {
        why = "a layout name is 1 to 31 letters, digits, '_' or '-'";
        return false;
    }
    // Runs before the table is opened for writing, as the lookup opens and closes it itself. It
    // also refuses "layout1" in any case, since that finds the paper-space record.
    if (tsrnLayoutRecord(db, name, record)) {
        why = "a layout named " + name + " exists";
        return false;
    }
    TsDbBlockTable* table = nullptr;
    if (db == nullptr || db->getBlockTable(table, TsDb::kForWrite) != Tsrn::eOk) {
        why = "the drawing's blocks cannot be opened";
        return false;
    }
    // The new record belongs to this function until add succeeds. If add refuses it, it is deleted
    // here; afterwards it is part of the table and is only closed.
    auto* rec = new TsDbBlockTableRecord;
    rec->setName((kPrefix + name).c_str());
    const Tsrn::ErrorStatus es = table->add(record, rec);
    table->close();
    if (es != Tsrn::eOk) {
        delete rec;
        why = "the layout's record cannot be added";
        return false;
    }
    rec->close();
    return true;
}

std::string tsrnCurrentLayout(TsDbDatabase* db)
{
    // A stored name whose layout is gone (or damaged data) falls back to the first.
    const std::string name = storedCurrent(db);
    // Filled by the lookup but not used: only whether the layout exists matters here.
    TsDbObjectId record;
    if (!name.empty() && tsrnLayoutRecord(db, name, record))
        return name;
    return kFirstLayout;
}

bool tsrnSetCurrentLayout(TsDbDatabase* db, const std::string& name)
{
    // Checked first, so a name that no layout has changes nothing in the drawing.
    TsDbObjectId record;
    if (!tsrnLayoutRecord(db, name, record))
        return false;
    // Kept as the layout spells it.
    for (const std::string& n : tsrnLayoutNames(db))
        if (strcasecmp(n.c_str(), name.c_str()) == 0)
            return storeCurrent(db, n);
    return true;
}

// The default sheet, A3 at 420 x 297, comes back for a null database, a null or unopenable record,
// and a stored name that is not in kSheets.
TsRnSheetSize tsrnLayoutSheet(TsDbDatabase* db, const TsDbObjectId& record)
{
    TsDbObject* rec = nullptr;
    if (db == nullptr || record.isNull() || tsdbOpenObject(rec, record, TsDb::kForRead) != Tsrn::eOk)
        return {};
    const ResBufList data = rec->xData(kSheetApp);
    rec->close();
    const TsResBufItem* name = data.find(1000);
    if (name != nullptr)
        for (const TsRnSheetSize& s : kSheets)
            if (strcasecmp(s.name.c_str(), name->asString().c_str()) == 0)
                return s;
    return {};
}

bool tsrnSetLayoutSheet(TsDbDatabase* db, const TsDbObjectId& record, const std::string& size, std::string& why)
{
    // The table's spelling is stored, not the caller's: "a4" is filed as "A4". The size is checked
    // before the database, so a bad size gets the size message even with a null database.
    for (const TsRnSheetSize& s : kSheets)
        if (strcasecmp(s.name.c_str(), size.c_str()) == 0) {
            if (db == nullptr || !storeText(db, record, kSheetApp, s.name)) {
                why = "the layout cannot be changed";
                return false;
            }
            return true;
        }
    why = "a sheet size is A4, A3, A2, A1 or A0";
    return false;
}
