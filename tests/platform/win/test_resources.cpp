/*
 * Compiles small source folders with the rescomp tool and loads the results through the Win32
 * resource calls. Each test writes string tables or named files below src in a temporary folder,
 * turns them into a .res file and then loads a .dll of the same base name. No such .dll is ever
 * written; the .res answers for it. The remaining cases damage a good .res or compile bad sources,
 * and expect an error instead of a partly usable library.
 */
#include "WinTestUtil.h"

#include <win/Win.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <fstream>

namespace {

const std::string kRescomp = std::string(FW_BINARY_DIR) + "/bin/rescomp";

// Binary mode keeps zero bytes and line ends as given. An existing file is replaced, which lets
// the loops below reuse one path.
void writeFile(const std::filesystem::path& p, const std::string& text)
{
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Returns the status from std::system, where 0 means success. The single quotes let paths contain
// blanks, but a path must not contain a single quote itself. Error output is dropped because many
// callers expect a failure.
int rescomp(const std::filesystem::path& src, const std::filesystem::path& out)
{
    const std::string cmd = kRescomp + " '" + src.string() + "' '" + out.string() + "' 2>/dev/null";
    return std::system(cmd.c_str());
}

} // namespace

TEST(ResourceLibrary, CompiledStringsAndNamedResourcesLoadByDllName)
{
    TempDir dir;
    writeFile(dir.path / "src/strings.txt", "# comment\n"
                                            "1401\tPart\n"
                                            "\n"
                                            "4600\tLine one\\nLine \\\"two\\\"\\tend\\\\\n"
                                            "7\t\n");
    // The length is given because the third byte is zero; without it the string would end after
    // two bytes.
    writeFile(dir.path / "src/named/BITMAP/logo", std::string("\x01\x02\x00\x03", 4));
    ASSERT_EQ(rescomp(dir.path / "src", dir.path / "bin/fwTest.res"), 0);

    // The library is loaded by its bare name below, so its folder has to be on the search path
    // first.
    winAddModuleSearchPath((dir.path / "bin").c_str());
    HMODULE h = LoadLibraryA("fwTest.dll");
    ASSERT_NE(h, nullptr);
    char buf[64];
    EXPECT_EQ(LoadStringA(h, 1401, buf, sizeof buf), 4);
    EXPECT_STREQ(buf, "Part");
    EXPECT_GT(LoadStringA(h, 4600, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "Line one\nLine \"two\"\tend\\");
    // A buffer of 5 leaves room for 4 characters and the terminator, and the result counts only
    // the characters.
    EXPECT_EQ(LoadStringA(h, 4600, buf, 5), 4); // truncated, still terminated
    EXPECT_STREQ(buf, "Line");
    EXPECT_EQ(LoadStringA(h, 9999, buf, sizeof buf), 0);
    EXPECT_EQ(LoadStringA(h, 7, buf, sizeof buf), 0); // empty string
    wchar_t wbuf[16];
    // The wide call takes its buffer size in characters, so 16 and not sizeof wbuf.
    EXPECT_EQ(LoadStringW(h, 1401, wbuf, 16), 4);
    EXPECT_EQ(std::wstring(wbuf), L"Part");

    // The file is BITMAP/logo, so both the name and the type are found regardless of case.
    HRSRC r = FindResourceA(h, "LOGO", "bitmap");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(SizeofResource(h, r), 4u);
    const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(h, r)));
    EXPECT_EQ(bytes[3], 3);
    // BITMAP exists without such a name, while ICON does not exist at all; the two errors tell
    // these cases apart.
    EXPECT_EQ(FindResourceA(h, "NONE", "BITMAP"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(FindResourceW(h, L"LOGO", L"ICON"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_TYPE_NOT_FOUND));

    // Loading twice counts references.
    HMODULE h2 = LoadLibraryW(L"fwTest.dll");
    EXPECT_EQ(h2, h);
    // Two loads need two frees. After the first the strings still load, the second unloads the
    // library and a third has nothing left to free.
    EXPECT_TRUE(FreeLibrary(h));
    EXPECT_EQ(LoadStringA(h, 1401, buf, sizeof buf), 4);
    EXPECT_TRUE(FreeLibrary(h));
    EXPECT_FALSE(FreeLibrary(h));
    EXPECT_EQ(LoadStringA(h, 1401, buf, sizeof buf), 0);
}

TEST(ResourceLibrary, MissingAndDamagedFilesFailCleanly)
{
    TempDir dir;
    EXPECT_EQ(LoadLibraryA((dir.path / "absent.dll").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));

    writeFile(dir.path / "src/strings.txt", "1\tone\n2\ttwo\n");
    ASSERT_EQ(rescomp(dir.path / "src", dir.path / "good.res"), 0);
    std::ifstream in(dir.path / "good.res", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Every truncation, a bad signature and trailing bytes are rejected.
    for (size_t n = 0; n < bytes.size(); ++n) {
        writeFile(dir.path / "bad.res", bytes.substr(0, n));
        EXPECT_EQ(LoadLibraryA((dir.path / "bad.dll").c_str()), nullptr) << n;
    }
    // Only the 8 signature bytes change, so the length stays right and cannot be the cause of the
    // refusal.
    writeFile(dir.path / "bad.res", "XXXXXXXX" + bytes.substr(8));
    EXPECT_EQ(LoadLibraryA((dir.path / "bad.dll").c_str()), nullptr);
    writeFile(dir.path / "bad.res", bytes + "x");
    EXPECT_EQ(LoadLibraryA((dir.path / "bad.dll").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_BADDB));
    // A string of language 0 (the first string's language follows the magic and the count).
    writeFile(dir.path / "bad.res", bytes.substr(0, 12) + std::string(4, '\0') + bytes.substr(16));
    // The signature takes 8 bytes and the count 4, so bytes 12 to 15 hold the language that was
    // set to zero.
    EXPECT_EQ(LoadLibraryA((dir.path / "bad.dll").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_BADDB));
    // A file far larger than any resource library is refused before it is read.
    std::filesystem::resize_file(dir.path / "bad.res", std::uint64_t(300) << 20); // sparse
    EXPECT_EQ(LoadLibraryA((dir.path / "bad.dll").c_str()), nullptr);
    // The content is still the damaged one from above, so ERROR_BADDB here would mean that the
    // file was parsed before its size was checked.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_TOO_LARGE));
}

TEST(ResourceCompiler, RejectsBadSourcesWithoutWritingOutput)
{
    TempDir dir;
    // In order: no tab, an id that is no number, one above 65535, a negative one, a repeated one,
    // an unknown escape and a backslash with nothing after it.
    const struct {
        const char* text;
    } cases[] = {{"12 no tab\n"},          {"x1\ttext\n"},          {"70000\ttoo big\n"}, {"-1\tneg\n"},
                 {"1\ta\n1\tduplicate\n"}, {"2\tbad escape \\q\n"}, {"3\ttrailing \\\n"}};
    for (const auto& c : cases) {
        writeFile(dir.path / "src/strings.txt", c.text);
        EXPECT_NE(rescomp(dir.path / "src", dir.path / "out.res"), 0) << c.text;
        EXPECT_FALSE(std::filesystem::exists(dir.path / "out.res")) << c.text;
    }
    EXPECT_NE(rescomp(dir.path / "nofolder", dir.path / "out.res"), 0);
}

TEST(ResourceLibrary, StringsComeFromTheThreadLanguageElseFrom1033)
{
    TempDir dir;
    // The table without a number in its name serves as language 1033, the fallback for the others.
    writeFile(dir.path / "src/strings.txt", "1\tError\n2\tonly English\n");
    writeFile(dir.path / "src/strings.1031.txt", "1\tFehler\n");
    writeFile(dir.path / "src/strings.1049.txt", "1\tОшибка\n");
    ASSERT_EQ(rescomp(dir.path / "src", dir.path / "lang.res"), 0);
    HMODULE h = LoadLibraryA((dir.path / "lang.dll").c_str());
    ASSERT_NE(h, nullptr);
    // The locale belongs to the thread and would carry over into later tests, so it is put back at
    // the end.
    const LCID saved = GetThreadLocale();
    // Only the low 16 bits of a locale choose the table: 0x10407 keeps 0x0407, which is 1031.
    const struct {
        LCID locale;
        const wchar_t* one;
    } cases[] = {
        {1031, L"Fehler"},    {1049, L"Ошибка"}, {1033, L"Error"}, {1053, L"Error"}, // no Swedish table
        {1024, L"Error"},                                                            // the user default
        {0x10407, L"Fehler"}, // German with another sort order: the language counts
    };
    for (const auto& c : cases) {
        SetThreadLocale(c.locale);
        wchar_t buf[32];
        EXPECT_EQ(LoadStringW(h, 1, buf, 32), static_cast<int>(std::wcslen(c.one))) << c.locale;
        EXPECT_EQ(std::wstring(buf), c.one) << c.locale;
        EXPECT_EQ(LoadStringW(h, 2, buf, 32), 12) << c.locale; // missing in the language: 1033's entry
        EXPECT_EQ(LoadStringW(h, 3, buf, 32), 0) << c.locale;
    }
    SetThreadLocale(1049);
    char narrow[32];
    // The narrow call counts bytes: six Cyrillic letters of two bytes each.
    EXPECT_EQ(LoadStringA(h, 1, narrow, sizeof narrow), 12); // UTF-8 bytes
    EXPECT_STREQ(narrow, "Ошибка");
    SetThreadLocale(saved);
    FreeLibrary(h);

    // Table files must be named by a language id.
    for (const char* bad : {"strings.x.txt", "strings.0.txt", "strings.70000.txt", "strings.1031.txt.bak"}) {
        // A new folder for each name ensures that the one bad file is the reason for the failure.
        TempDir other;
        writeFile(other.path / "src/strings.txt", "1\tError\n");
        writeFile(other.path / "src" / bad, "1\tFehler\n");
        EXPECT_NE(rescomp(other.path / "src", other.path / "out.res"), 0) << bad;
    }
}
