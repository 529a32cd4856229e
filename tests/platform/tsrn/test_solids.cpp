// BOX, CYLINDER and SPHERE make 3DSOLID entities with real modeller bodies; MASSPROP and
// LIST say what the modeller makes of them.
#include "HostTestUtil.h"

#include <gkr/api.h>
#include <gkrbridge/gkrbridge.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbKernelHooks.h>
#include <tsdb/entities/TsDb3dSolid.h>
#include <tsdb/entities/TsDbBodyHooks.h>
#include <tsrn/TsRnCommandRunner.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

class Solids : public HostTest {
protected:
    void SetUp() override
    {
        // Installed anew for every test, because some tests replace the hooks with empty ones and
        // one of them leaves them so.
        gkrbridge_install_host_hooks();
        HostTest::SetUp();
    }

    // Runs a command with its answers, as a script gives them.
    static TsRnCommandRunner::Outcome command(const std::vector<std::string>& nameAndAnswers)
    {
        // Each element becomes a line of its own. An element may also hold a command and its
        // answer together, as "SAVEAS " with a path does.
        std::string script;
        for (const std::string& s : nameAndAnswers)
            script += s + "\n";
        answers(script);
        TsRnInputItem item;
        // Takes the command's name off the front of the input. The answers stay behind, where the
        // command finds them when it prompts.
        TsRnInput::instance().next(item);
        return TsRnCommandRunner::run(item.text);
    }

    // Mass properties of each 3DSOLID in model space, in drawing order.
    static std::vector<mass_props> solids()
    {
        std::vector<mass_props> out;
        TsDbBlockTableRecord* ms = nullptr;
        // A model space that cannot be opened gives an empty list, so a caller expecting solids
        // must check the size before it indexes.
        if (tsdbOpenObject(ms, tsrnCurrentDatabase()->modelSpaceId(), TsDb::kForRead) != Tsrn::eOk)
            return out;
        TsDbBlockTableRecordIterator* it = ms->newIterator();
        for (; !it->done(); it->step()) {
            TsDb3dSolid* s = nullptr;
            // Whatever cannot be opened as a 3DSOLID is passed over, so the result counts solids
            // and not entities.
            if (it->getEntity(s, TsDb::kForRead) != Tsrn::eOk)
                continue;
            mass_props p;
            auto* b = dynamic_cast<BODY*>(s->body());
            if (!b || !api_body_mass_pr(b, p).ok())
                p.volume = -1;  // no body: fails every volume check
            out.push_back(p);
            // Each solid is closed before the iterator steps on, and the iterator is deleted while
            // its block is still open.
            s->close();
        }
        delete it;
        ms->close();
        return out;
    }
};

// One command with its answers, and the measures worked out by hand that the modeller's body must
// have.
struct Made {
    std::vector<std::string> script;
    double volume;
    double cx, cy, cz;  // where the centroid must lie
};

TEST_F(Solids, EachCommandMakesASolidOfTheAskedSizeWhereAsked)
{
    // The second box runs from 3,2,1 to 5,5,5: sides 2, 3 and 4 give the volume 24, and the
    // midpoint is 4,3.5,3. The cylinder stands on its centre point, so a height of 5 puts its
    // centroid at z 2.5.
    const Made cases[] = {
        {{"BOX", "0,0,0", "2,3,4"}, 24.0, 1, 1.5, 2},
        {{"BOX", "5,5,5", "3,2,1"}, 24.0, 4, 3.5, 3},  // corners in either order
        {{"CYLINDER", "1,1,0", "2", "5"}, kPi * 4 * 5, 1, 1, 2.5},
        {{"SPHERE", "5,0,-1", "3"}, 4.0 / 3 * kPi * 27, 5, 0, -1},
    };
    for (const Made& c : cases) {
        SCOPED_TRACE(c.script[0] + " " + c.script[1]);
        // Every case starts from a reset host and a new drawing; without that the solids of
        // earlier cases would add to the count of one.
        tsrnReset();
        TsApDocManager::instance().newDocument();
        ASSERT_EQ(command(c.script), TsRnCommandRunner::kEnded) << output();
        const std::vector<mass_props> made = solids();
        ASSERT_EQ(made.size(), 1u);
        // The volume's tolerance grows with the volume, while the centroid's is absolute, because
        // a coordinate may be 0 and a relative tolerance would then allow nothing.
        EXPECT_NEAR(made[0].volume, c.volume, 1e-6 * c.volume);
        EXPECT_NEAR(made[0].centroid.x(), c.cx, 1e-6);
        EXPECT_NEAR(made[0].centroid.y(), c.cy, 1e-6);
        EXPECT_NEAR(made[0].centroid.z(), c.cz, 1e-6);
    }
}

