// File names as the modules show them, the check that a name leads to a usable
// file, the headless file dialog, the engine's alert box and redirected
// external files made writable.
#include "support/TempDir.h"

#include <tsme/FileUtil.h>
#include <tsme/TsMeAlert.h>
#include <tsme/TsMeExternalFile.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace {

TEST(FileUtil, StripsTheFolderAndOnRequestTheExtension)
{
    // The cases cover both separators, a path that ends in one (empty name), a leading dot that
    // does not count as the start of an extension, and a name with two dots, where only the last
    // part goes: "a.b.c" becomes "a.b".
    struct Case {
        const char* path;
        int keepExtension;
        const char* name;
    } cases[] = {
        {"/a/b/Table.xlsx", 1, "Table.xlsx"},
        {"/a/b/Table.xlsx", 0, "Table"},
        {"C:\\x\\y\\old.xls", 1, "old.xls"},
        {"C:\\x\\y\\old.xls", 0, "old"},
        {"plain", 0, "plain"},
        {"/a/.hidden", 0, ".hidden"},
        {"/a/b/", 1, ""},
        {"a.b.c", 0, "a.b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileUtil::stripPathInformation(c.path, c.keepExtension), c.name) << c.path << " " << c.keepExtension;
}

TEST(FileUtil, OnlyAnExistingRegularFileIsUsableAndHasAShortPath)
{
    fwtest::TempDir dir;
    const std::string file = dir.file("t.xlsx");
    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // before the checks below.
    std::ofstream(file) << "x";
    EXPECT_TRUE(FileUtil::isUserFileNameValid(file));
    EXPECT_FALSE(FileUtil::isUserFileNameValid(dir.path.string()));
    EXPECT_FALSE(FileUtil::isUserFileNameValid(dir.file("missing.xlsx")));
    EXPECT_FALSE(FileUtil::isUserFileNameValid(""));
    // A known text shows that a failed call leaves the caller's string alone.
    std::string shortPath = "unchanged";
    EXPECT_FALSE(FileUtil::getShortPath(dir.file("missing.xlsx"), shortPath));
    EXPECT_EQ(shortPath, "unchanged");
    // The path given contains "/./"; the result must be the normalized form, the same as for the
    // plain file name.
    ASSERT_TRUE(FileUtil::getShortPath(dir.file("./t.xlsx"), shortPath));
    EXPECT_EQ(shortPath, std::filesystem::path(file).lexically_normal().string());
}

TEST(FileUtil, TheFileDialogAsksOnTheCommandLine)
{
    struct Case {
        const char* answer;
        const char* proposed;
        bool chosen;
        const char* path;
    } cases[] = {
        {"other", "t.xls", true, "other.xls"},       // the default extension is added
        {"other.xlsx", "t.xls", true, "other.xlsx"}, // an extension given stays
        {"", "t.xls", true, "t.xls"},                // Enter takes the proposed name
        {"", "", false, ""},                         // nothing proposed, nothing chosen
        {"^C", "t.xls", false, ""},                  // cancelled
    };
    for (const Case& c : cases) {
        // Answers left from an earlier case would be read first, so the queue is emptied before
        // the one answer is pushed.
        TsRnInput::instance().clear();
        TsRnInput::instance().push(c.answer);
        // Fresh for each case, so the empty path expected after a refusal cannot be hidden by the
        // choice of the case before.
        std::string chosen;
        EXPECT_EQ(FileUtil::getUserFileSpec("Find the file", "File", c.proposed, "xls", chosen), c.chosen) << c.answer;
        EXPECT_EQ(chosen, c.path) << c.answer;
    }
    TsRnInput::instance().clear();
}

TEST(EngineAlert, TheTextIsRecordedByTheHost)
{
    TsRnOutput::instance().clearAlerts();
    TsMe::vmekAlert("The table cannot be read.");
    // A null text still counts as an alert and is recorded as an empty string, hence two entries
    // below.
    TsMe::vmekAlert(nullptr);
    EXPECT_EQ(TsRnOutput::instance().alerts(), (std::vector<std::string>{"The table cannot be read.", ""}));
    TsRnOutput::instance().clearAlerts();
}

TEST(ExternalFile, ARedirectedFileIsUsedFromItsCopyWhichCanBeMadeWritable)
{
    fwtest::TempDir dir;
    const std::string copy = dir.file("copy.xlsx");
    std::ofstream(copy) << "x";
    // Takes the write permission from everyone, so the owner's write bit found at the end must
    // have been set by makeWritable.
    ASSERT_EQ(::chmod(copy.c_str(), 0444), 0);
    // The original is never created in the folder; only the copy exists. Until the redirection
    // there is therefore nothing to make writable.
    TsMeExternalFile file("KLV_EXCEL_TABLES", 9, dir.file("original.xlsx"));
    EXPECT_FALSE(file.isRedirected());
    EXPECT_FALSE(file.makeWritable()) << "the original is not there";
    file.redirect(copy);
    EXPECT_TRUE(file.isRedirected());
    EXPECT_EQ(file.getFullPath(), copy);
    EXPECT_EQ(file.path(), dir.file("original.xlsx")) << "the filed path stays";
    ASSERT_TRUE(file.makeWritable());
    struct stat st {};
    ASSERT_EQ(::stat(copy.c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IWUSR, 0u);
    // An empty path withdraws the redirection, and getFullPath goes back to the filed path.
    file.redirect("");
    EXPECT_FALSE(file.isRedirected());
    EXPECT_EQ(file.getFullPath(), dir.file("original.xlsx"));
}

} // namespace
