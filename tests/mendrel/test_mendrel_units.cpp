// Version texts, product-code forms, the patch-list name and the command line.
#include <CommandLineOptions.h>
#include <PatchList.h>
#include <PatchRunner.h>

#include <win/WinFile.h>

#include <gtest/gtest.h>

using namespace Mendrel;

// Checks the text handling of the patch program without installing anything: version texts,
// product codes, the patch-list name and the command line. The version parser reports a bad text
// with an empty optional, the two product-code functions with an empty string. ParseCommandLine
// instead fills shared options that commandLineOptions() returns, so they are read after each
// parse.
TEST(ParseVersionTest, PartsCommasAndRejects)
{
    // Missing parts count as zero, so 7.2 gives 7, 2, 0, 0. A part may reach 65535, and a fifth
    // part or an empty part between dots is refused.
    const struct {
        const wchar_t* text;
        bool valid;
        VersionNumber v;
    } cases[] = {
        {L"7.0.43.3", true, {{7, 0, 43, 3}}},
        {L"7,1,0,5", true, {{7, 1, 0, 5}}},
        {L"7.2", true, {{7, 2, 0, 0}}},
        {L"7", true, {{7, 0, 0, 0}}},
        {L" 7. 2", true, {{7, 2, 0, 0}}},
        {L"65535.0.0.1", true, {{65535, 0, 0, 1}}},
        {L"", true, {{0, 0, 0, 0}}},
        {L"65536.0", false, {}},
        {L"7.0.43.3.1", false, {}},
        {L"7..1", false, {}},
        {L"7.x", false, {}},
        {L"7.1.", false, {}},
        {L"99999999999999999999", false, {}},
    };
    for (const auto& c : cases) {
        const auto v = ParseVersion(c.text);
        EXPECT_EQ(v.has_value(), c.valid) << winNarrow(c.text);
        // An empty optional must not be dereferenced; a wrong verdict was already reported above.
        if (v && c.valid) {
            EXPECT_EQ(*v, c.v) << winNarrow(c.text);
        }
    }
    EXPECT_TRUE(SameVersion(L"7,0,43,3", L"7.0.43.3"));
    EXPECT_FALSE(SameVersion(L"7.2", L"7.0.0.0"));
    EXPECT_TRUE(SameVersion(L"", L"0.0.0.0"));
    EXPECT_FALSE(SameVersion(L" ", L"0.0.0.0"));
}

TEST(ProductCodeForms, PackedCodeAndHostKey)
{
    const std::wstring code = L"{5783F2D7-0213-0409-0000-0060B0CE6BBA}";
    // The first three groups are reversed whole, so 5783F2D7 becomes 7D2F3875 and 0213 becomes
    // 3120. In the last two groups each pair of digits is swapped, so 6BBA becomes B6AB.
    EXPECT_EQ(PackedProductCode(code), L"7D2F387531209040000000060BECB6AB");
    // The key ends with the second and third groups without their leading zeros: 0213 and 0409
    // give 213:409.
    EXPECT_EQ(HostProductKey(code), L"Software\\Norvane\\Tessaron\\R16.0\\Tsrn-213:409");
    // Codes that are no braced GUID have neither form (no text is cut out of range).
    for (const wchar_t* bad : {L"", L"{1-2}", L"-", L"{5783F2D7-0213-0409-0000-0060B0CE6BB}",
                               L"5783F2D7-0213-0409-0000-0060B0CE6BBAXX", L"{5783F2D7-0213-0409-0000-0060B0CE6BBG}"}) {
        EXPECT_EQ(PackedProductCode(bad), L"");
        EXPECT_EQ(HostProductKey(bad), L"");
    }
}

TEST(PatchListNameTest, FromTheFirstTargetCode)
{
    // The name takes up to four characters after the first dash, or from the start when there is
    // no dash.
    EXPECT_EQ(PatchListName(L"{5783F2D7-0213-0409-0000-0060B0CE6BBA};{X}"), L"patchlist0213.txt");
    EXPECT_EQ(PatchListName(L"key:{AB-CDEF-1}"), L"patchlistCDEF.txt");
    EXPECT_EQ(PatchListName(L"abcdefg"), L"patchlistabcd.txt");
    EXPECT_EQ(PatchListName(L"a-bc"), L"patchlistbc.txt");
    EXPECT_EQ(PatchListName(L"{x-../../y}"), L"patchlist.txt"); // never a folder or another place
    EXPECT_EQ(PatchListName(L"{x-a\\b}"), L"patchlist.txt");
}

TEST(ParseCommandLineTest, OptionsAndTheirPaths)
{
    // runInstall stays true only while none of /e, /p and /i is given. A /q before /i counts, one
    // after it does not.
    const struct {
        const wchar_t* line;
        bool quiet, install, extract;
        const wchar_t* extractPath;
        bool list;
        const wchar_t* listPath;
        bool show;
    } cases[] = {
        {L"mendrel", false, true, false, L"", false, L"", false},
        {L"mendrel /q", true, true, false, L"", false, L"", false},
        {L"mendrel /q /e out.msp", true, false, true, L"out.msp", false, L"", false},
        {L"mendrel /e /q", true, false, true, L"", false, L"", false}, // an option is never taken as a path
        {L"mendrel /e", false, false, true, L"", false, L"", false},
        {L"mendrel /p \"my list.txt\" /E x.msp", false, false, true, L"x.msp", true, L"my list.txt", false},
        {L"mendrel /P", false, false, false, L"", true, L"", false},
        {L"mendrel /i /q", false, false, false, L"", false, L"", true},
        {L"mendrel /q /I", true, false, false, L"", false, L"", true},
        {L"mendrel other /x", false, true, false, L"", false, L"", false},
    };
    // Values must not carry over between rows: the /P row follows one that set extractPath to
    // x.msp and expects it empty again.
    for (const auto& c : cases) {
        ASSERT_TRUE(ParseCommandLine(c.line));
        const CommandLineOptions& o = commandLineOptions();
        const std::string what = winNarrow(c.line);
        EXPECT_EQ(o.quiet, c.quiet) << what;
        EXPECT_EQ(o.runInstall, c.install) << what;
        EXPECT_EQ(o.extractPatch, c.extract) << what;
        EXPECT_EQ(o.extractPath, c.extractPath) << what;
        EXPECT_EQ(o.writePatchList, c.list) << what;
        EXPECT_EQ(o.patchListPath, c.listPath) << what;
        EXPECT_EQ(o.showTargets, c.show) << what;
    }
}
