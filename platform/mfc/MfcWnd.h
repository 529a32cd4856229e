#pragma once
// Windows, menus and text files of the MFC stand-in. There is no screen: a CWnd wraps a
// window handle, and what would be drawn or shown is answered or ignored as the Windows
// stand-in does.
#include <mfc/MfcApp.h>
#include <mfc/MfcException.h>
#include <mfc/MfcString.h>
#include <win/WinGdi.h>
#include <win/WinUser.h>

#include <cstdio>

class CWnd;

// Message maps: each window class lists the messages it handles; a message goes to the
// first handler found from the window's own class up through its base classes, else
// to the default handling (answer 0).
struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    LRESULT (*pfn)(CWnd* wnd, WPARAM wParam, LPARAM lParam);
};
struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

#define afx_msg

#define DECLARE_MESSAGE_MAP()                                                                                         \
protected:                                                                                                             \
    static const AFX_MSGMAP* GetThisMessageMap();                                                                     \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                                        \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }                                 \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                                                   \
    {                                                                                                                  \
        typedef theClass ThisClass;                                                                                    \
        typedef baseClass TheBaseClass;                                                                                \
        static_assert(sizeof(ThisClass) > 0 && sizeof(TheBaseClass) > 0);                                             \
        static const AFX_MSGMAP_ENTRY entries[] = {

#define END_MESSAGE_MAP()                                                                                             \
        {0, nullptr}};                                                                                                 \
        static const AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, &entries[0]};                                \
        return &map;                                                                                                   \
    }

#define ON_WM_PAINT()                                                                                                 \
    {WM_PAINT, [](CWnd* w, WPARAM, LPARAM) -> LRESULT {                                                               \
         static_cast<ThisClass*>(w)->OnPaint();                                                                        \
         return 0;                                                                                                     \
     }},
#define ON_WM_MOUSEMOVE()                                                                                             \
    {WM_MOUSEMOVE, [](CWnd* w, WPARAM wp, LPARAM lp) -> LRESULT {                                                     \
         static_cast<ThisClass*>(w)->OnMouseMove(static_cast<UINT>(wp), CPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)));  \
         return 0;                                                                                                     \
     }},
#define ON_WM_LBUTTONDOWN()                                                                                           \
    {WM_LBUTTONDOWN, [](CWnd* w, WPARAM wp, LPARAM lp) -> LRESULT {                                                   \
         static_cast<ThisClass*>(w)->OnLButtonDown(static_cast<UINT>(wp), CPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp))); \
         return 0;                                                                                                     \
     }},
#define ON_WM_MOUSEWHEEL()                                                                                            \
    {WM_MOUSEWHEEL, [](CWnd* w, WPARAM wp, LPARAM lp) -> LRESULT {                                                    \
         return static_cast<ThisClass*>(w)->OnMouseWheel(GET_KEYSTATE_WPARAM(wp), GET_WHEEL_DELTA_WPARAM(wp),          \
                                                         CPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)));                  \
     }},
#define ON_WM_SETCURSOR()                                                                                             \
    {WM_SETCURSOR, [](CWnd* w, WPARAM wp, LPARAM lp) -> LRESULT {                                                     \
         return static_cast<ThisClass*>(w)->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(wp)),                 \
                                                        static_cast<UINT>(GET_X_LPARAM(lp)),                          \
                                                        static_cast<UINT>(GET_Y_LPARAM(lp)));                         \
     }},

// A window. There is no screen: a child window made with Create is a record with a client
// rectangle and a handle of its own; messages sent or posted to it run its handlers.
class CWnd {
public:
    CWnd() = default;
    explicit CWnd(HWND hwnd) : m_hWnd(hwnd) {}
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;
    HWND GetSafeHwnd() const { return m_hWnd; }
    int MessageBox(const char* text, const char* caption = nullptr, UINT type = MB_OK)
    {
        return MessageBoxA(m_hWnd, text, caption ? caption : "", type);
    }
    HDC GetDC() { return ::GetDC(m_hWnd); }
    int ReleaseDC(HDC dc) { return ::ReleaseDC(m_hWnd, dc); }

