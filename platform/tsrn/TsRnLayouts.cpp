#include "TsRnLayouts.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbSymbolTable.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <strings.h>

namespace {
constexpr const char* kFirstLayout = "Layout1";
constexpr const char* kPrefix = "*Paper_Space_";

std::map<const TsDbDatabase*, std::string>& currentLayouts()
{
    static std::map<const TsDbDatabase*, std::string> current;
    return current;
}

// The layout a record holds, or empty for a record that is none.
std::string layoutOf(const std::string& record)
{
    if (strcasecmp(record.c_str(), TSDB_PAPER_SPACE) == 0)
        return kFirstLayout;
    if (record.size() > std::string(kPrefix).size() && strncasecmp(record.c_str(), kPrefix, 13) == 0)
        return record.substr(13);
    return {};
}
} // namespace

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
    if (name.empty() || name.size() > 31 ||
        !std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; })) {
        why = "a layout name is 1 to 31 letters, digits, '_' or '-'";
        return false;
    }
    if (tsrnLayoutRecord(db, name, record)) {
        why = "a layout named " + name + " exists";
        return false;
    }
    TsDbBlockTable* table = nullptr;
    if (db == nullptr || db->getBlockTable(table, TsDb::kForWrite) != Tsrn::eOk) {
        why = "the drawing's blocks cannot be opened";
        return false;
    }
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
    const auto it = currentLayouts().find(db);
    TsDbObjectId record;
    if (it != currentLayouts().end() && tsrnLayoutRecord(db, it->second, record))
        return it->second;
    return kFirstLayout;
}

bool tsrnSetCurrentLayout(TsDbDatabase* db, const std::string& name)
{
    TsDbObjectId record;
    if (!tsrnLayoutRecord(db, name, record))
        return false;
    // Kept as the layout spells it.
    for (const std::string& n : tsrnLayoutNames(db))
        if (strcasecmp(n.c_str(), name.c_str()) == 0)
            currentLayouts()[db] = n;
    return true;
}
