// Helpers shared by the custom actions: edition test, path helpers, property reads and
// their trace.
#include "KlvTestSession.h"

#include <ActionSupport.h>
#include <ConfigFile.h>

using namespace KlvCustom;
using ActionSupport = KlvActionTest;

// The id is searched, not compared: x203y counts as the full product because 203 occurs in it.
TEST_F(ActionSupport, FullProductTest)
{
    // IsFullProduct takes no handle, so the session has to be remembered before the first call.
    RememberInstallHandle(session.get());
    for (const auto& [id, full] : std::vector<std::pair<const char*, bool>>{{"203", true}, {"x203y", true},
                                                                             {"201", false}, {"", false}}) {
        set("TSRNPRODUCTID", id);
        EXPECT_EQ(IsFullProduct(), full) << id;
    }
}

TEST(PathHelpers, AppendAndStrip)
{
    // A backslash is put in unless base ends in one or part starts with one. A part that is
    // nothing but a backslash does not count as starting with one, so C:\a ends in two.
    const struct {
        const char* base;
        const char* part;
        const char* joined;
    } appends[] = {{"C:\\a\\", "b.arg", "C:\\a\\b.arg"},
                   {"C:\\a", "\\b.arg", "C:\\a\\b.arg"},
                   {"C:\\a", "\\", "C:\\a\\\\"},
                   {"", "x", "\\x"}};
    for (const auto& c : appends) {
        std::string base = c.base;
        EXPECT_TRUE(AppendPathPart(base, c.part));
        EXPECT_EQ(base, c.joined) << c.base << " + " << c.part;
    }
    // A drive root keeps its backslash, since C: alone would mean the current folder of that
    // drive.
    const struct {
        const char* in;
        const char* out;
    } strips[] = {{"C:\\", "C:\\"}, {"C:\\dir\\", "C:\\dir"}, {"\\", ""}, {"C:\\dir", "C:\\dir"}, {"", ""}};
    for (const auto& c : strips) {
        std::string p = c.in;
        StripTrailingBackslash(p);
        EXPECT_EQ(p, c.out) << c.in;
    }
}

TEST_F(ActionSupport, PropertyTraceFollowsTheLoggingLevelAndMasksHiddenValues)
{
    RememberInstallHandle(session.get());
    set("SECRETKEY", "hunter2");
    set("TSRN_MSI_LOGGING", "4");
    GetMsiProperty("INSTALLDIR", 260);
    EXPECT_TRUE(recordedBoxes().empty());

    set("TSRN_MSI_LOGGING", "5");
    set("MsiHiddenProperties", "OTHER;SECRETKEY");
    EXPECT_EQ(GetMsiProperty("INSTALLDIR", 260), installDir);
    // Masking covers the trace only; the caller still gets the real value. The name stands second
    // in the hidden list, so the whole list counts.
    EXPECT_EQ(GetMsiProperty("SECRETKEY", 260), "hunter2");
    ASSERT_EQ(recordedBoxes().size(), 2u);
    EXPECT_EQ(recordedBoxes()[0].text, "Prop: INSTALLDIR, Value: " + installDir);
    EXPECT_EQ(recordedBoxes()[1].text, "Prop: SECRETKEY, Value: **********");

    recordedBoxes().clear();
    set("TSRN_MSI_LOGGING", "");
    // With an empty level only the message passed with 1 is shown. The result is 1 in all three
    // calls, so it does not tell whether a box appeared.
    EXPECT_EQ(TraceMessage(1, "always"), 1);
    EXPECT_EQ(TraceMessage(2, "not shown"), 1);
    EXPECT_EQ(TraceMessage(0, "never"), 1);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"always"});
}

TEST_F(ActionSupport, LongPropertiesAreReadWhole)
{
    RememberInstallHandle(session.get());
    // 604 characters, well past the 260 passed below, so that number must not cut the value.
    const std::string longDir = "C:\\" + std::string(600, 'd') + "\\";
    set("INSTALLDIR", longDir);
    EXPECT_EQ(GetMsiProperty("INSTALLDIR", 260), longDir);
}

TEST_F(ActionSupport, ConfigFilesAreReplacedWholeAndOnlyRegularFilesRead)
{
    const auto file = dir / "a.cfg";
    // Mixed line ends and an unterminated last line still give three lines; replace ends each line
    // in CR LF.
    writeFile(file, "one\r\ntwo\nthree");
    std::vector<std::string> lines;
    ASSERT_TRUE(ConfigFile::readLines(file.string(), lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));
    ASSERT_TRUE(ConfigFile::replace(file.string(), {"x", "y"}));
    EXPECT_EQ(readFile(file), "x\r\ny\r\n");
    for (const auto& e : std::filesystem::directory_iterator(dir))
        EXPECT_NE(e.path().filename().string()[0], '.') << "left behind: " << e.path();
    EXPECT_FALSE(ConfigFile::readLines(dir.string(), lines));
    EXPECT_FALSE(ConfigFile::readLines((dir / "none").string(), lines));
    EXPECT_FALSE(FileExists(dir.string()));
    EXPECT_TRUE(FileExists(file.string()));
}
