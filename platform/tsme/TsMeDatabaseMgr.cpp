/*
 * Keeps one DbState per database address in a process-wide map: two flags, the information objects
 * and the drawing's scope. The setters, dbInfo and getScope go through stateOf, which makes the
 * entry and registers the watch that drops it; the flag queries go through findState, which makes
 * none. An entry has to go with its database, since the address alone identifies it.
 */
#include "TsMeDatabaseMgr.h"
#include "TsMeAppInfo.h"
#include "TsMeDatabase.h"
#include "TsMeDbInfo.h"
#include "TsMeScope.h"
#include "TsMeStateMgr.h"

#include <tsdb/TsDbCloneReactor.h>

#include <map>
#include <memory>

namespace {

struct DbState {
    bool proxy = false;
    bool legacy = false;
    std::map<unsigned long, std::unique_ptr<TsMeDbInfo>> infos;
    std::unique_ptr<TsMeScope> scope;
};

std::map<const TsDbDatabase*, DbState>& states()
{
    static std::map<const TsDbDatabase*, DbState> byDb;
    return byDb;
}

// Forgets a database's state when the database goes away, host or not.
class DbLifetimeWatch : public TsDbCloneReactor {
public:
    void databaseToBeDestroyed(TsDbDatabase* db) override { TsMeDatabaseMgr::forget(db); }
};

DbState& stateOf(const TsDbDatabase* db)
{
    // Lives for the process and leaves the database's reactor list at exit.
    static struct Watch {
        DbLifetimeWatch reactor;
        Watch() { tsdbAddCloneReactor(&reactor); }
        ~Watch() { tsdbRemoveCloneReactor(&reactor); }
    } watch;
    (void)watch;
    // Adds an entry for a database not seen before, so callers rule out null first.
    return states()[db];
}

const DbState* findState(const TsDbDatabase* db)
{
    auto it = states().find(db);
    return it == states().end() ? nullptr : &it->second;
}

} // namespace

bool TsMeDatabaseMgr::isProxyState(const TsDbDatabase* db, bool)
{
    const DbState* s = findState(db);
    return s && s->proxy;
}

void TsMeDatabaseMgr::setProxyState(const TsDbDatabase* db, bool proxy)
{
    if (db)
        stateOf(db).proxy = proxy;
}

bool TsMeDatabaseMgr::hasLegacyData(const TsDbDatabase* db)
{
    const DbState* s = findState(db);
    return s && s->legacy;
}

void TsMeDatabaseMgr::setHasLegacyData(const TsDbDatabase* db, bool legacy)
{
    if (db)
        stateOf(db).legacy = legacy;
}

TsMeDbInfo* TsMeDatabaseMgr::dbInfo(TsDbDatabase* db, unsigned long id)
{
    const TsMeAppInfo::Registration* reg = TsMeAppInfo::find(id);
    if (!db || !reg || !reg->db)
        return nullptr;
    // The reference stays valid even if the factory asks for other registrations' objects, because
    // inserting into a std::map does not move its entries. A factory that returns null leaves the
    // slot empty and is called again next time.
    std::unique_ptr<TsMeDbInfo>& slot = stateOf(db).infos[id];
    if (!slot)
        slot.reset(reg->db(db, id));
    return slot.get();
}

void TsMeDatabaseMgr::forget(const TsDbDatabase* db)
{
    // A later database at the same address starts with no state of its own.
    TsMeStateMgr::forget(db);
    auto it = states().find(db);
    if (it == states().end())
        return;
    // The infos may still look at their database while they go.
    std::map<unsigned long, std::unique_ptr<TsMeDbInfo>> infos = std::move(it->second.infos);
    std::unique_ptr<TsMeScope> scope = std::move(it->second.scope);
    // The entry leaves the map before its objects are destroyed, so their destructors do not meet
    // a half-destroyed entry.
    states().erase(it);
    // Makes the infos go before the scope; left to the end of the block, the scope, declared
    // later, would go first.
    infos.clear();
}

void TsMeDatabaseMgr::forgetInfo(unsigned long id)
{
    for (auto& [db, state] : states())
        state.infos.erase(id);
}

int TsMeDatabaseMgr::fixupTransientDbrefs(int) { return 0; }

TsMeScope* TsMeDatabase::getScope(TsDbDatabase* db)
{
    if (db == nullptr)
        return nullptr;
    std::unique_ptr<TsMeScope>& scope = stateOf(db).scope;
    if (!scope)
        scope = std::make_unique<TsMeScope>("*drawing", db);
    return scope.get();
}
