// The UCS command and the display log (GRAPHLOG) with its picture.
#include "HostTestUtil.h"

#include <tsrn/TsEdDisplay.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsEdUcs.h>
#include <tsrn/TsRnCommandRunner.h>

#include <tsge/TsGeMatrix3d.h>

#include <fstream>
#include <iterator>
#include <string>

using Display = HostTest;

namespace {

// The command is the first item of the line and the rest are its answers, left in the shared input
// for its prompts. The outcome tells an ended command from a failed one, which the tests on
// refused input rely on.
TsRnCommandRunner::Outcome run(const std::string& line)
{
    std::string err;
    TsRnInput::instance().loadScript(line, &err);
    TsRnInputItem item;
    TsRnInput::instance().next(item);
    return TsRnCommandRunner::run(item.text);
}

// The UCS as "origin | x axis | y axis", rounded.
std::string ucs()
{
    // The matrix of the UCS holds its origin and axes in world coordinates. The z axis is read but
    // left out of the text, as it follows from the other two. Rounding to four decimals makes the
    // text fit for comparing: the tiny remainder a cosine of 90 degrees leaves prints as 0.0000.
    TsGePoint3d o;
    TsGeVector3d x, y, z;
    fwUCSToMatrix3d().getCoordSystem(o, x, y, z);
    auto p = [](double a, double b, double c) { return TsEdDisplay::point(TsGePoint3d(a, b, c)); };
    return p(o.x, o.y, o.z) + " | " + p(x.x, x.y, x.z) + " | " + p(y.x, y.y, y.z);
}

std::string readFile(const std::string& path)
{
    // A file that cannot be opened gives an empty string, so a missing picture shows up as a
    // failed search and not as an error here.
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

// The steps build on one another: each starts from the UCS the step before it left, so their order
// is part of the test.
TEST_F(Display, UcsOptionsTurnMoveAndGoBack)
{
    // The table below keeps pointers into this string, so it must be declared before the table and
    // outlive it.
    const std::string world = "0.0000,0.0000,0.0000 | 1.0000,0.0000,0.0000 | 0.0000,1.0000,0.0000";
    struct Step {
        const char* line;
        const char* after;
    };
    // Turns are made about the current axes, not the world's. After X 90 the y axis is 0,0,1; Z 90
    // then moves x to where y was, 0,0,1, and y to the opposite of the old x, -1,0,0. The origin
    // typed is in world coordinates and comes back as 1,2,3 although the axes are turned. For
    // 3point, x runs from 5,0,0 to 5,2,0, giving 0,1,0, and y towards 3,0,0, giving -1,0,0.
    const Step steps[] = {
        {"UCS X 90", "0.0000,0.0000,0.0000 | 1.0000,0.0000,0.0000 | 0.0000,0.0000,1.0000"},
        {"UCS Z 90", "0.0000,0.0000,0.0000 | 0.0000,0.0000,1.0000 | -1.0000,0.0000,0.0000"},
        {"UCS Origin 1,2,3", "1.0000,2.0000,3.0000 | 0.0000,0.0000,1.0000 | -1.0000,0.0000,0.0000"},
        {"UCS Previous", "0.0000,0.0000,0.0000 | 0.0000,0.0000,1.0000 | -1.0000,0.0000,0.0000"},
        {"UCS Y 90", "0.0000,0.0000,0.0000 | 0.0000,1.0000,0.0000 | -1.0000,0.0000,0.0000"},
        {"UCS 3point 5,0,0 5,2,0 3,0,0", "5.0000,0.0000,0.0000 | 0.0000,1.0000,0.0000 | -1.0000,0.0000,0.0000"},
        {"UCS World", world.c_str()},
        {"UCS \"\"", world.c_str()},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.line);
        // A failed step stops the test, since every later result would be wrong with it.
        ASSERT_EQ(run(s.line), TsRnCommandRunner::kEnded) << output();
        EXPECT_EQ(ucs(), s.after);
    }
}

TEST_F(Display, BadRotationsAndCollinearPointsAreRefusedAndTheUcsStays)
{
    // The test starts from a turned UCS, so that an attempt which fell back to the world would be
    // noticed as well.
    ASSERT_EQ(run("UCS X 30"), TsRnCommandRunner::kEnded);
    const std::string before = ucs();
    // The lines cover angles that are not finite or far too large, three points on one line, two
    // equal points that give no x axis, and points that are too far away or not numbers.
    for (const char* line :
         {"UCS X nan", "UCS Y inf", "UCS Z 1e300", "UCS 3point 0,0,0 1,1,1 2,2,2", "UCS 3point 0,0,0 0,0,0 0,1,0",
          "UCS 3point 1e300,0,0 1,0,0 0,1,0", "UCS Origin nan,0,0"}) {
        SCOPED_TRACE(line);
        // Any outcome but a normal end will do; what counts is that the UCS is the same after it.
        EXPECT_NE(run(line), TsRnCommandRunner::kEnded);
        EXPECT_EQ(ucs(), before);
    }
    // Previous after World comes back to the refused attempts' UCS, not to a bad one.
    ASSERT_EQ(run("UCS World"), TsRnCommandRunner::kEnded);
    ASSERT_EQ(run("UCS Previous"), TsRnCommandRunner::kEnded);
    EXPECT_EQ(ucs(), before);
}

TEST_F(Display, GraphlogPrintsEventsWhileOnAndSaysItsState)
{
    // An empty answer changes nothing and prints the present state.
    ASSERT_EQ(run("GRAPHLOG \"\""), TsRnCommandRunner::kEnded);
    EXPECT_NE(output().find("GRAPHLOG is off"), std::string::npos);
    // An event sent while the log is off must leave no line in the output.
    TsEdDisplay::instance().graphics("flush");
    EXPECT_EQ(output().find("[graphics]"), std::string::npos);
    ASSERT_EQ(run("GRAPHLOG On"), TsRnCommandRunner::kEnded);
    ASSERT_EQ(run("GRAPHLOG \"\""), TsRnCommandRunner::kEnded);
    EXPECT_NE(output().find("GRAPHLOG is on"), std::string::npos);
    // A vector list in the user system: colour, then pairs of ends.
    ASSERT_EQ(run("LINE 0,0 10,0 \"\""), TsRnCommandRunner::kEnded);
    resbuf list[3]{};
    // The list is linked by hand from an array on the stack, so it must not be released. The empty
    // braces set the rest to zero: the first point is 0,0,0 and the last node's null link ends the
    // list.
    list[0].restype = TSRT_SHORT;
    list[0].resval.rint = 3;
    list[1].restype = list[2].restype = TSRT_3DPOINT;
    list[2].resval.rpoint[0] = 1.23456;
    list[0].rbnext = &list[1];
    list[1].rbnext = &list[2];
    // One colour followed by one pair of ends is reported as one vector in colour 3.
    ASSERT_EQ(tsedGrVecs(list, nullptr), TSRT_NORM);
    EXPECT_NE(output().find("[graphics] vectors 1 colour 3\n"), std::string::npos);
    // The earlier lines with [graphics] must go first, or the check after Off would find those.
    TsRnOutput::instance().clear();
    ASSERT_EQ(run("GRAPHLOG Off"), TsRnCommandRunner::kEnded);
    TsEdDisplay::instance().graphics("flush");
    EXPECT_EQ(output().find("[graphics]"), std::string::npos);
    // A small negative number that rounds to zero loses its sign, so that texts do not differ by
    // "-0.0000".
    EXPECT_EQ(TsEdDisplay::number(-0.00001), "0.0000");
    EXPECT_EQ(TsEdDisplay::number(2.5), "2.5000");
}

// The picture is followed over time: written at once when the log is turned on, written again at a
// flush with the temporary graphics in it, and left alone when a new path is refused.
TEST_F(Display, GraphlogSvgDrawsAtEachFlushWithTheScreensOwnGraphics)
{
    TempDir dir;
    const std::string svg = (dir.path / "screen.svg").string();
    ASSERT_EQ(run("LINE 0,0 10,0 \"\""), TsRnCommandRunner::kEnded);
    ASSERT_EQ(run("GRAPHLOG Svg " + svg), TsRnCommandRunner::kEnded) << output();
    // Naming a picture also turns the log on; no separate On is needed.
    EXPECT_TRUE(TsEdDisplay::instance().logOn());
    const std::string first = readFile(svg);
    EXPECT_NE(first.find("<polyline"), std::string::npos);
    // This is the colour of highlighted entities, and nothing is highlighted yet; its absence here
    // gives the later check its meaning.
    EXPECT_EQ(first.find("#ff8000"), std::string::npos);

    // A temporary polyline and a highlight show at the next flush.
    TsEdDisplay& display = TsEdDisplay::instance();
    // The key is what removes the polyline again at the end of its part of the test.
    const int key = display.addTransient({{{0, 5, 0}, {3, 5, 0}}, 1, false});
    tds_name last;
    ASSERT_EQ(tsdbEntLast(last), TSRT_NORM);
    // Mode 3 highlights the entity. The log tells it at once, but the picture has to wait for the
    // flush.
    ASSERT_EQ(tsedRedraw(last, 3), TSRT_NORM);
    EXPECT_NE(output().find("[graphics] highlight "), std::string::npos);
    TsApDocManager::instance().flushGraphics(TsApDocManager::instance().curDocument());
    const std::string second = readFile(svg);
    EXPECT_NE(second.find("#ff8000"), std::string::npos);   // the highlighted line
    // SVG counts y downwards, so the points 0,5 and 3,5 of the drawing are written with y = -5.
    EXPECT_NE(second.find("0,-5 3,-5"), std::string::npos); // the polyline
    EXPECT_NE(output().find("[graphics] flush"), std::string::npos);
    display.removeTransient(key);

    // A folder, a device and a path that cannot be written are refused; the picture stays.
    for (const std::string& bad :
         {dir.path.string(), std::string("/dev/null"), (dir.path / "no/such/p.svg").string()}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(run("GRAPHLOG Svg " + bad), TsRnCommandRunner::kFailed);
        // A refused path must change neither the picture in use nor the state of the log.
        EXPECT_EQ(display.pictureFile(), svg);
        EXPECT_TRUE(display.logOn());
    }
    ASSERT_EQ(run("GRAPHLOG Off"), TsRnCommandRunner::kEnded);
    // Off forgets the picture as well, so turning the log on later does not go on writing to it.
    EXPECT_TRUE(display.pictureFile().empty());
}

// The test drawings of the modeller's sessions, as OPEN reads them: every entity kind
// made with its parts, a number that is not finite refused with its entity named.
TEST_F(Display, OpenReadsTheEntitiesOfADxfFileAndLeavesOutWhatHoldsNoNumber)
{
    struct Case {
        const char* file;
        int entities;
        const char* listed;  // in LIST's output
        const char* problem; // in OPEN's report, or null for none
    };
    // The huge bulge is a finite number and is kept; the bulge that is not a number costs its
    // entity, and the report names the entity, the group and both lines. That file leaves nothing
    // to list, so its LIST text is null.
    const Case cases[] = {
        {"polyface_mesh.dxf", 1, "Polyface mesh: 4 vertices, 2 faces", nullptr},
        {"heavy_polyline.dxf", 1, "X=30.0000  Y=10.0000", nullptr},
        {"spline_and_mesh.dxf", 2, "Number of fit points: 6", nullptr},
        {"lwpolyline_huge_bulge.dxf", 1, "LWPOLYLINE", nullptr},
        {"lwpolyline_nan_bulge.dxf", 0, nullptr, "LWPOLYLINE at line 5 left out: group 42 at line 24 is not finite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TsRnOutput::instance().clear();
        const std::string path = std::string(FW_SOURCE_DIR) + "/tests/fw/data/" + c.file;
        // OPEN ends normally even when an entity is left out; the report tells the loss, not the
        // outcome.
        ASSERT_EQ(run("OPEN " + path), TsRnCommandRunner::kEnded) << output();
        std::vector<TsDbObjectId> ids;
        ASSERT_TRUE(tsrnSpaceEntities(TsApDocManager::instance().curDocument()->database(), ids));
        EXPECT_EQ(static_cast<int>(ids.size()), c.entities);
        if (c.problem != nullptr)
            EXPECT_NE(output().find(c.problem), std::string::npos) << output();
        else
            EXPECT_EQ(output().find("left out"), std::string::npos) << output();
        if (c.listed != nullptr) {
            ASSERT_EQ(run("LIST ALL \"\""), TsRnCommandRunner::kEnded);
            EXPECT_NE(output().find(c.listed), std::string::npos) << output();
        }
        TsApDocManager::instance().closeAll();
    }
    // A block reference names a block the file's entities alone do not give.
    TempDir dir;
    const std::string insert = (dir.path / "insert.dxf").string();
    std::ofstream(insert) << "0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nB\n10\n0\n20\n0\n0\nLINE\n10\n0\n20\n0\n11\n"
                             "1\n21\n1\n0\nENDSEC\n0\nEOF\n";
    TsRnOutput::instance().clear();
    ASSERT_EQ(run("OPEN " + insert), TsRnCommandRunner::kEnded) << output();
    EXPECT_NE(output().find("INSERT at line 5 left out: its block is not read"), std::string::npos) << output();
    std::vector<TsDbObjectId> ids;
    ASSERT_TRUE(tsrnSpaceEntities(TsApDocManager::instance().curDocument()->database(), ids));
    // The LINE after the refused INSERT is still read, so one bad entity does not end the reading.
    EXPECT_EQ(ids.size(), 1u);
    TsApDocManager::instance().closeAll();
    // Not DXF text: refused, nothing opened.
    const std::string junk = (dir.path / "junk.dxf").string();
    // The third line stands where a group code is due, and it is not a number.
    std::ofstream(junk) << "0\nSECTION\nnot a code\n";
    EXPECT_EQ(run("OPEN " + junk), TsRnCommandRunner::kFailed);
    EXPECT_NE(output().find("is not DXF text"), std::string::npos) << output();
}
