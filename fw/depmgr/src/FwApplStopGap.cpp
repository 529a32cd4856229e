#include "FwApplStopGap.h"

#include <gkr/outcome.h>
#include <tsdb/TsDbDatabase.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>

#include <map>

namespace {
struct State {
    std::map<const TsDbDatabase*, TsDbObjectId> managers;
    std::map<const void*, outcome> kernelErrors;
    std::map<const TsDbDatabase*, std::vector<TsImAppReactor*>> reactors;
    std::map<const TsDbDatabase*, TsFwVersion> versions;
};
State& state()
{
    static State gState;
    return gState;
}
} // namespace

namespace FwApplStopGap {

TsDbDatabase* currentDatabase()
{
    TsDbDatabase* db = TsMeService::currentDoc().hostDatabase();
    return db != nullptr ? db : tsdbWorkingDatabase();
}

TsDbObjectId depMgrOf(TsDbDatabase* db)
{
    if (db == nullptr)
        db = currentDatabase();
    auto it = state().managers.find(db);
    if (it == state().managers.end() || it->second.isErased())
        return TsDbObjectId();
    return it->second;
}

void setDepMgr(TsDbDatabase* db, const TsDbObjectId& mgr) { state().managers[db] = mgr; }

outcome& lastKernelError() { return state().kernelErrors[TsMeService::currentDoc().getTsDoc()]; }

std::vector<TsImAppReactor*>& appReactors(TsDbDatabase* db) { return state().reactors[db]; }

TsFwVersion databaseVersion(const TsDbDatabase* db)
{
    auto it = state().versions.find(db);
    return it != state().versions.end() ? it->second : TsFwVersion(7, 0, 0, 0);
}

void setDatabaseVersion(const TsDbDatabase* db, const TsFwVersion& v) { state().versions[db] = v; }

void reset() { state() = State(); }

} // namespace FwApplStopGap
