/*
 * Checks message boxes, file calls and text conversion against the Win32 behaviour that callers
 * rely on. Message boxes are answered by a process-wide handler or, without one, by their default
 * button, so the test clears the handler when done. The file calls work in a temporary folder, and
 * failures are read through GetLastError directly after the failing call. Narrow text is UTF-8
 * here, even under CP_ACP.
 */
#include "WinTestUtil.h"

#include <win/Win.h>

#include <gtest/gtest.h>

#include <fstream>

TEST(MessageBox, DefaultButtonWithoutHandlerAndHandlerAnswers)
{
    winSetMessageBoxHandler(nullptr);
    EXPECT_EQ(MessageBoxA(nullptr, "t", "c", MB_OK), IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, "t", "c", MB_YESNO), IDYES);
    EXPECT_EQ(MessageBoxA(nullptr, "t", "c", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "t", "c", MB_YESNOCANCEL | MB_DEFBUTTON3 | MB_ICONSTOP), IDCANCEL);
    // Static because a lambda passed as a plain function pointer can't capture; the wide call's
    // text reaches it already narrowed.
    static std::string seen;
    winSetMessageBoxHandler([](const char* text, const char* caption, UINT) {
        seen = std::string(caption) + "|" + text;
        return IDNO;
    });
    EXPECT_EQ(MessageBoxW(nullptr, L"Save changes?", L"Kelvora", MB_YESNO), IDNO);
    EXPECT_EQ(seen, "Kelvora|Save changes?");
    winSetMessageBoxHandler(nullptr);
}

TEST(Files, TempPathFullPathCopyDeleteAndWideText)
{
    char buf[MAX_PATH];
    const DWORD n = GetTempPathA(sizeof buf, buf);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(buf[n - 1], '/');
    EXPECT_GT(GetTempPathA(1, buf), 1u);   // too small: the size needed

    TempDir dir;
    const std::string a = (dir.path / "a.txt").string(), b = (dir.path / "b.txt").string();
    std::ofstream(a) << "x";
    EXPECT_TRUE(CopyFileA(a.c_str(), b.c_str(), TRUE));
    EXPECT_FALSE(CopyFileA(a.c_str(), b.c_str(), TRUE));   // exists
    EXPECT_TRUE(DeleteFileW(winWiden(b.c_str()).c_str()));
    EXPECT_FALSE(DeleteFileA(b.c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));

    char* part = nullptr;
    // The folder x was never created: ".." is resolved in the text alone. `part` points into
    // `buf`.
    ASSERT_GT(GetFullPathNameA((dir.path / "x/../a.txt").c_str(), sizeof buf, buf, &part), 0u);
    EXPECT_EQ(std::string(buf), a);
    EXPECT_STREQ(part, "a.txt");

    const std::string utf8 = "Gr\xc3\xb6\xc3\x9f" "e \xe2\x82\xac";
    EXPECT_EQ(winNarrow(winWiden(utf8.c_str()).c_str()), utf8);
    EXPECT_EQ(winWiden("\xff" "a"), L"?a");   // a stray byte becomes '?'

    wchar_t w[16];
    // Five characters and the terminator, counted because the length is -1.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "Gr\xc3\xb6\xc3\x9f" "e", -1, nullptr, 0), 6);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "Gr\xc3\xb6\xc3\x9f" "e", -1, w, 16), 6);
    EXPECT_EQ(std::wstring(w), L"Gr\u00f6\u00dfe");
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 3, w, 2), 0);   // too small
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    char narrow[16];
    // Two bytes for the first letter, one for x and the terminator.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"\u00f6x", -1, narrow, 16, nullptr, nullptr), 4);
    EXPECT_STREQ(narrow, "\xc3\xb6x");
    EXPECT_EQ(WideCharToMultiByte(1252, 0, L"x", -1, narrow, 16, nullptr, nullptr), 0);   // other code pages refused
}
