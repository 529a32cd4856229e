#pragma once
// The product's menu group, as the command-input toolkit finds it among the
// host's menus. The host has no menus of its own here: a menu group is loaded
// from a text (loadMenus) and the enable calls made through the popups and
// items are recorded on it, so they can be read back (isEnabled).
class KlvxPopup;

class KlvxMenuGroup {
public:
    // Finds the loaded menu group; both handles stay unset when none is loaded.
    KlvxMenuGroup();
    ~KlvxMenuGroup();
    KlvxMenuGroup(const KlvxMenuGroup&) = delete;
    KlvxMenuGroup& operator=(const KlvxMenuGroup&) = delete;

    const void* menuHandle() const { return mMenu; }
    const void* groupHandle() const { return mGroup; }
    // The group found is the product's (its name is "KLV", in any case).
    bool IsKLVName() const;
    // A popup of the group by name (byId: the name is the popup's id name, the
    // only lookup offered); null when the group has none of that name. The
    // popup belongs to the caller.
    KlvxPopup* Popup(const char* name, bool byId) const;

    // --- the recorded menus ------------------------------------------------
    // Loads a menu group from lines "Popup: Item, Item" (items of a popup) and
    // "Popup / Item: Item, Item" (items of an item's submenu); blank lines and
    // lines starting with '#' are skipped. Every item starts enabled. False,
    // with nothing loaded, for a line of another form or an empty name.
    static bool loadMenus(const char* groupName, const char* text);
    static void unloadMenus();
    // 1 enabled, 0 disabled, -1 no such item; the path is "Popup/Item" or
    // "Popup/Item/SubItem".
    static int isEnabled(const char* path);
    // Enable and disable calls made since loading.
    static long enableCalls();

private:
    const void* mMenu = nullptr;
    const void* mGroup = nullptr;
};
