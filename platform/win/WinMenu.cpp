/*
 * Keeps popup menus as lists of items in memory and lets an installed handler stand in for the
 * user's choice. A menu is created, filled, tracked and destroyed through its pointer, which
 * counts as valid only while it is in a shared set. The current cursor is merely remembered, not
 * shown.
 */
#include <win/WinRes.h>
#include <win/WinUser.h>

#include <set>
#include <string>
#include <vector>

struct HMENU__ {
    struct Item {
        UINT flags;
        std::uintptr_t id;
        std::string text;
    };
    std::vector<Item> items;
};

namespace {
std::set<HMENU__*>& menus()
{
    static std::set<HMENU__*> m;
    return m;
}
WinMenuHandler gMenuHandler = nullptr;
HCURSOR gCursor = nullptr;

bool valid(HMENU m) { return m != nullptr && menus().count(m) != 0; }
} // namespace

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name)
{
    // The system's cursors: each name is its own token.
    if (instance == nullptr)
        return reinterpret_cast<HCURSOR>(const_cast<char*>(name ? name : ""));
    // A library's cursor is its resource (null, with the loader's error, when it has none).
    return reinterpret_cast<HCURSOR>(FindResourceA(instance, name, RT_GROUP_CURSOR));
}

HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR previous = gCursor;
    gCursor = cursor;
    return previous;
}

HCURSOR GetCursor() { return gCursor; }

HMENU CreatePopupMenu()
{
    auto* m = new HMENU__;
    menus().insert(m);
    return m;
}

BOOL AppendMenuA(HMENU menu, UINT flags, std::uintptr_t id, LPCSTR text)
{
    if (!valid(menu)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A separator's text is dropped, and null text is stored as an empty string.
    menu->items.push_back({flags, id, text && !(flags & MF_SEPARATOR) ? text : ""});
    return TRUE;
}

int GetMenuItemCount(HMENU menu) { return valid(menu) ? static_cast<int>(menu->items.size()) : -1; }

BOOL TrackPopupMenu(HMENU menu, UINT flags, int, int, int, HWND, const void*)
{
    if (!valid(menu)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::uintptr_t chosen = 0;
    if (gMenuHandler) {
        // The handler gets pointers into the menu's own strings, so they are good only while the
        // items stay unchanged.
        std::vector<const char*> texts;
        std::vector<std::uintptr_t> ids;
        for (const auto& it : menu->items) {
            if (it.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED))
                continue;
            texts.push_back(it.text.c_str());
            ids.push_back(it.id);
        }
        chosen = gMenuHandler(texts.data(), ids.data(), static_cast<int>(ids.size()));
        bool known = false;
        // Only an offered id counts: with 10 and 11 on offer, an answer of 12 becomes 0, meaning
        // no choice.
        for (std::uintptr_t id : ids)
            known = known || id == chosen;
        if (!known)
            chosen = 0;
    }
    // With TPM_RETURNCMD the result is the chosen id; otherwise it is TRUE whatever was chosen.
    return (flags & TPM_RETURNCMD) ? static_cast<BOOL>(chosen) : TRUE;
}

BOOL DestroyMenu(HMENU menu)
{
    if (!valid(menu))
        return FALSE;
    menus().erase(menu);
    delete menu;
    return TRUE;
}

void winSetMenuHandler(WinMenuHandler handler) { gMenuHandler = handler; }
