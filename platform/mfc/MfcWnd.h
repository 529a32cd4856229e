#pragma once
// Windows, menus and text files of the MFC stand-in. There is no screen: a CWnd wraps a
// window handle, and what would be drawn or shown is answered or ignored as the Windows
// stand-in does.
#include <mfc/MfcException.h>
#include <mfc/MfcString.h>
#include <win/WinGdi.h>
#include <win/WinUser.h>

#include <cstdio>

class CWnd {
public:
    CWnd() = default;
    explicit CWnd(HWND hwnd) : m_hWnd(hwnd) {}
    virtual ~CWnd() = default;
    HWND GetSafeHwnd() const { return m_hWnd; }
    int MessageBox(const char* text, const char* caption = nullptr, UINT type = MB_OK)
    {
        return MessageBoxA(m_hWnd, text, caption ? caption : "", type);
    }
    HDC GetDC() { return ::GetDC(m_hWnd); }
    int ReleaseDC(HDC dc) { return ::ReleaseDC(m_hWnd, dc); }
    void Invalidate(BOOL = TRUE) {}
    void UpdateWindow() {}
    HWND m_hWnd = nullptr;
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
