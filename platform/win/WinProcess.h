#pragma once
// Processes, the command line and waiting. CreateProcessA and WinExec split the command
// line by the Windows rules (CommandLineToArgvW) and start the program directly, without
// a shell; a program name without a folder is searched on the PATH.
#include <win/WinTypes.h>
#include <win/WinUser.h>

#include <string>
#include <vector>

#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define STILL_ACTIVE 259u
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define QS_ALLINPUT 0x04FFu
#define PM_REMOVE 0x0001u
#define CREATE_NO_WINDOW 0x08000000u
#define CREATE_NEW_CONSOLE 0x00000010u
#define STARTF_USESHOWWINDOW 0x00000001u

struct STARTUPINFOA {
    DWORD cb = sizeof(STARTUPINFOA);
    LPSTR lpReserved = nullptr;
    LPSTR lpDesktop = nullptr;
    LPSTR lpTitle = nullptr;
    DWORD dwX = 0, dwY = 0, dwXSize = 0, dwYSize = 0, dwXCountChars = 0, dwYCountChars = 0, dwFillAttribute = 0;
    DWORD dwFlags = 0;
    WORD wShowWindow = 0;
    HANDLE hStdInput = nullptr, hStdOutput = nullptr, hStdError = nullptr;
};

struct PROCESS_INFORMATION {
    HANDLE hProcess = nullptr;
    HANDLE hThread = nullptr;
    DWORD dwProcessId = 0;
    DWORD dwThreadId = 0;
};

// The command line of this process, with arguments quoted where needed.
LPWSTR GetCommandLineW();
LPSTR GetCommandLineA();
// Splits a command line by the usual rules (quotes, backslashes before quotes); the
// array is one block, freed with LocalFree or GlobalFree. Null for a null line.
LPWSTR* CommandLineToArgvW(LPCWSTR cmdLine, int* numArgs);
HGLOBAL GlobalFree(HGLOBAL mem);
// The same split of an 8-bit command line (empty for null).
std::vector<std::string> winSplitCommandLine(const char* cmdLine);
HGLOBAL LocalFree(HGLOBAL mem);

void GetStartupInfoA(STARTUPINFOA* info);
// Starts the program (appName, when given, else the first argument of cmdLine) with the
// arguments of cmdLine; the program and the current directory may use '\\' as separator.
// The process handle waits with WaitForSingleObject / MsgWaitForMultipleObjects and is
// closed with CloseHandle. environment and inherit flags are not supported (ignored).
BOOL CreateProcessA(LPCSTR appName, LPSTR cmdLine, void* processAttrs, void* threadAttrs, BOOL inheritHandles,
                    DWORD creationFlags, LPVOID environment, LPCSTR currentDirectory, STARTUPINFOA* startupInfo,
                    PROCESS_INFORMATION* processInfo);
// Runs a command line without waiting; > 31 when it started, else an error code (2).
UINT WinExec(LPCSTR cmdLine, UINT show);
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
// Waits for one (or all) of the process handles; window messages never arrive here.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, DWORD wakeMask);
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
// No message queue: PeekMessageA always answers FALSE; DispatchMessageA does nothing.
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg);
LPARAM DispatchMessageA(const MSG* msg);
BOOL TranslateMessage(const MSG* msg);
// Top-level windows are records of a class name and a title that a program in the
// process keeps while it runs (a server's main window); none has a window procedure
// or is drawn. FindWindowA finds them (a null name matches any); SendMessageA to one
// answers 0, to anything else 0 with ERROR_INVALID_HANDLE.
HWND CreateTopLevelWindowA(LPCSTR className, LPCSTR windowName);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
HWND FindWindowA(LPCSTR className, LPCSTR windowName);
LPARAM SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Show state and z-order: the window records them (IsWindowVisible, GetTopWindow).
BOOL ShowWindow(HWND hwnd, int show);
BOOL UpdateWindow(HWND hwnd);
BOOL BringWindowToTop(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
HWND GetTopWindow(HWND parent);
