// Layouts of a drawing and the sheet picture of one: LAYOUT's options with bad names,
// layouts kept through save and reopen, and the SVG writer on a layout's sheet.
#include "HostTestUtil.h"

#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnLayouts.h>
#include <tsrn/TsRnSvg.h>

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDbLine.h>

#include <cmath>
#include <fstream>
#include <sstream>

using Layouts = HostTest;

namespace {

// Queues the whole line but takes only its first item as the command. The other words stay in the
// queue and answer the command's own prompts: in LAYOUT New Sheet2, LAYOUT is run and reads New
// and Sheet2 itself.
TsRnCommandRunner::Outcome run(const std::string& line)
{
    std::string err;
    TsRnInput::instance().loadScript(line, &err);
    TsRnInputItem item;
    TsRnInput::instance().next(item);
    return TsRnCommandRunner::run(item.text);
}

TsDbDatabase* current() { return TsApDocManager::instance().curDocument()->database(); }

// Returns the whole file as one string, or an empty string if it cannot be opened.
std::string read(const std::string& file)
{
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(Layouts, NewSetAndListWithBadNamesRefused)
{
    EXPECT_EQ(tsrnLayoutNames(current()), std::vector<std::string>{"Layout1"});
    EXPECT_EQ(tsrnCurrentLayout(current()), "Layout1");
    EXPECT_EQ(run("LAYOUT New Sheet2"), TsRnCommandRunner::kEnded) << output();
    // New also makes the layout it creates the current one.
    EXPECT_EQ(tsrnCurrentLayout(current()), "Sheet2");
    // Names are compared without regard to case, so sheet2 counts as a duplicate of Sheet2. A dot
    // in a name and a layout that does not exist are refused too.
    for (const char* bad : {"LAYOUT New Sheet2", "LAYOUT New sheet2", "LAYOUT New a.b", "LAYOUT Set Nowhere"})
        EXPECT_EQ(run(bad), TsRnCommandRunner::kFailed) << bad;
    EXPECT_EQ(run("LAYOUT Set layout1"), TsRnCommandRunner::kEnded);
    EXPECT_EQ(tsrnCurrentLayout(current()), "Layout1");
    // Cleared so that the checks below see only what List prints, not the text of the commands
    // before it.
    TsRnOutput::instance().clear();
    EXPECT_EQ(run("LAYOUT List"), TsRnCommandRunner::kEnded);
    EXPECT_NE(output().find("Layout1 (current)"), std::string::npos) << output();
    EXPECT_NE(output().find("Sheet2"), std::string::npos);

    TempDir dir;
    const std::string file = dir.file("layouts.dwg");
    ASSERT_EQ(current()->saveAs(file.c_str()), Tsrn::eOk);
    // A second database filled from the file, so the names found come from what was saved and not
    // from the open drawing.
    TsDbDatabase back(false);
    ASSERT_EQ(back.readDwgFile(file.c_str()), Tsrn::eOk);
    EXPECT_EQ(tsrnLayoutNames(&back), (std::vector<std::string>{"Layout1", "Sheet2"}));
}

TEST_F(Layouts, TheCurrentLayoutAndEachSheetSizeAreFiled)
{
    EXPECT_EQ(run("LAYOUT New Big"), TsRnCommandRunner::kEnded) << output();
    // Size works on the current layout, which is Big since New. Layout1 keeps no size of its own,
    // and the two refused sizes below must leave Big at A1, 841 wide.
    EXPECT_EQ(run("LAYOUT Size A1"), TsRnCommandRunner::kEnded) << output();
    for (const char* bad : {"LAYOUT Size A5", "LAYOUT Size Letter"})
        EXPECT_EQ(run(bad), TsRnCommandRunner::kFailed) << bad;
    TsDbObjectId big, first;
    ASSERT_TRUE(tsrnLayoutRecord(current(), "Big", big));
    ASSERT_TRUE(tsrnLayoutRecord(current(), "Layout1", first));
    EXPECT_EQ(tsrnLayoutSheet(current(), big).width, 841);
    EXPECT_EQ(tsrnLayoutSheet(current(), first).name, "A3") << "a layout without a size is A3";
    std::string why;
    // A refused size leaves the layout as it was.
    EXPECT_FALSE(tsrnSetLayoutSheet(current(), first, "B4", why));
    EXPECT_EQ(tsrnLayoutSheet(current(), first).name, "A3");

    TempDir dir;
    const std::string file = dir.file("current.dwg");
    ASSERT_EQ(current()->saveAs(file.c_str()), Tsrn::eOk);
    TsDbDatabase back(false);
    ASSERT_EQ(back.readDwgFile(file.c_str()), Tsrn::eOk);
    EXPECT_EQ(tsrnCurrentLayout(&back), "Big") << "the drawing opens on the layout it was saved on";
    // An object id belongs to its own database, so Big is looked up again in the reopened drawing
    // instead of reusing the id from above.
    TsDbObjectId reopened;
    ASSERT_TRUE(tsrnLayoutRecord(&back, "Big", reopened));
    const TsRnSheetSize sheet = tsrnLayoutSheet(&back, reopened);
    EXPECT_EQ(sheet.name, "A1");
    EXPECT_EQ(sheet.height, 594);
}

TEST_F(Layouts, TheSheetPictureHoldsTheLayoutsEntitiesAndTheCurvesGiven)
{
    TsDbObjectId record;
    ASSERT_TRUE(tsrnLayoutRecord(current(), "Layout1", record));
    {
        TsDbBlockTableRecord* ps = nullptr;
        ASSERT_EQ(tsdbOpenObject(ps, record, TsDb::kForWrite), Tsrn::eOk);
        // Once appended, the line belongs to the database, so it is closed and not deleted. The
        // line and the record are both closed before the writer has to read them.
        auto* line = new TsDbLine(TsGePoint3d(10, 10, 0), TsGePoint3d(50, 10, 0));
        TsDbObjectId id;
        ASSERT_EQ(ps->appendEntityObject(id, line), Tsrn::eOk);
        line->close();
        ps->close();
    }
    TempDir dir;
    const std::string file = dir.file("sheet.svg");
    std::string why;
    TsRnSvgCurve hidden{{{100, 100, 0}, {200, 100, 0}}, false, "hidden", true};
    ASSERT_TRUE(tsrnWriteSheetSvg(current(), record, {hidden}, {420, 297}, file, why)) << why;
    const std::string svg = read(file);
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("width=\"420mm\" height=\"297mm\""), std::string::npos);
    // SVG counts y downwards and the drawing upwards, so y is negated: the sheet's 0 to 297
    // becomes -297 to 0, and the line's start at 10,10 is written as 10,-10.
    EXPECT_NE(svg.find("viewBox=\"0 -297 420 297\""), std::string::npos);
    EXPECT_NE(svg.find("class=\"hidden\""), std::string::npos);
    EXPECT_NE(svg.find("10,-10 50,-10"), std::string::npos) << "the layout's own line";
    EXPECT_EQ(svg.find("href"), std::string::npos);

    // A coordinate that is not a number makes the writer refuse the whole picture, and no file may
    // be left behind.
    TsRnSvgCurve bad{{{std::nan(""), 0, 0}, {1, 1, 0}}, false, "visible", false};
    const std::string none = dir.file("none.svg");
    EXPECT_FALSE(tsrnWriteSheetSvg(current(), record, {bad}, {420, 297}, none, why));
    EXPECT_FALSE(std::filesystem::exists(none));
    // The folder in this path does not exist, and the writer reports failure instead of creating
    // it.
    EXPECT_FALSE(tsrnWriteSheetSvg(current(), record, {}, {420, 297}, dir.file("no/such/dir.svg"), why));
}

} // namespace
