// File locks of drawings (a document holds the file it has open; a holder may
// take a drawing's lock explicitly) and the engine's save of a drawing.
#include <tsme/TsMeDatabase.h>

#include <tsdb/TsDbDatabase.h>
#include <tsme/TsMeStatus.h>
#include <tsrn/TsApDocManager.h>

#include <string>

#include <filesystem>
#include <set>
#include <system_error>

namespace {
std::set<const TsDbDatabase*>& held()
{
    static std::set<const TsDbDatabase*> h;
    return h;
}

bool sameFile(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr || *a == '\0' || *b == '\0')
        return false;
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}
} // namespace

bool TsMeDatabase::isLockAvailable(TsDbDatabase* db)
{
    if (db == nullptr || held().count(db) != 0)
        return false;
    for (TsApDocument* doc : TsApDocManager::instance().documents())
        if (doc->database() != nullptr && doc->database() != db &&
            sameFile(doc->database()->filename(), db->filename()))
            return false;
    return true;
}

bool TsMeDatabase::lock(TsDbDatabase* db)
{
    if (!isLockAvailable(db))
        return false;
    held().insert(db);
    return true;
}

void TsMeDatabase::unlock(TsDbDatabase* db) { held().erase(db); }

int TsMeDatabase::save(TsDbDatabase* db, bool, bool, bool)
{
    const char* file = db != nullptr ? db->filename() : nullptr;
    if (file == nullptr || *file == '\0')
        return TsMe::eFail;
    const std::string path = file; // saveAs renames the drawing
    return db->saveAs(path.c_str()) == Tsrn::eOk ? TsMe::eOk : TsMe::eFail;
}
