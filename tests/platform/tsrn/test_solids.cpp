// BOX, CYLINDER and SPHERE make 3DSOLID entities with real modeller bodies.
#include "HostTestUtil.h"

#include <gkr/api.h>
#include <gkrbridge/gkrbridge.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDb3dSolid.h>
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
        gkrbridge_install_host_hooks();
        HostTest::SetUp();
    }

    // Runs a command with its answers, as a script gives them.
    static TsRnCommandRunner::Outcome command(const std::vector<std::string>& nameAndAnswers)
    {
        std::string script;
        for (const std::string& s : nameAndAnswers)
            script += s + "\n";
        answers(script);
        TsRnInputItem item;
        TsRnInput::instance().next(item);
        return TsRnCommandRunner::run(item.text);
    }

    // Mass properties of each 3DSOLID in model space, in drawing order.
    static std::vector<mass_props> solids()
    {
        std::vector<mass_props> out;
        TsDbBlockTableRecord* ms = nullptr;
        if (tsdbOpenObject(ms, tsrnCurrentDatabase()->modelSpaceId(), TsDb::kForRead) != Tsrn::eOk)
            return out;
        TsDbBlockTableRecordIterator* it = ms->newIterator();
        for (; !it->done(); it->step()) {
            TsDb3dSolid* s = nullptr;
            if (it->getEntity(s, TsDb::kForRead) != Tsrn::eOk)
                continue;
            mass_props p;
            auto* b = dynamic_cast<BODY*>(s->body());
            if (!b || !api_body_mass_pr(b, p).ok())
                p.volume = -1;  // no body: fails every volume check
            out.push_back(p);
            s->close();
        }
        delete it;
        ms->close();
        return out;
    }
};

struct Made {
    std::vector<std::string> script;
    double volume;
    double cx, cy, cz;  // where the centroid must lie
};

TEST_F(Solids, EachCommandMakesASolidOfTheAskedSizeWhereAsked)
{
    const Made cases[] = {
        {{"BOX", "0,0,0", "2,3,4"}, 24.0, 1, 1.5, 2},
        {{"BOX", "5,5,5", "3,2,1"}, 24.0, 4, 3.5, 3},  // corners in either order
        {{"CYLINDER", "1,1,0", "2", "5"}, kPi * 4 * 5, 1, 1, 2.5},
        {{"SPHERE", "5,0,-1", "3"}, 4.0 / 3 * kPi * 27, 5, 0, -1},
    };
    for (const Made& c : cases) {
        SCOPED_TRACE(c.script[0] + " " + c.script[1]);
        tsrnReset();
        TsApDocManager::instance().newDocument();
        ASSERT_EQ(command(c.script), TsRnCommandRunner::kEnded) << output();
        const std::vector<mass_props> made = solids();
        ASSERT_EQ(made.size(), 1u);
        EXPECT_NEAR(made[0].volume, c.volume, 1e-6 * c.volume);
        EXPECT_NEAR(made[0].centroid.x(), c.cx, 1e-6);
        EXPECT_NEAR(made[0].centroid.y(), c.cy, 1e-6);
        EXPECT_NEAR(made[0].centroid.z(), c.cz, 1e-6);
    }
}

TEST_F(Solids, BadSizesAreRefusedAndMakeNothing)
{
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
        EXPECT_NE(command(c), TsRnCommandRunner::kEnded);
        EXPECT_TRUE(solids().empty());
    }
}

TEST_F(Solids, ASolidSurvivesSaveAndReopen)
{
    TempDir dir;
    ASSERT_EQ(command({"CYLINDER", "0,0,2", "1.5", "4"}), TsRnCommandRunner::kEnded);
    ASSERT_EQ(command({"SAVEAS " + dir.file("s.dwg")}), TsRnCommandRunner::kEnded) << output();
    ASSERT_EQ(command({"OPEN " + dir.file("s.dwg")}), TsRnCommandRunner::kEnded) << output();
    const std::vector<mass_props> made = solids();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_NEAR(made[0].volume, kPi * 1.5 * 1.5 * 4, 1e-6);
    EXPECT_NEAR(made[0].centroid.z(), 4.0, 1e-6);
}

} // namespace