TEST_F(Solids, BadSizesAreRefusedAndMakeNothing)
{
    // The cases cover sizes of zero, below zero, not finite, and too small or too large to model.
    // The flat box has equal y values, so one of its sides is 0.
    const std::vector<std::vector<std::string>> cases = {
        {"BOX", "1,1,1", "1,1,1"},           // coincident corners
        {"BOX", "0,0,0", "2,0,4"},           // flat
        {"BOX", "-1e308,0,0", "1e308,1,1"},  // too far apart to compute
        {"BOX", "0,0,0", "nan,1,1"},
        {"CYLINDER", "0,0,0", "0"},
        {"CYLINDER", "0,0,0", "-2"},
        {"CYLINDER", "0,0,0", "1", "0"},
        {"CYLINDER", "0,0,0", "1", "-3"},
        {"SPHERE", "0,0,0", "nan"},
        {"SPHERE", "0,0,0", "inf"},
        {"SPHERE", "0,0,0", "1e-12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0] + " " + c.back());
        // Any outcome but a normal end will do. The drawing is not reset between cases, so a solid
        // wrongly made by one would also fail those after it.
        EXPECT_NE(command(c), TsRnCommandRunner::kEnded);
        EXPECT_TRUE(solids().empty());
    }
}

TEST_F(Solids, ASolidSurvivesSaveAndReopen)
{
    TempDir dir;
    ASSERT_EQ(command({"CYLINDER", "0,0,2", "1.5", "4"}), TsRnCommandRunner::kEnded);
    ASSERT_EQ(command({"SAVEAS " + dir.file("s.dwg")}), TsRnCommandRunner::kEnded) << output();
    // Opening the file changes the current database, which solids() looks up on each call, so the
    // body measured next comes from the file. Its base at z 2 and height 4 put the centroid at z
    // 4.
    ASSERT_EQ(command({"OPEN " + dir.file("s.dwg")}), TsRnCommandRunner::kEnded) << output();
    const std::vector<mass_props> made = solids();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_NEAR(made[0].volume, kPi * 1.5 * 1.5 * 4, 1e-6);
    EXPECT_NEAR(made[0].centroid.z(), 4.0, 1e-6);
}

TEST_F(Solids, MassPropMeasuresEachSolidAndSaysWhatItCannotMeasure)
{
    ASSERT_EQ(command({"BOX", "0,0,0", "10,20,30"}), TsRnCommandRunner::kEnded);
    ASSERT_EQ(command({"CYLINDER", "0,0,0", "5", "10"}), TsRnCommandRunner::kEnded);
    ASSERT_EQ(command({"LINE", "0,0", "1,1", "\"\""}), TsRnCommandRunner::kEnded);
    // A solid whose body a boolean emptied: it has no lump to measure.
    BODY *blank = nullptr, *tool = nullptr;
    ASSERT_TRUE(api_make_cuboid(1, 1, 1, blank).ok());
    ASSERT_TRUE(api_make_cuboid(1, 1, 1, tool).ok());
    // The tool is one unit wide and moves 5 along x, so it no longer touches the blank. Their
    // intersection is empty, and the blank is left as a body without a lump.
    ASSERT_TRUE(api_apply_transf(tool, translate_transf(vector(5, 0, 0))).ok());
    ASSERT_TRUE(api_intersect(tool, blank).ok());
    auto* empty = new TsDb3dSolid();
    ASSERT_EQ(empty->setBody(blank), Tsrn::eOk);
    TsDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(tsdbOpenObject(ms, tsrnCurrentDatabase()->modelSpaceId(), TsDb::kForWrite), Tsrn::eOk);
    ASSERT_EQ(ms->appendTsDbEntity(empty), Tsrn::eOk);
    // The handle is read after the append that puts the solid in the database and before the solid
    // is closed. It lets the check below find this solid's own entry in the output.
    const std::string emptyHandle = empty->getDbHandle().toString();
    empty->close();
    ms->close();

    // Cleared so that the checks see only what MASSPROP writes and not the echo of the commands
    // before it.
    TsRnOutput::instance().clear();
    ASSERT_EQ(command({"MASSPROP", "ALL", "\"\""}), TsRnCommandRunner::kEnded) << output();
    // For sides 10, 20 and 30 the volume is 6000, the surface is 2 * (200 + 300 + 600) = 2200, and
    // the centroid is half of each side.
    EXPECT_NE(output().find("  Volume:        6000.0000\n"
                            "  Surface area:  2200.0000\n"
                            "  Centroid:      5.0000,10.0000,15.0000\n"
                            "  Bounding box:  0.0000,0.0000,0.0000 to 10.0000,20.0000,30.0000\n"),
              std::string::npos)
        << output();
    // With radius 5 and height 10 the volume is 250 pi = 785.3982. The surface is two discs of 25
    // pi and a side of 100 pi, together 150 pi = 471.2389.
    EXPECT_NE(output().find("  Volume:        785.3982\n"
                            "  Surface area:  471.2389\n"
                            "  Centroid:      0.0000,0.0000,5.0000\n"
                            "  Bounding box:  -5.0000,-5.0000,0.0000 to 5.0000,5.0000,10.0000\n"),
              std::string::npos)
        << output();
    EXPECT_NE(output().find("3DSOLID  Handle = " + emptyHandle + "\n  It holds no solid to measure.\n"),
              std::string::npos)
        << output();
    // Only the line is counted here. The emptied solid is still a 3DSOLID and gets its own message
    // instead.
    EXPECT_NE(output().find("1 object is not a 3D solid, body or part.\n"), std::string::npos) << output();

    // Volumes are not lengths: in feet and inches they are still decimals.
    ASSERT_EQ(command({"LUNITS", "4"}), TsRnCommandRunner::kEnded);
    TsRnOutput::instance().clear();
    ASSERT_EQ(command({"MASSPROP", "ALL", "\"\""}), TsRnCommandRunner::kEnded) << output();
    // The centroid is a position and follows the length format: 15 inches become 1'-3", while
    // volume and area keep their four decimals.
    EXPECT_NE(output().find(
                  "  Volume:        6000.0000\n  Surface area:  2200.0000\n  Centroid:      0'-5\",0'-10\",1'-3\"\n"),
              std::string::npos)
        << output();

    // Without the modeller there is nothing to measure with.
    tsdbSetBodyHooks(TsDbBodyHooks{});
    TsRnOutput::instance().clear();
    EXPECT_EQ(command({"MASSPROP", "ALL", "\"\""}), TsRnCommandRunner::kFailed);
    EXPECT_NE(output().find("no solid modeller is loaded"), std::string::npos) << output();
}

TEST_F(Solids, ListSaysWhatTheKernelMakesOfAReopenedSolid)
{
    TempDir dir;
    ASSERT_EQ(command({"CYLINDER", "0,0,2", "1.5", "4"}), TsRnCommandRunner::kEnded);
    ASSERT_EQ(command({"SAVEAS " + dir.file("s.dwg")}), TsRnCommandRunner::kEnded) << output();
    ASSERT_EQ(command({"OPEN " + dir.file("s.dwg")}), TsRnCommandRunner::kEnded) << output();
    TsRnOutput::instance().clear();
    ASSERT_EQ(command({"LIST", "ALL", "\"\""}), TsRnCommandRunner::kEnded);
    // The three faces are the side and two discs. Two circles and the seam between them make three
    // edges, and the seam's ends are the two vertices.
    EXPECT_NE(output().find("Modeler body: 1 lump, 1 shell, 3 faces, 3 edges, 2 vertices\n"), std::string::npos)
        << output();

    // Without the kernel the filed bytes are all there is.
    tsdbSetKernelHooks(TsDbKernelHooks{});
    // The drawing is opened again after the kernel hooks are gone, so that the solid is read
    // without a kernel; one loaded earlier could already have its body.
    ASSERT_EQ(command({"OPEN " + dir.file("s.dwg")}), TsRnCommandRunner::kEnded) << output();
    TsRnOutput::instance().clear();
    ASSERT_EQ(command({"LIST", "ALL", "\"\""}), TsRnCommandRunner::kEnded);
    // The hooks go back as soon as LIST has run. Its text is already in the output, so the checks
    // that follow do not depend on them.
    gkrbridge_install_host_hooks();
    EXPECT_NE(output().find("bytes, kernel not loaded)\n"), std::string::npos) << output();
    EXPECT_EQ(output().find("Modeler body"), std::string::npos) << output();
}

} // namespace
