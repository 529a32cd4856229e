#pragma once
// The product's menu group, as the command-input toolkit finds it among the
// host's menus. The host has no menus of its own here: a menu group is loaded
// from a text (loadMenus) and the enable calls made through the popups and
// items are recorded on it, so they can be read back (isEnabled).
class KlvxPopup;
class KlvxToolbar;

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
    // A toolbar of the group by name; null when the group has none of that
    // name. The toolbar belongs to the caller.
    KlvxToolbar* Toolbar(const char* name) const;

    // --- the recorded menus ------------------------------------------------
    // Loads a menu group from lines "Popup: Item, Item" (items of a popup) and
    // "Popup / Item: Item, Item" (items of an item's submenu), and toolbars
    // from lines "toolbar Name"; blank lines and lines starting with '#' are
    // skipped. Every item starts enabled, every toolbar hidden. False, with
    // nothing loaded, for a line of another form or an empty name.
    static bool loadMenus(const char* groupName, const char* text);
    static void unloadMenus();
    // 1 enabled, 0 disabled, -1 no such item; the path is "Popup/Item" or
    // "Popup/Item/SubItem".
    static int isEnabled(const char* path);
    // Enable and disable calls made since loading.
    static long enableCalls();
    // 1 shown, 0 hidden, -1 no such toolbar; and how many times toolbars were
    // shown or hidden since loading.
    static int isToolbarVisible(const char* name);
    static long toolbarCalls();

private:
    const void* mMenu = nullptr;
    const void* mGroup = nullptr;
};
