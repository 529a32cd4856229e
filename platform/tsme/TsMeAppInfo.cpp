/*
 * Holds the information factories that modules register and the per-document objects those
 * factories make. An object is built on the first appInfo call for its document and id, then kept
 * until the id is unregistered or the document forgotten. The same state records which documents
 * are migration locked.
 */
#include "TsMeAppInfo.h"
#include "src/TsMeXrefEdits.h"
#include "TsMeDatabaseMgr.h"
#include "TsMeDoc.h"
#include "TsMeDocInfo.h"
#include "TsMeHostBridge.h"

#include <map>
#include <memory>
#include <set>

namespace {

struct AppInfoState {
    unsigned long nextId = 1;
    std::map<unsigned long, TsMeAppInfo::Registration> registrations;
    std::map<const TsApDocument*, std::map<unsigned long, std::unique_ptr<TsMeDocInfo>>> docInfos;
    std::set<const TsApDocument*> migrationLocked;
};

AppInfoState& st()
{
    static AppInfoState s;
    return s;
}

} // namespace

const TsMeAppInfo::Registration* TsMeAppInfo::find(unsigned long id)
{
    auto it = st().registrations.find(id);
    return it == st().registrations.end() ? nullptr : &it->second;
}

unsigned long TsMeDoc::registerAppInfo(DocInfoFactory docFactory, DbInfoFactory dbFactory)
{
    TsMeHostBridge::install();
    // Ids start at 1 and are not reused after unregistering, so an old id cannot reach a newer
    // registration.
    const unsigned long id = st().nextId++;
    st().registrations[id] = {docFactory, dbFactory};
    return id;
}

void TsMeDoc::unregisterAppInfo(unsigned long id)
{
    if (!st().registrations.erase(id))
        return;
    for (auto& [doc, infos] : st().docInfos)
        infos.erase(id);
    TsMeDatabaseMgr::forgetInfo(id);
}

TsMeDocInfo* TsMeDoc::appInfo(unsigned long id) const
{
    const TsMeAppInfo::Registration* reg = TsMeAppInfo::find(id);
    if (!mDoc || !reg || !reg->doc)
        return nullptr;
    std::unique_ptr<TsMeDocInfo>& slot = st().docInfos[mDoc][id];
    if (!slot) {
        // The factory gets a pointer to a local that dies with this block, so it must not keep it.
        // If it returns null the slot stays empty and the next call tries again.
        TsMeDoc self(mDoc);
        slot.reset(reg->doc(&self, id));
    }
    return slot.get();
}

void TsMeDoc::forgetDocument(const TsApDocument* doc)
{
    st().migrationLocked.erase(doc);
    tsmeForgetXrefEdit(doc);
    auto it = st().docInfos.find(doc);
    if (it == st().docInfos.end())
        return;
    // The entry leaves the map before its objects are destroyed, so a destructor that calls back
    // here does not meet a half-destroyed entry.
    auto infos = std::move(it->second);
    st().docInfos.erase(it);
    infos.clear();
}

bool TsMeDoc::hasMigrationLock() const { return mDoc && st().migrationLocked.count(mDoc) != 0; }

void TsMeDoc::setMigrationLock(TsApDocument* doc, bool locked)
{
    if (!doc)
        return;
    if (locked)
        st().migrationLocked.insert(doc);
    else
        st().migrationLocked.erase(doc);
}

bool TsMeDoc::xrefEditInProgress() const { return mDoc && workingDatabase() != hostDatabase(); }
