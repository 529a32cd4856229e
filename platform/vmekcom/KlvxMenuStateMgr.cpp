/*
 * Keeps one process-wide list of menu-state object ids, in order of registration and without
 * duplicates, that the register, unregister and read calls share.
 */
#include "KlvxMenuStateMgr.h"

#include <algorithm>

namespace {
std::vector<TsDbObjectId>& gRegistered()
{
    // Built on first use, so a registration made during static initialisation finds it ready.
    static std::vector<TsDbObjectId> ids;
    return ids;
}
} // namespace

bool KlvxMenuStateMgr::undoFlag = false;

bool KlvxMenuStateMgr::registerStateObj(const TsDbObjectId& id)
{
    if (id.isNull())
        return false;
    auto& ids = gRegistered();
    if (std::find(ids.begin(), ids.end(), id) == ids.end())
        ids.push_back(id);
    // An id already listed also gives true.
    return true;
}

bool KlvxMenuStateMgr::unregisterStateObj(const TsDbObjectId& id)
{
    auto& ids = gRegistered();
    auto it = std::find(ids.begin(), ids.end(), id);
    if (it == ids.end())
        return false;
    ids.erase(it);
    return true;
}

const std::vector<TsDbObjectId>& KlvxMenuStateMgr::registered() { return gRegistered(); }
