/*
 * Runs windows without a system behind them: created windows register in a handle map, and
 * messages reach their handlers through message maps, either at once or through a queue that
 * AfxPumpMessages empties. Painting is a flag set by Invalidate and cleared when a CPaintDC ends.
 * The map and queue are shared by all windows and have no locking. The second half wraps a C stdio
 * stream as a line-based text file, which must be opened before it gives or takes text.
 */
#include <mfc/MfcWnd.h>

#include <cerrno>
#include <deque>
#include <map>
#include <sys/stat.h>

namespace {
std::map<HWND, CWnd*>& childWindows()
{
    static std::map<HWND, CWnd*> windows;
    return windows;
}
std::deque<MSG>& postedMessages()
{
    static std::deque<MSG> queue;
    return queue;
}
} // namespace

CWnd::~CWnd()
{
    // Only a window made by Create uses its own m_handle address as handle; an object wrapping
    // another handle leaves the map alone.
    if (m_hWnd == reinterpret_cast<HWND>(&m_handle))
        CWnd::DestroyWindow();
}

BOOL CWnd::Create(const char*, const char*, DWORD, const RECT& rect, CWnd*, UINT)
{
    if (m_hWnd != nullptr || rect.right <= rect.left || rect.bottom <= rect.top)
        return FALSE;
    m_hWnd = reinterpret_cast<HWND>(&m_handle);
    // The position is dropped and only the size kept: (10, 20, 110, 70) becomes (0, 0, 100, 50).
    m_client = RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top};
    childWindows()[m_hWnd] = this;
    return TRUE;
}

BOOL CWnd::DestroyWindow()
{
    // A wrapped handle is not in the map, so the call answers FALSE and the handle stays set.
    if (m_hWnd == nullptr || childWindows().erase(m_hWnd) == 0)
        return FALSE;
    m_hWnd = nullptr;
    m_client = RECT{};
    return TRUE;
}

void CWnd::GetClientRect(RECT* rect) const
{
    if (rect)
        *rect = m_client;
}

CWnd* CWnd::FromHandle(HWND hwnd)
{
    auto it = childWindows().find(hwnd);
    return it == childWindows().end() ? nullptr : it->second;
}

void CWnd::Invalidate(BOOL) { m_invalid = true; }

void CWnd::UpdateWindow()
{
    // The mark is cleared by the CPaintDC, not here; a paint handler that makes none leaves the
    // window marked.
    if (m_invalid)
        SendMessage(WM_PAINT);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) { return WindowProc(message, wParam, lParam); }

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Refuses windows that are not registered, since the pump could not find them again by handle.
    if (FromHandle(m_hWnd) != this)
        return FALSE;
    MSG m;
    m.hwnd = m_hWnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    postedMessages().push_back(m);
    return TRUE;
}

int AfxPumpMessages()
{
    int handled = 0;
    while (!postedMessages().empty()) {
        const MSG m = postedMessages().front();
        // Removed before dispatch because the handler may post or pump itself. Messages it posts
        // are handled in this same run.
        postedMessages().pop_front();
        if (CWnd* w = CWnd::FromHandle(m.hwnd)) {
            w->SendMessage(m.message, m.wParam, m.lParam);
            ++handled;
        }
    }
    return handled;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Walks from the most derived map to the base, so a derived entry hides a base one for the
    // same message. The null pfn ends each table, and a null pfnGetBaseMap ends the chain.
    for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn != nullptr; ++e)
            if (e->nMessage == message)
                return e->pfn(this, wParam, lParam);
    // Reached when no map lists WM_PAINT; the base OnPaint then clears the mark.
    if (message == WM_PAINT)
        OnPaint();
    return Default();
}

// The default handling answers 0: there is no system window behind the record.
LRESULT CWnd::Default() { return 0; }

// The empty paint scope is enough: its destructor marks the window as painted.
void CWnd::OnPaint() { CPaintDC dc(this); }

CPaintDC::~CPaintDC()
{
    if (m_wnd)
        m_wnd->m_invalid = false;
}

const AFX_MSGMAP* CWnd::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

CWnd* AfxGetMainWnd()
{
    // One shared wrapper around the main window's handle. It is not in the map, so FromHandle does
    // not find it and PostMessage on it answers FALSE.
    static CWnd main(winMainWindow());
    return &main;
}

BOOL CStdioFile::Open(const char* fileName, UINT flags, CFileException* error)
{
    // Any file already open is closed first, even if the new open then fails.
    Close();
    if (fileName == nullptr || *fileName == '\0') {
        if (error)
            error->m_cause = CFileException::badPath;
        return FALSE;
    }
    const bool write = flags & (modeWrite | modeReadWrite);
    const bool create = flags & modeCreate;
    const bool keep = flags & modeNoTruncate;
    const char* mode;
    if (!write)
        mode = "rb";
    else if (create && !keep)
        mode = (flags & modeReadWrite) ? "w+b" : "wb";
    else
        mode = "r+b";
    m_file = std::fopen(fileName, mode);
    if (m_file == nullptr && write && create && keep)
        m_file = std::fopen(fileName, "w+b");   // no-truncate on a missing file creates it
    if (m_file == nullptr) {
        if (error) {
            error->m_cause = errno == ENOENT ? CFileException::fileNotFound
                             : errno == EACCES ? CFileException::accessDenied
                                               : CFileException::genericException;
            error->m_lOsError = errno;
            error->m_strFileName = fileName;
        }
        return FALSE;
    }
    // With modeNoTruncate writing starts after the existing content.
    if (write && keep)
        std::fseek(m_file, 0, SEEK_END);
    m_path = fileName;
    return TRUE;
}

BOOL CStdioFile::ReadString(CString& line)
{
    line.Empty();
    if (m_file == nullptr)
        return FALSE;
    int c;
    bool any = false;
    std::string s;
    // The int keeps EOF apart from a 0xFF byte. For "ab\r\n\nc" the calls give "ab", "" and "c",
    // then FALSE; any tells the empty line from the end.
    while ((c = std::fgetc(m_file)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        s += static_cast<char>(c);
    }
    if (!s.empty() && s.back() == '\r')
        s.pop_back();
    line = s.c_str();
    return any ? TRUE : FALSE;
}

void CStdioFile::WriteString(const char* text)
{
    if (m_file == nullptr)
        AfxThrowFileException(CFileException::genericException, -1, m_path);
    if (text && std::fputs(text, m_file) == EOF)
        AfxThrowFileException(CFileException::diskFull, errno, m_path);
}

void CStdioFile::Close()
{
    if (m_file)
        std::fclose(m_file);
    // Reset so that a second Close, such as the destructor's, does nothing.
    m_file = nullptr;
}

void CStdioFile::Flush()
{
    if (m_file)
        std::fflush(m_file);
}

unsigned long long CStdioFile::SeekToEnd()
{
    if (m_file == nullptr)
        return 0;
    std::fseek(m_file, 0, SEEK_END);
    return static_cast<unsigned long long>(std::ftell(m_file));
}

void CStdioFile::SeekToBegin()
{
    if (m_file)
        std::fseek(m_file, 0, SEEK_SET);
}

unsigned long long CStdioFile::GetLength() const
{
    struct stat st;
    // Asks the system for the size, so the read or write position does not move; text still in the
    // stream's buffer is not counted until flushed.
    if (m_file == nullptr || ::fstat(fileno(m_file), &st) != 0)
        return 0;
    return static_cast<unsigned long long>(st.st_size);
}
