/*
 * Keeps note templates in memory, apart for each drawing. Callers go from getTsmStdMgr to
 * getStandard to getCurrentSymbolStd, and each of these steps can answer null. The KlvxNoteStd
 * reached this way belongs to the drawing's standard and lives no longer than it.
 */
#include "KlvxNoteStd.h"

#include <cstring>

namespace {
bool gAvailable = true;
}

bool KlvxNoteStd::addTemplate(const std::vector<int>& keys, const std::string& name, const std::string& text,
                              bool replace)
{
    if (name.empty() || text.empty())
        return false;
    // Keys and name count together and the order of the keys matters: {1, 2} and {2, 1} with one
    // name are two templates.
    const auto key = std::make_pair(keys, name);
    const auto it = mTemplates.find(key);
    if (it != mTemplates.end() && !replace)
        return false;
    mTemplates[key] = text;
    return true;
}

bool KlvxNoteStd::getTemplate(const std::vector<int>& keys, const std::string& name, std::string& text) const
{
    const auto it = mTemplates.find(std::make_pair(keys, name));
    if (it == mTemplates.end())
        return false;
    text = it->second;
    return true;
}

std::vector<std::pair<std::vector<int>, std::string>> KlvxNoteStd::templateKeys() const
{
    std::vector<std::pair<std::vector<int>, std::string>> out;
    for (const auto& [key, text] : mTemplates)
        out.push_back(key);
    return out;
}

KlvxNoteStd* TsmStandard::getCurrentSymbolStd(const char* kind)
{
    return kind != nullptr && std::strcmp(kind, "KlvxNoteStd") == 0 ? &mNotes : nullptr;
}

TsmStandard* TsmStdMgr::getStandard(const TsDbDatabase* db)
{
    // Looking up an unknown drawing adds a false entry, which means available.
    if (db == nullptr || mUnavailable[db])
        return nullptr;
    std::unique_ptr<TsmStandard>& s = mStandards[db];
    if (s == nullptr)
        s = std::make_unique<TsmStandard>();
    return s.get();
}

// Dropping the switch too lets a later database at the same address start afresh.
void TsmStdMgr::forget(const TsDbDatabase* db)
{
    mStandards.erase(db);
    mUnavailable.erase(db);
}

void TsmStdMgr::setAvailable(const TsDbDatabase* db, bool available) { mUnavailable[db] = !available; }

TsmStdMgr* getTsmStdMgr()
{
    static TsmStdMgr mgr;
    return gAvailable ? &mgr : nullptr;
}

void tsmSetStdMgrAvailable(bool available) { gAvailable = available; }
