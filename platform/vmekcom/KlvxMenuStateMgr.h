#pragma once
// Menu-state manager of the common services: the menu-state objects that
// modules registered, and the flag that tells the manager a restore of one
// came through undo (the manager re-applies the menus after the command).
#include <tsdb/TsDbObjectId.h>

#include <vector>

class KlvxMenuStateMgr {
public:
    // Registers a menu-state object once; a null id is refused (false).
    static bool registerStateObj(const TsDbObjectId& id);
    // Forgets a registration; false when the id was not registered.
    static bool unregisterStateObj(const TsDbObjectId& id);
    static const std::vector<TsDbObjectId>& registered();

    static bool undoFlag;
};
