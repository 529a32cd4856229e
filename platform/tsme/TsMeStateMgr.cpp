/*
 * Two static tables keyed by database pointer hold the state and the part count, and a missing
 * entry reads as 0. Recording a count may also change the state, but setting a state leaves the
 * count alone. The pointer serves only as a key and is not dereferenced.
 */
#include "TsMeStateMgr.h"

#include <unordered_map>

namespace {
std::unordered_map<const TsDbDatabase*, int>& states()
{
    static std::unordered_map<const TsDbDatabase*, int> gStates;
    return gStates;
}
std::unordered_map<const TsDbDatabase*, int>& partCounts()
{
    static std::unordered_map<const TsDbDatabase*, int> gCounts;
    return gCounts;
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

int TsMeStateMgr::partCount(const TsDbDatabase* db)
{
    auto it = partCounts().find(db);
    return it == partCounts().end() ? 0 : it->second;
}

void TsMeStateMgr::setPartCount(const TsDbDatabase* db, int count)
{
    if (count <= 0)
        partCounts().erase(db);
    else
        partCounts()[db] = count;
    // From state 1 a count of 2 gives 3, and a later count of 1 gives 1 again; any other state
    // stays as it is.
    const int now = state(db);
    if (now == 1 && count > 1)
        setState(db, 3);
    else if (now == 3 && count <= 1)
        setState(db, 1);
}

void TsMeStateMgr::forget(const TsDbDatabase* db)
{
    // An entry left behind would be found by a later database allocated at the same address.
    states().erase(db);
    partCounts().erase(db);
}
