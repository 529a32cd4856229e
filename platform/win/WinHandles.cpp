/*
 * Implements Windows file, process, command-line and window calls on top of POSIX. File and
 * process handles are addresses of heap records listed in one shared set; calls taking such a
 * handle check the set before touching the record, and CloseHandle removes it. A process is forked
 * with a pipe that reports a failed start, and its exit status is later collected by polling and
 * kept in its record. Windows exist only as entries in a mutex-guarded list whose order is the
 * z-order, so nothing is drawn and no messages are delivered.
 */
#include <win/WinFile.h>
#include <win/WinProcess.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// What a file or process HANDLE points to.
struct HandleObj {
    // The kind decides which fields count: fd for a file; pid, exited and exitCode for a process.
    enum Kind { kFile, kProcess } kind;
    int fd = -1;
    pid_t pid = -1;
    bool exited = false;
    int exitCode = 0;
};

// Membership in this set is what makes a handle valid. It is built on first use, so it does not
// depend on the order in which static objects are initialised.
std::set<HandleObj*>& handles()
{
    static std::set<HandleObj*> h;
    return h;
}

// Turns a handle into its record if it is live and of the wanted kind; otherwise sets
// ERROR_INVALID_HANDLE and returns null, so callers need not set that error themselves.
HandleObj* lookup(HANDLE h, HandleObj::Kind kind)
{
    auto* o = static_cast<HandleObj*>(h);
    // The order matters: the set is searched by address alone, and o->kind is read only once the
    // record is known to exist. A closed handle therefore fails without its freed memory being
    // read.
    if (h == nullptr || h == INVALID_HANDLE_VALUE || handles().count(o) == 0 || o->kind != kind) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return o;
}

// Folds several errno values into one Windows code; EISDIR, for instance, arises when a directory
// is opened for writing. Values not listed become ERROR_INVALID_PARAMETER.
DWORD errnoToError(int e)
{
    switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    default: return ERROR_INVALID_PARAMETER;
    }
}

// Collects the exit of a process; false while it runs.
bool reap(HandleObj* p, bool block)
{
    // The status can be collected from the kernel only once, and the pid may be reused afterwards,
    // so the stored result must answer later calls.
    if (p->exited)
        return true;
    int st = 0;
    const pid_t r = ::waitpid(p->pid, &st, block ? 0 : WNOHANG);
    if (r == p->pid) {
        p->exited = true;
        // A normal exit keeps its own code; death by a signal gives 128 plus the signal number, so
        // SIGKILL (9) is reported as 137.
        p->exitCode = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + (WIFSIGNALED(st) ? WTERMSIG(st) : 0);
        return true;
    }
    if (r < 0) {   // not our child any more: count it as gone
        p->exited = true;
        p->exitCode = -1;
        return true;
    }
    // With WNOHANG, waitpid answers 0 while the child is still running.
    return false;
}

// These live for the whole program because GetCommandLineA and GetCommandLineW hand out pointers
// into them.
std::wstring gCommandLineW;
std::string gCommandLineA;

// Rebuilds one command line from the NUL-separated arguments the kernel lists. Arguments are
// joined by single spaces, so the two arguments app and my file become: app "my file".
void loadCommandLine()
{
    // Once filled, the strings are not rebuilt, which keeps pointers returned earlier valid.
    if (!gCommandLineA.empty())
        return;
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string line;
    size_t start = 0;
    while (start < all.size()) {
        const size_t z = all.find('\0', start);
        std::string arg = all.substr(start, z == std::string::npos ? std::string::npos : z - start);
        if (!line.empty())
            line += ' ';
        // An empty argument needs quotes too, or it would vanish when the line is split again.
        if (arg.empty() || arg.find_first_of(" \t\"") != std::string::npos) {
            std::string q = "\"";
            for (char c : arg)
                q += c == '"' ? std::string("\\\"") : std::string(1, c);
            line += q + "\"";
        } else {
            line += arg;
        }
        if (z == std::string::npos)
            break;
        // The last argument also ends in NUL, so start then equals the size and the loop stops
        // without adding an empty argument.
        start = z + 1;
    }
    gCommandLineA = line;
    gCommandLineW = winWiden(line.c_str());
}

} // namespace

