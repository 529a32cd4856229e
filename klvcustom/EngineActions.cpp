// The database engine's installer, and the guard against removing part of the bundle.
#include "ActionSupport.h"
#include "KlvCustom.h"

#include <win/WinFile.h>
#include <win/WinProcess.h>
#include <win/WinUser.h>

using namespace KlvCustom;

namespace {

#ifndef WM_QUIT
#define WM_QUIT 0x0012
#endif

} // namespace

void WaitWithMessagePump(const HANDLE* handles, DWORD count)
{
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                return;
            DispatchMessageA(&msg);
        }
        const DWORD r = MsgWaitForMultipleObjects(count, handles, FALSE, INFINITE, QS_ALLINPUT);
        if (r != WAIT_OBJECT_0 + count)
            return; // a handle is signalled, or the wait failed
    }
}

std::string NextCustomActionToken(std::string& text)
{
    const size_t semi = text.find(';');
    std::string token = text.substr(0, semi);
    text = semi == std::string::npos ? std::string() : text.substr(semi + 1);
    return token;
}

bool RunInstallerAndWait(std::string folder, const std::string& program, const std::string& switches)
{
    std::string previous;
    const bool havePrevious = GetWorkingDirectory(previous);
    if (!SetCurrentDirectoryA(folder.c_str()))
        return false;
    StripTrailingBackslash(folder);
    const std::string application = folder + "\\" + program;
    std::string commandLine = QuotedCommand(application, switches);
    STARTUPINFOA startup;
    GetStartupInfoA(&startup);
    PROCESS_INFORMATION process;
    // The program is named on its own and quoted in the command line; no handle is inherited.
    const bool started = CreateProcessA(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                                        CREATE_NEW_CONSOLE, nullptr, folder.c_str(), &startup, &process);
    if (started) {
        WaitWithMessagePump(&process.hProcess, 1);
        CloseHandle(process.hProcess);
    }
    if (havePrevious)
        SetCurrentDirectoryA(previous.c_str());
    return started;
}

KLV_ACTION DoJET45Install(MSIHANDLE install)
{
    bool ok = false;
    std::string data = ReadProperty(install, "CustomActionData", 260, &ok);
    if (!ok)
        return ERROR_INSTALL_FAILURE;
    const std::string folder = NextCustomActionToken(data);
    const std::string program = NextCustomActionToken(data);
    const char* switches = program.find("w2k") != std::string::npos ? "/z /m /q" : "/r:n /q:a";
    // The engine's installer may replace files in use: the restart is asked for before it
    // runs, whatever it does. Its own exit code is not looked at (it answers non-zero also
    // when the engine is already there).
    MsiDoActionA(install, "ScheduleReboot");
    return RunInstallerAndWait(folder, program, switches) ? ERROR_SUCCESS : ERROR_INSTALL_FAILURE;
}

KLV_ACTION GetTRELVStatus(MSIHANDLE install)
{
    RememberInstallHandle(install);
    const std::string bundle = GetMsiProperty("ProductCode_TRELV", 260);
    const std::string message = GetMsiProperty("KLVTRELVUNINSTALLMSG", 260);
    if (bundle.empty() || !IsProductInstalled(bundle))
        return ERROR_SUCCESS;
    MessageBoxA(nullptr, message.c_str(), "Kelvora 2004", MB_OK | MB_ICONINFORMATION);
    return ERROR_INSTALL_USEREXIT;
}
