// File handles, the command line, processes and file version information.
#include "WinTestUtil.h"

#include <win/Win.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <csignal>
#include <fstream>
#include <vector>

TEST(FileHandles, CreateWriteSeekReadAndDispositions)
{
    // The test walks one file through its whole life, so the steps depend on each other: the last
    // part needs the file left behind by the first.
    TempDir dir;
    const std::string f = (dir.path / "data.bin").string();
    HANDLE h = CreateFileA(f.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    EXPECT_TRUE(WriteFile(h, "hello world", 11, &n, nullptr));
    EXPECT_EQ(n, 11u);
    EXPECT_EQ(GetFileSize(h, nullptr), 11u);
    // Offset 6 skips "hello ", so the read asks for 16 bytes but gets only the remaining 5. The
    // string must be built with n, because ReadFile adds no terminator.
    EXPECT_EQ(SetFilePointer(h, 6, nullptr, FILE_BEGIN), 6u);
    char buf[16] = {};
    EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(std::string(buf, n), "world");
    // The position is 11 after the read, so moving back 100 would land before the start of the
    // file. The call must fail instead of clamping to 0.
    EXPECT_EQ(SetFilePointer(h, -100, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_TRUE(CloseHandle(h));
    // A closed handle must be recognised as dead by both a second close and the write below. No
    // other handle may be opened in between, since handle values can be reused.
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(WriteFile(h, "x", 1, &n, nullptr));

    // CREATE_NEW never opens a file that is already there, and this one remains from the first
    // part.
    EXPECT_EQ(CreateFileA(f.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_EXISTS));
    EXPECT_EQ(CreateFileW(L"/nonexistent/dir/x", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    // TRUNCATE_EXISTING needs the file to exist and cuts its 11 bytes to 0.
    h = CreateFileA(f.c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileSize(h, nullptr), 0u);
    CloseHandle(h);
}

TEST(CommandLine, SplitsByTheQuotingRules)
{
    struct Case {
        const wchar_t* line;
        std::vector<std::wstring> args;
    };
    // The second line holds three backslashes before a quote, which gives one backslash and a
    // literal quote: a\"b. In the third, a doubled quote inside quotes stands for one quote, and
    // backslashes not followed by a quote stay as they are. Blanks alone give no arguments, but
    // still an array.
    const Case cases[] = {
        {L"mendrel /q /p \"C:\\Program Files\\x.msp\"", {L"mendrel", L"/q", L"/p", L"C:\\Program Files\\x.msp"}},
        {L"a\\\\\\\"b c", {L"a\\\"b", L"c"}},
        {L"\"a\"\"b\" \\\\server\\share", {L"a\"b", L"\\\\server\\share"}},
        {L"   ", {}},
    };
    for (const Case& c : cases) {
        // Starting at -1 shows that the count is really written, even for the line of blanks where
        // 0 is expected.
        int n = -1;
        LPWSTR* argv = CommandLineToArgvW(c.line, &n);
        ASSERT_NE(argv, nullptr);
        // This must stop the test on a mismatch, because the loop below indexes c.args up to n.
        ASSERT_EQ(n, static_cast<int>(c.args.size())) << c.line;
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(argv[i], c.args[i]) << c.line;
        EXPECT_EQ(argv[n], nullptr);
        LocalFree(argv);
    }
    int n = 0;
    LPWSTR* self = CommandLineToArgvW(GetCommandLineW(), &n);
    ASSERT_GE(n, 1);
    EXPECT_NE(std::wstring(self[0]).find(L"win_tests"), std::wstring::npos);
    GlobalFree(self);
}

TEST(Processes, StartWaitExitCodeAndFailures)
{
    STARTUPINFOA si;
    GetStartupInfoA(&si);
    PROCESS_INFORMATION pi;
    // The command line goes into a writable array because CreateProcessA takes a non-const
    // pointer.
    char cmd[] = "sh -c \"exit 3\"";
    ASSERT_TRUE(CreateProcessA(nullptr, cmd, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi));
    // The wait has to come before the exit code is read; until the process ends the code would be
    // STILL_ACTIVE.
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, 3u);
    CloseHandle(pi.hProcess);

    char slow[] = "sleep 5";
    ASSERT_TRUE(CreateProcessA(nullptr, slow, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    // 20 ms is far shorter than the 5 s sleep, so the wait times out and the process still counts
    // as running.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, 20, QS_ALLINPUT), WAIT_TIMEOUT);
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    ::kill(static_cast<pid_t>(pi.dwProcessId), SIGTERM);
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 5000), WAIT_OBJECT_0);
    CloseHandle(pi.hProcess);

    // The same program starts below through WinExec, so the failure here comes from the missing
    // working folder.
    char pwd[] = "true";
    EXPECT_FALSE(CreateProcessA(nullptr, pwd, nullptr, nullptr, FALSE, 0, nullptr, "/no/such/dir", &si, &pi));
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
    // WinExec reports success by a value above 31; lower values are error codes.
    EXPECT_GT(WinExec("true", SW_HIDE), 31u);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(FindWindowA("XLMAIN", nullptr), nullptr);
}

TEST(Processes, ArgumentsSplitByTheWindowsRulesAndNoShell)
{
    TempDir dir;
    // The blank, the semicolon and the dollar sign in the script's name would each break the path
    // if a shell read the command line.
    const std::filesystem::path folder = dir.path / "a b;c";
    std::filesystem::create_directories(folder);
    const std::filesystem::path tool = folder / "echo$args.sh";
    const std::filesystem::path out = dir.path / "out.txt";
    // The script writes each argument in brackets, so the output shows where one argument ends and
    // the next begins.
    std::ofstream(tool) << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > \"" << out.string() << "\"\n";
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);

    // A quoted program path with blanks and shell characters, given with backslashes.
    std::string windowsPath = tool.string();
    std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
    // Four arguments follow the program. The quotes around "one two" only group it, while each \"
    // yields a literal quote, so the last argument is "q" with its quotes.
    std::string line = "\"" + windowsPath + "\" \"one two\" $HOME;x `id` \\\"q\\\"";
    STARTUPINFOA si;
    PROCESS_INFORMATION pi;
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 5000), WAIT_OBJECT_0);
    CloseHandle(pi.hProcess);
    std::ifstream in(out);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, "[one two][$HOME;x][`id`][\"q\"]");

    // Shell syntax is no more than text: the first word names a program that does not exist.
    const std::filesystem::path marker = dir.path / "started";
    std::string chained = "true;touch " + marker.string();
    EXPECT_FALSE(CreateProcessA(nullptr, chained.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    EXPECT_GT(WinExec(("true && touch " + marker.string()).c_str(), SW_HIDE), 31u);   // runs true only
    // WinExec returns no handle to wait on, so the pause gives a wrongly started touch time to
    // create the marker.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_EQ(winSplitCommandLine("a \"b c\"").size(), 2u);
}

TEST(VersionInfo, FromTheResourceFileOrFailure)
{
    TempDir dir;
    // The folder under named gives the resource type and the file in it the resource name, here
    // VERSION and 1.
    std::filesystem::create_directories(dir.path / "src/named/VERSION");
    std::ofstream(dir.path / "src/named/VERSION/1") << "7.0.42.2\nProductName=Kelvora\n";
    const std::string cmd = std::string(FW_BINARY_DIR) + "/bin/rescomp " + (dir.path / "src").string() + " " +
                            (dir.path / "tool.res").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // No tool.exe is ever created; the version calls find the tool.res that lies beside that name.
    const std::wstring exe = winWiden((dir.path / "tool.exe").c_str());
    DWORD handle = 1;
    const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &handle);
    ASSERT_GT(size, 0u);
    EXPECT_EQ(handle, 0u);
    std::vector<char> data(size);
    ASSERT_TRUE(GetFileVersionInfoW(exe.c_str(), 0, size, data.data()));
    void* p = nullptr;
    UINT len = 0;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", &p, &len));
    const auto* fi = static_cast<const VS_FIXEDFILEINFO*>(p);
    EXPECT_EQ(fi->dwFileVersionMS, (7u << 16) | 0u);
    EXPECT_EQ(fi->dwFileVersionLS, (42u << 16) | 2u);
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\StringFileInfo\\040904b0\\ProductName", &p, &len));
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(p)), L"Kelvora");
    EXPECT_FALSE(VerQueryValueW(data.data(), L"\\StringFileInfo\\040904b0\\Missing", &p, &len));
    // A buffer one byte too small is refused, not filled in part.
    EXPECT_FALSE(GetFileVersionInfoW(exe.c_str(), 0, size - 1, data.data()));
    EXPECT_EQ(GetFileVersionInfoSizeW(L"/bin/sh", &handle), 0u);   // no version resource
}

TEST(Characters, ClassesAndComparisons)
{
    EXPECT_TRUE(IsCharAlphaA('a'));
    EXPECT_FALSE(IsCharAlphaA('1'));
    EXPECT_TRUE(IsCharAlphaNumericA('1'));
    EXPECT_TRUE(IsCharUpperA('Q'));
    // In some East Asian code pages 0x81 starts a two-byte character, so false shows that none of
    // them is in effect.
    EXPECT_FALSE(IsDBCSLeadByte(0x81));
    const auto* a = reinterpret_cast<const unsigned char*>("Arial");
    const auto* b = reinterpret_cast<const unsigned char*>("ARIAL");
    EXPECT_NE(_mbscmp(a, b), 0);
    EXPECT_EQ(_mbsicmp(a, b), 0);
}