// Maps the access and disposition to open() flags and registers the descriptor under a new handle.
// Share mode, security, attributes and template are ignored. Failure gives INVALID_HANDLE_VALUE,
// not null, with the last error set.
HANDLE CreateFileA(LPCSTR fileName, DWORD access, DWORD, void*, DWORD disposition, DWORD, HANDLE)
{
    if (fileName == nullptr || *fileName == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    int flags = 0;
    const bool r = access & GENERIC_READ, w = access & GENERIC_WRITE;
    // With neither generic right requested, the file is opened for reading.
    flags |= r && w ? O_RDWR : (w ? O_WRONLY : O_RDONLY);
    switch (disposition) {
    // O_EXCL makes open() fail with EEXIST when the file is already there, which the caller sees
    // as ERROR_FILE_EXISTS.
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING: flags |= O_TRUNC; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
    }
    // O_CLOEXEC keeps the descriptor out of programs started by CreateProcessA. The mode 0644
    // matters only when the file is created, and the umask still applies to it.
    const int fd = ::open(winFilePath(fileName).c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0) {
        SetLastError(errnoToError(errno));
        return INVALID_HANDLE_VALUE;
    }
    auto* o = new HandleObj{HandleObj::kFile};
    o->fd = fd;
    handles().insert(o);
    SetLastError(ERROR_SUCCESS);
    return o;
}

HANDLE CreateFileW(LPCWSTR fileName, DWORD access, DWORD share, void* sec, DWORD disposition, DWORD flags,
                   HANDLE tmpl)
{
    // The narrowed name is a temporary that lives until CreateFileA returns.
    return CreateFileA(winNarrow(fileName).c_str(), access, share, sec, disposition, flags, tmpl);
}

// Makes a single read() call, so fewer bytes than asked may arrive. End of file is a success with
// a count of 0, which is how a caller must detect it.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, void*)
{
    HandleObj* o = lookup(file, HandleObj::kFile);
    if (o == nullptr || (buffer == nullptr && toRead > 0))
        return FALSE;
    const ssize_t n = ::read(o->fd, buffer, toRead);
    if (n < 0) {
        SetLastError(errnoToError(errno));
        return FALSE;
    }
    if (read)
        *read = static_cast<DWORD>(n);
    return TRUE;
}

// Repeats write() until everything is out, since one call may take only part: of 10 bytes with 4
// accepted, the next round sends 6 from offset 4. On failure the count still tells how much was
// written.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, void*)
{
    HandleObj* o = lookup(file, HandleObj::kFile);
    if (o == nullptr || (buffer == nullptr && toWrite > 0))
        return FALSE;
    DWORD done = 0;
    while (done < toWrite) {
        const ssize_t n = ::write(o->fd, static_cast<const char*>(buffer) + done, toWrite - done);
        if (n < 0) {
            // A signal arriving before anything was written is no failure, so the same piece is
            // tried again.
            if (errno == EINTR)
                continue;
            SetLastError(ERROR_CANTWRITE);
            if (written)
                *written = done;
            return FALSE;
        }
        done += static_cast<DWORD>(n);
    }
    if (written)
        *written = done;
    return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method)
{
    HandleObj* o = lookup(file, HandleObj::kFile);
    if (o == nullptr)
        return INVALID_SET_FILE_POINTER;
    // The low half goes through an unsigned type so that its top bit does not spread over the high
    // half: high 1 and low 0 give 4294967296. Without a high half, distance stays signed and can
    // move backwards.
    std::int64_t off = distanceHigh ? (static_cast<std::int64_t>(*distanceHigh) << 32) |
                                          static_cast<std::uint32_t>(distance)
                                    : distance;
    const int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : SEEK_END;
    const off_t r = ::lseek(o->fd, off, whence);
    if (r < 0) {
        SetLastError(errno == EINVAL ? ERROR_NEGATIVE_SEEK : ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (distanceHigh)
        *distanceHigh = static_cast<LONG>(static_cast<std::int64_t>(r) >> 32);
    // A valid position may have 0xFFFFFFFF as its low half, the same value as
    // INVALID_SET_FILE_POINTER. The cleared error lets the caller tell the two apart.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(r & 0xFFFFFFFF);
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh)
{
    HandleObj* o = lookup(file, HandleObj::kFile);
    struct stat st;
    if (o == nullptr || ::fstat(o->fd, &st) != 0)
        return INVALID_FILE_SIZE;
    // The size is split into 32-bit halves: 5368709120 bytes gives a high half of 1 and a low half
    // of 1073741824. A caller passing no sizeHigh sees only the low half.
    if (sizeHigh)
        *sizeHigh = static_cast<DWORD>(static_cast<std::uint64_t>(st.st_size) >> 32);
    return static_cast<DWORD>(st.st_size & 0xFFFFFFFF);
}

BOOL CloseHandle(HANDLE handle)
{
    auto* o = static_cast<HandleObj*>(handle);
    // The check is made here rather than by lookup, which accepts just one kind, while this call
    // closes both.
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || handles().count(o) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (o->kind == HandleObj::kFile)
        ::close(o->fd);
    else
        reap(o, false);   // a running process goes on; it is no longer waited for
    // The handle leaves the set before its record is freed, so later uses of it are refused.
    handles().erase(o);
    delete o;
    return TRUE;
}

LPWSTR GetCommandLineW()
{
    loadCommandLine();
    return gCommandLineW.data();
}

LPSTR GetCommandLineA()
{
    loadCommandLine();
    return gCommandLineA.data();
}

// Splits by the Windows quoting rules: blanks separate arguments outside quotes, and backslashes
// are special only directly before a quote. The result is one malloc block that the caller
// releases with a single GlobalFree or LocalFree.
LPWSTR* CommandLineToArgvW(LPCWSTR cmdLine, int* numArgs)
{
    if (cmdLine == nullptr || numArgs == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<std::wstring> args;
    const wchar_t* p = cmdLine;
    while (*p) {
        while (*p == L' ' || *p == L'\t')
            ++p;
        // Blanks at the end of the line must not produce an extra empty argument.
        if (!*p)
            break;
        std::wstring arg;
        bool quoted = false;
        while (*p && (quoted || (*p != L' ' && *p != L'\t'))) {
            if (*p == L'\\') {
                size_t n = 0;
                while (*p == L'\\') {
                    ++n;
                    ++p;
                }
                if (*p == L'"') {
                    // Each pair of backslashes before a quote yields one, and an odd one left over
                    // makes the quote literal: three and a quote give \". After an even number the
                    // quote stays unread, and the next round treats it as a delimiter.
                    arg.append(n / 2, L'\\');
                    if (n % 2) {
                        arg += L'"';
                        ++p;
                    }
                } else {
                    arg.append(n, L'\\');
                }
                continue;
            }
            if (*p == L'"') {
                if (quoted && p[1] == L'"') {   // "" inside quotes is one quote
                    arg += L'"';
                    p += 2;
                    continue;
                }
                // The quote itself is not stored, so "" standing alone becomes an empty argument,
                // and quotes in the middle of a word join its parts.
                quoted = !quoted;
                ++p;
                continue;
            }
            arg += *p++;
        }
        args.push_back(arg);
    }
    // One block: the pointer array, then the strings.
    size_t bytes = (args.size() + 1) * sizeof(LPWSTR);
    for (const auto& a : args)
        bytes += (a.size() + 1) * sizeof(wchar_t);
    // On 64-bit Linux the arguments ab and c need 3 pointers of 8 bytes plus 5 characters of 4
    // bytes, 44 bytes in all. The pointers come first, so the text after them is suitably aligned.
    char* block = static_cast<char*>(std::malloc(bytes));
    if (block == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto** argv = reinterpret_cast<LPWSTR*>(block);
    auto* text = reinterpret_cast<wchar_t*>(block + (args.size() + 1) * sizeof(LPWSTR));
    for (size_t i = 0; i < args.size(); ++i) {
        argv[i] = text;
        std::wmemcpy(text, args[i].c_str(), args[i].size() + 1);
        text += args[i].size() + 1;
    }
    argv[args.size()] = nullptr;
    *numArgs = static_cast<int>(args.size());
    return argv;
}

// Gives the same split as narrow strings. They are copied out before the block is freed; a null
// line gives an empty list.
std::vector<std::string> winSplitCommandLine(const char* cmdLine)
{
    std::vector<std::string> out;
    if (cmdLine == nullptr)
        return out;
    int n = 0;
    LPWSTR* argv = CommandLineToArgvW(winWiden(cmdLine).c_str(), &n);
    if (argv == nullptr)
        return out;
    for (int k = 0; k < n; ++k)
        out.push_back(winNarrow(argv[k]));
    GlobalFree(argv);
    return out;
}

// Releases malloc memory, such as the block from CommandLineToArgvW; null is accepted. The null
// result is the Windows sign of success.
HGLOBAL GlobalFree(HGLOBAL mem)
{
    std::free(mem);
    return nullptr;
}

HGLOBAL LocalFree(HGLOBAL mem) { return GlobalFree(mem); }

void GetStartupInfoA(STARTUPINFOA* info)
{
    if (info)
        *info = STARTUPINFOA();
}

BOOL CreateProcessA(LPCSTR appName, LPSTR cmdLine, void*, void*, BOOL, DWORD, LPVOID, LPCSTR currentDirectory,
                    STARTUPINFOA*, PROCESS_INFORMATION* pi)
{
    // The command line is split into arguments by the Windows rules and the program is
    // started directly, never through a shell: no text in it can start another program.
    std::vector<std::string> args = winSplitCommandLine(cmdLine && *cmdLine ? cmdLine : appName);
    // A missing or blank command line and name leave no arguments, hence nothing to start.
    if (args.empty() || pi == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Both paths are built before the fork, leaving the child little to do. In a threaded program
    // the child must avoid work such as allocation, because another thread may have held the lock
    // at the fork.
    const std::string program = winFilePath(appName && *appName ? appName : args[0].c_str());
    const std::string directory = currentDirectory ? winFilePath(currentDirectory) : std::string();
    // The pointers refer to the strings in args, which must stay unchanged until exec. The closing
    // null is required by exec.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    // This pipe tells the parent whether exec worked. A successful exec closes the child's write
    // end through O_CLOEXEC, so the parent reads 0 bytes; a failed one sends its errno.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (pid == 0) {
        // The folder changes before exec, so a relative program path is resolved from the new
        // folder.
        if (currentDirectory && ::chdir(directory.c_str()) != 0) {
            const int e = errno;
            (void)!::write(fds[1], &e, sizeof e);
            ::_exit(127);
        }
        // A name without a folder is searched on the PATH, as Windows searches its path.
        if (program.find('/') == std::string::npos)
            ::execvp(program.c_str(), argv.data());
        else
            ::execv(program.c_str(), argv.data());
        // errno is saved first because write() may overwrite it.
        const int e = errno;
        (void)!::write(fds[1], &e, sizeof e);
        ::_exit(127);
    }
    ::close(fds[1]);
    int childErr = 0;
    // Blocks until the child has either started the program or failed. The parent's own write end
    // has to be closed by now, or the end of the pipe would never be seen.
    const ssize_t n = ::read(fds[0], &childErr, sizeof childErr);
    ::close(fds[0]);
    if (n == sizeof childErr) {
        // The failed child is collected here, since no handle will exist through which to do it
        // later.
        int st;
        ::waitpid(pid, &st, 0);
        SetLastError(errnoToError(childErr));
        return FALSE;
    }
    auto* o = new HandleObj{HandleObj::kProcess};
    o->pid = pid;
    handles().insert(o);
    pi->hProcess = o;
    pi->hThread = nullptr;
    pi->dwProcessId = static_cast<DWORD>(pid);
    pi->dwThreadId = 0;
    return TRUE;
}

// Starts the program and drops its handle at once, so the program runs on unattended. Windows
// callers treat results above 31 as success, hence 33; every failure is reported as 2.
UINT WinExec(LPCSTR cmdLine, UINT)
{
    PROCESS_INFORMATION pi;
    STARTUPINFOA si;
    if (cmdLine == nullptr || !CreateProcessA(nullptr, const_cast<LPSTR>(cmdLine), nullptr, nullptr, FALSE, 0,
                                              nullptr, nullptr, &si, &pi))
        return 2;
    CloseHandle(pi.hProcess);
    return 33;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD ms)
{
    return MsgWaitForMultipleObjects(1, &handle, TRUE, ms, 0);
}

// Polls the processes about every 5 ms. Waiting for any returns WAIT_OBJECT_0 plus the lowest
// ended index, so if entries 1 and 2 of three have ended the answer is WAIT_OBJECT_0 + 1. Waiting
// for all returns plain WAIT_OBJECT_0.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* hs, BOOL waitAll, DWORD ms, DWORD)
{
    if (count == 0 || hs == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<HandleObj*> procs;
    // All handles are checked before waiting begins; a single bad or non-process handle fails the
    // whole call.
    for (DWORD i = 0; i < count; ++i) {
        HandleObj* o = lookup(hs[i], HandleObj::kProcess);
        if (o == nullptr)
            return WAIT_FAILED;
        procs.push_back(o);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms == INFINITE ? 0 : ms);
    for (;;) {
        bool all = true;
        for (DWORD i = 0; i < count; ++i) {
            if (reap(procs[i], false)) {
                if (!waitAll)
                    return WAIT_OBJECT_0 + i;
            } else {
                all = false;
            }
        }
        if (all)
            return WAIT_OBJECT_0;
        // The time is checked after a full pass, so a timeout of 0 still looks at the processes
        // once.
        if (ms != INFINITE && std::chrono::steady_clock::now() >= deadline)
            return WAIT_TIMEOUT;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Never blocks: a running process yields STILL_ACTIVE, and the call still succeeds.
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode)
{
    HandleObj* o = lookup(process, HandleObj::kProcess);
    if (o == nullptr || exitCode == nullptr)
        return FALSE;
    *exitCode = reap(o, false) ? static_cast<DWORD>(o->exitCode) : STILL_ACTIVE;
    return TRUE;
}

// There is no message queue, so a loop that drains messages ends immediately.
BOOL PeekMessageA(MSG*, HWND, UINT, UINT, UINT) { return FALSE; }
LPARAM DispatchMessageA(const MSG*) { return 0; }
BOOL TranslateMessage(const MSG*) { return FALSE; }
namespace {
struct TopWindow {
    std::string className;
    std::string title;
    bool visible = false;
};
// Handles are record addresses. The unique_ptr keeps each record in place while insertions and
// rotations move the vector's elements.
struct WindowList {
    std::mutex lock;
    std::vector<std::unique_ptr<TopWindow>> windows; // front: top of the z-order
};
WindowList& windowList()
{
    static WindowList w;
    return w;
}
HWND handleOf(TopWindow* w) { return reinterpret_cast<HWND>(w); }
// The record of a live window, or null (the list's lock is held).
TopWindow* liveWindow(HWND hwnd)
{
    // Only addresses are compared, so a handle of a destroyed window is not dereferenced.
    for (auto& w : windowList().windows)
        if (handleOf(w.get()) == hwnd)
            return w.get();
    return nullptr;
}
} // namespace

// The new window starts hidden and on top of the others. Null names are stored as empty strings.
HWND CreateTopLevelWindowA(LPCSTR className, LPCSTR windowName)
{
    WindowList& list = windowList();
    std::lock_guard<std::mutex> guard(list.lock);
    auto w = std::make_unique<TopWindow>();
    w->className = className != nullptr ? className : "";
    w->title = windowName != nullptr ? windowName : "";
    list.windows.insert(list.windows.begin(), std::move(w));
    return handleOf(list.windows.front().get());
}

BOOL DestroyWindow(HWND hwnd)
{
    WindowList& list = windowList();
    std::lock_guard<std::mutex> guard(list.lock);
    for (auto it = list.windows.begin(); it != list.windows.end(); ++it)
        if (handleOf(it->get()) == hwnd) {
            list.windows.erase(it);
            return TRUE;
        }
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

// Takes the list's lock, which is not recursive, so code already holding it must call liveWindow
// instead.
BOOL IsWindow(HWND hwnd)
{
    std::lock_guard<std::mutex> guard(windowList().lock);
    return liveWindow(hwnd) != nullptr ? TRUE : FALSE;
}

// A null argument matches anything, and the search runs from the top, so the uppermost of several
// matches wins.
HWND FindWindowA(LPCSTR className, LPCSTR windowName)
{
    std::lock_guard<std::mutex> guard(windowList().lock);
    for (auto& w : windowList().windows)
        if ((className == nullptr || w->className == className) && (windowName == nullptr || w->title == windowName))
            return handleOf(w.get());
    return nullptr;
}

LPARAM SendMessageA(HWND hwnd, UINT, WPARAM, LPARAM)
{
    if (!IsWindow(hwnd))
        SetLastError(ERROR_INVALID_HANDLE);
    return 0;
}

// Returns the earlier visibility, not success: FALSE may mean that the window was hidden or that
// the handle is unknown.
BOOL ShowWindow(HWND hwnd, int show)
{
    std::lock_guard<std::mutex> guard(windowList().lock);
    TopWindow* w = liveWindow(hwnd);
    if (w == nullptr)
        return FALSE;
    const BOOL was = w->visible ? TRUE : FALSE;
    w->visible = show != 0;
    return was;
}

BOOL UpdateWindow(HWND hwnd) { return IsWindow(hwnd); }

BOOL BringWindowToTop(HWND hwnd)
{
    WindowList& list = windowList();
    std::lock_guard<std::mutex> guard(list.lock);
    for (auto it = list.windows.begin(); it != list.windows.end(); ++it)
        if (handleOf(it->get()) == hwnd) {
            // Moves one entry to the front and keeps the order of the rest: A, B, C with C raised
            // becomes C, A, B.
            std::rotate(list.windows.begin(), it, it + 1);
            return TRUE;
        }
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

BOOL IsWindowVisible(HWND hwnd)
{
    std::lock_guard<std::mutex> guard(windowList().lock);
    const TopWindow* w = liveWindow(hwnd);
    return w != nullptr && w->visible ? TRUE : FALSE;
}

// Windows here have no children, so any parent other than null has no top window.
HWND GetTopWindow(HWND parent)
{
    if (parent != nullptr)
        return nullptr;
    std::lock_guard<std::mutex> guard(windowList().lock);
    return windowList().windows.empty() ? nullptr : handleOf(windowList().windows.front().get());
}

// The cast is needed because the ctype functions are undefined for negative values, which a signed
// char above 127 would become.
BOOL IsCharAlphaA(CHAR c) { return std::isalpha(static_cast<unsigned char>(c)) ? TRUE : FALSE; }
BOOL IsCharAlphaNumericA(CHAR c) { return std::isalnum(static_cast<unsigned char>(c)) ? TRUE : FALSE; }
BOOL IsCharUpperA(CHAR c) { return std::isupper(static_cast<unsigned char>(c)) ? TRUE : FALSE; }
BOOL IsDBCSLeadByte(BYTE) { return FALSE; }

int _mbscmp(const unsigned char* a, const unsigned char* b)
{
    return std::strcmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b));
}

int _mbsicmp(const unsigned char* a, const unsigned char* b)
{
    for (;; ++a, ++b) {
        const int ca = std::tolower(*a), cb = std::tolower(*b);
        // Stops at the first difference or at a shared end. For "abc" and "AB" the result is 'c'
        // minus 0, a positive number.
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}