    // Makes the window with its client area the size of rect; FALSE when it already
    // exists or rect is empty or inverted.
    virtual BOOL Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                        UINT id);
    virtual BOOL DestroyWindow();
    // The client area: (0, 0) to its width and height.
    void GetClientRect(RECT* rect) const;
    // The window object of a handle made by Create (null for any other).
    static CWnd* FromHandle(HWND hwnd);

    // Marks the window for painting; UpdateWindow sends WM_PAINT when it is marked.
    void Invalidate(BOOL erase = TRUE);
    void UpdateWindow();
    bool IsInvalid() const { return m_invalid; }

    // Runs the handler now and answers its result.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Queues the message for AfxPumpMessages; FALSE for a window not made by Create.
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

protected:
    // The default handling of the message being handled.
    LRESULT Default();
    afx_msg void OnPaint();
    afx_msg void OnMouseMove(UINT, CPoint) { Default(); }
    afx_msg void OnLButtonDown(UINT, CPoint) { Default(); }
    afx_msg BOOL OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
    afx_msg BOOL OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

public:
    HWND m_hWnd = nullptr;

private:
    friend class CPaintDC;
    char m_handle = 0;      // its address is the handle of a window made by Create
    RECT m_client;
    bool m_invalid = false;
};

// Dispatches the posted messages in the order they were posted (those of windows
// destroyed since are dropped); answers how many were handled.
int AfxPumpMessages();

// The paint scope: the window counts as painted when it ends.
class CPaintDC {
public:
    explicit CPaintDC(CWnd* wnd) : m_wnd(wnd) {}
    ~CPaintDC();
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;

private:
    CWnd* m_wnd;
};

// The application's main window (the Windows stand-in's headless main window).
CWnd* AfxGetMainWnd();

class CMenu {
public:
    ~CMenu() { DestroyMenu(); }
    BOOL CreatePopupMenu()
    {
        m_hMenu = ::CreatePopupMenu();
        return m_hMenu != nullptr;
    }
    BOOL AppendMenu(UINT flags, std::uintptr_t id = 0, const char* text = nullptr)
    {
        return ::AppendMenuA(m_hMenu, flags, id, text);
    }
    UINT GetMenuItemCount() const { return static_cast<UINT>(::GetMenuItemCount(m_hMenu)); }
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const void* rect = nullptr)
    {
        return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->m_hWnd : nullptr, rect);
    }
    BOOL DestroyMenu()
    {
        const BOOL ok = m_hMenu ? ::DestroyMenu(m_hMenu) : FALSE;
        m_hMenu = nullptr;
        return ok;
    }
    HMENU m_hMenu = nullptr;
};

// A text file read and written line by line.
class CStdioFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
        shareDenyNone = 0x0040,
    };
    CStdioFile() = default;
    ~CStdioFile() { Close(); }
    CStdioFile(const CStdioFile&) = delete;
    CStdioFile& operator=(const CStdioFile&) = delete;

    // FALSE (with the cause in error when given) when the file cannot be opened.
    BOOL Open(const char* fileName, UINT flags, CFileException* error = nullptr);
    // A line without its line end; FALSE at the end of the file.
    BOOL ReadString(CString& line);
    // Writes the text as it is (the caller writes "\n" where it wants a line end).
    // Throws a CFileException (by pointer) when the write fails.
    void WriteString(const char* text);
    void Close();
    void Flush();
    unsigned long long SeekToEnd();
    void SeekToBegin();
    unsigned long long GetLength() const;
    CString GetFilePath() const { return m_path; }
    bool IsOpen() const { return m_file != nullptr; }

private:
    std::FILE* m_file = nullptr;
    CString m_path;
};
