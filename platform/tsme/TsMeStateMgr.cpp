#include "TsMeStateMgr.h"

#include <unordered_map>

namespace {
std::unordered_map<const TsDbDatabase*, int>& states()
{
    static std::unordered_map<const TsDbDatabase*, int> gStates;
    return gStates;
}
} // namespace

int TsMeStateMgr::state(const TsDbDatabase* db)
{
    auto it = states().find(db);
    return it == states().end() ? 0 : it->second;
}

void TsMeStateMgr::setState(const TsDbDatabase* db, int state)
{
    if (state == 0)
        states().erase(db);
    else
        states()[db] = state;
}

void TsMeStateMgr::forget(const TsDbDatabase* db) { states().erase(db); }
