#pragma once
// Message boxes. There is no screen: a box is answered by the installed handler (the
// host answers it from its script) or, without one, with its default button.
#include <win/WinTypes.h>

#define MB_OK 0x0u
#define MB_OKCANCEL 0x1u
#define MB_ABORTRETRYIGNORE 0x2u
#define MB_YESNOCANCEL 0x3u
#define MB_YESNO 0x4u
#define MB_RETRYCANCEL 0x5u
#define MB_ICONHAND 0x10u
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x20u
#define MB_ICONEXCLAMATION 0x30u
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION 0x40u
#define MB_DEFBUTTON1 0x000u
#define MB_DEFBUTTON2 0x100u
#define MB_DEFBUTTON3 0x200u
#define MB_SETFOREGROUND 0x10000u
#define MB_TOPMOST 0x40000u

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

// The answer of a box: given the text, caption and type, returns an ID... value.
typedef int (*WinMessageBoxHandler)(const char* text, const char* caption, UINT type);
void winSetMessageBoxHandler(WinMessageBoxHandler handler);
// The default button of a box type (IDOK, IDYES, ...).
int winDefaultButton(UINT type);

struct POINT {
    LONG x = 0;
    LONG y = 0;
};

// A window message (there are no windows: the host hands recorded or synthetic
// messages to the hooks that modules register).
struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
};

#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_RBUTTONDOWN 0x0204
#define WM_MOUSEWHEEL 0x020A
#define WM_KEYDOWN 0x0100
#define WM_CHAR 0x0102
#define WM_PAINT 0x000F
#define WM_MOVE 0x0003
#define WM_SETCURSOR 0x0020

// Cursors: there is no pointer; cursors are tokens and SetCursor remembers the last.
struct HICON__;
typedef HICON__* HCURSOR;
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_CROSS MAKEINTRESOURCEA(32515)
#define RT_GROUP_CURSOR MAKEINTRESOURCEA(12)
// A null instance: the system cursor of that name. Else the library's RT_GROUP_CURSOR
// resource of that name, null when it has none.
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
HCURSOR SetCursor(HCURSOR cursor);

// Popup menus, answered by the installed handler (the host answers from its script) or,
// without one, dismissed (0).
struct HMENU__;
typedef HMENU__* HMENU;
#define MF_STRING 0x0000u
#define MF_GRAYED 0x0001u
#define MF_DISABLED 0x0002u
#define MF_SEPARATOR 0x0800u
#define TPM_RETURNCMD 0x0100u
HMENU CreatePopupMenu();
BOOL AppendMenuA(HMENU menu, UINT flags, std::uintptr_t id, LPCSTR text);
int GetMenuItemCount(HMENU menu);
// With TPM_RETURNCMD the chosen item's id, 0 when dismissed.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const void* rect);
BOOL DestroyMenu(HMENU menu);
// The handler gets the enabled items' texts and ids and answers the chosen id (0: none).
typedef std::uintptr_t (*WinMenuHandler)(const char* const* texts, const std::uintptr_t* ids, int count);
void winSetMenuHandler(WinMenuHandler handler);

// Window messages' packed arguments.
struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};
typedef std::intptr_t LRESULT;
#define MAKELPARAM(lo, hi) (static_cast<LPARAM>(static_cast<std::uint32_t>(static_cast<WORD>(lo)) | (static_cast<std::uint32_t>(static_cast<WORD>(hi)) << 16)))
#define MAKEWPARAM(lo, hi) (static_cast<WPARAM>(static_cast<std::uint32_t>(static_cast<WORD>(lo)) | (static_cast<std::uint32_t>(static_cast<WORD>(hi)) << 16)))
#define GET_X_LPARAM(lp) (static_cast<int>(static_cast<short>(static_cast<WORD>(static_cast<std::uint32_t>(lp) & 0xffff))))
#define GET_Y_LPARAM(lp) (static_cast<int>(static_cast<short>(static_cast<WORD>((static_cast<std::uint32_t>(lp) >> 16) & 0xffff))))
#define GET_KEYSTATE_WPARAM(wp) (static_cast<WORD>(static_cast<std::uint32_t>(wp) & 0xffff))
#define GET_WHEEL_DELTA_WPARAM(wp) (static_cast<short>(static_cast<WORD>((static_cast<std::uint32_t>(wp) >> 16) & 0xffff)))
#define MK_LBUTTON 0x0001
#define WHEEL_DELTA 120
#define HTCLIENT 1
// The cursor SetCursor was last given (null before any).
HCURSOR GetCursor();
