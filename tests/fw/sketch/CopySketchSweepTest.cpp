// The copy-sketch command on a sweep, which consumes a profile and a 2D path:
// the choice between them is asked, cancelled, and the path copied.
#include "SweepFixture.h"

#include "feature/TsFwVolumeFeat.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "sketch/commands/FwCopySketch.h"
#include "sketch/commands/FwSketchQueries.h"

#include <tsme/CommandData.h>
#include <tsrn/TsEdUcs.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnInput.h>

#include <functional>
#include <string>

namespace {

std::function<void()> gRun;

struct CopySweepFixture : SweepFixture {
    DbRef<TsFwVolFeatWithTrim> made;

    CopySweepFixture()
    {
        path2d({lineNode({0, 0, 0}, {10, 0, 0})});
        EXPECT_EQ(circleProfile(position(0, 0, 0), unit_vector(1, 0, 0), 1), Fw::eOk);
        auto t = traits(0, TsFwVolumeFeat::kJoin);
        EXPECT_EQ(sweep(*t, made), Fw::eOk) << TsRnOutput::instance().text();
    }
    ~CopySweepFixture() { tsedSetCurrentUCS(TsGeMatrix3d()); }

    // `run` as a command with the answers; what it printed.
    static std::string answering(const std::vector<std::string>& answers, const std::function<void()>& run)
    {
        for (const std::string& a : answers)
            TsRnInput::instance().push(a);
        TsRnOutput::instance().clear();
        gRun = run;
        TsRnCommandRunner::invoke("KVCOPYSKETCH", [] { gRun(); });
        gRun = nullptr;
        TsRnInput::instance().clear();
        return TsRnOutput::instance().text();
    }
    // The part's unerased 2D paths.
    int paths() const
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        TsFwFeatureTsMeDbRefArray found;
        p->getFeature(TsFwPath2d::desc(), found);
        int n = 0;
        for (int i = 0; i < found.length(); ++i)
            n += tsmePeekObject(found[i].id())->isErased() ? 0 : 1;
        return n;
    }
};

} // namespace

// Enter or "Profile" gives the profile, "pAth" the path; cancel answers 5014 with no sketch.
TEST(CopySketch, ASweepAsksForItsProfileOrItsPath)
{
    CopySweepFixture f;
    ASSERT_FALSE(f.made.isNull());
    struct Row {
        const char* answer;
        Fw::Status status;
        TsDbObjectId sketch;
    } const rows[] = {
        {"", Fw::eOk, f.profile.id()},
        {"Profile", Fw::eOk, f.profile.id()},
        {"pAth", Fw::eOk, f.path.id()},
        {"^C", Fw::eCancelled, TsDbObjectId()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.answer);
        Fw::Status st = Fw::eGenericError;
        DbRef<TsMeDGrNode> sketch(f.made.id()); // cleared first
        const std::string printed = CopySweepFixture::answering(
            {row.answer}, [&] { st = getSketchToCopy(DbRef<TsMeDGrNode>(f.made.id()), sketch); });
        EXPECT_EQ(st, row.status);
        EXPECT_EQ(sketch.id(), row.sketch);
        EXPECT_NE(printed.find("Enter an option [Profile/pAth] <Profile>: "), std::string::npos) << printed;
    }
}

// Under the Feature option the sweep's path is copied as a path of its own;
// cancelled at the choice, the command changes nothing.
TEST(CopySketch, TheFeatureOptionCopiesASweepsPath)
{
    CopySweepFixture f;
    ASSERT_FALSE(f.made.isNull());
    // The UCS on the current sketch plane (the profile's, across the path).
    DbRef<TsFwDatumOrientedPlane> plane;
    getCurrentSketchPlane(plane, 0);
    {
        DbRef<TsFwDatumOrientedPlane> p(plane.id(), TsDb::kForRead);
        ASSERT_TRUE(p.isOpen());
        ASSERT_EQ(tsedSetCurrentUCS(p->getTransform()), Tsrn::eOk);
    }
    int status = -1;
    const auto copy = [&](const std::vector<std::string>& answers) {
        CommandData::cmdData().addObjectId("KVBROWSERACTION", f.made.id());
        const std::string printed = CopySweepFixture::answering(answers, [&] { status = onCopySketch(); });
        CommandData::cmdData().clearAll();
        return printed;
    };
    std::string printed = copy({"Feature", "^C"});
    EXPECT_EQ(status, 1013) << printed;
    EXPECT_NE(printed.find("[Profile/pAth]"), std::string::npos) << printed;
    EXPECT_EQ(f.paths(), 1);

    printed = copy({"Feature", "pAth", "5,20,0", ""});
    EXPECT_EQ(status, 0) << printed;
    EXPECT_EQ(f.paths(), 2) << printed;
}
