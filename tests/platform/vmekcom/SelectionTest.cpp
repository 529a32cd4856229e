// The common selection bases: the four refusal counts and their messages, and the
// faces under a pick point for the toolkit's face picks.
#include <vmekcom/ComSelection.h>
#include <vmekcom/VmekComUtil.h>

#include <gkrbridge/gkrbridge.h>
#include <tsdb/TdsName.h>
#include <tsdb/entities/TsDbSubentId.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnHost.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Each test starts from a set of its own, so counts left by one test can't reach another.
ComSelectionSet makeSet() { return ComSelectionSet("Select: ", "test", 1, 1, CI_Bitfield{0}, 0, 0); }

// A nonzero `single` asks for the wording for one pick, whatever the count has reached; 0 lets the
// count choose between singular and plural.
std::vector<std::string> messages(ComSelectionSet& set, int single)
{
    std::vector<std::string> m;
    set.getFilterMessages(m, single);
    return m;
}

TEST(ComSelectionSetTest, EachCountGivesItsMessageSingularOrPlural)
{
    struct Case {
        ComSelectionSet::Statistic statistic;
        const char* one;
        const char* three;
    };
    const Case cases[] = {
        {ComSelectionSet::kNotOnActivePart, "The pick is not on the active part.",
         "3 picks were not on the active part."},
        {ComSelectionSet::kDuplicateFeature, "That feature is already selected.", "3 features were already selected."},
        {ComSelectionSet::kFailedFeatureFilter, "That feature is not of a kind this selection takes.",
         "3 features were not of a kind this selection takes."},
        {ComSelectionSet::kNotInProfile, "That sketch geometry belongs to no profile.",
         "3 sketch entities belong to no profile."},
    };
    // A new set for each row, or the check at the end that the other statistics are still 0 would
    // see the counts of earlier rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.one);
        ComSelectionSet set = makeSet();
        EXPECT_TRUE(messages(set, 0).empty());
        set.countFiltered(c.statistic);
        EXPECT_EQ(set.filterStat(c.statistic), 1);
        EXPECT_EQ(messages(set, 0), std::vector<std::string>{c.one});
        // Adds to the count rather than replacing it: 1 + 2 = 3, which brings the plural message
        // with its number.
        set.countFiltered(c.statistic, 2);
        EXPECT_EQ(messages(set, 0), std::vector<std::string>{c.three});
        EXPECT_EQ(messages(set, 1), std::vector<std::string>{c.one}); // asked for one pick
        // Only this statistic counted.
        for (int other = 0; other < ComSelectionSet::kStatisticCount; ++other)
            if (other != c.statistic)
                EXPECT_EQ(set.filterStat(static_cast<ComSelectionSet::Statistic>(other)), 0);
    }
}

// The counts are made in the reverse of the order expected from the messages, so the result shows
// that the set orders them itself and not by when they were counted.
TEST(ComSelectionSetTest, MessagesFollowTheirOrderAndResetClearsThem)
{
    ComSelectionSet set = makeSet();
    set.countFiltered(ComSelectionSet::kNotInProfile);
    set.countFiltered(ComSelectionSet::kNotOnActivePart, 2);
    const std::vector<std::string> m = messages(set, 0);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0], "2 picks were not on the active part.");
    EXPECT_EQ(m[1], "That sketch geometry belongs to no profile.");
    set.resetFilterStats();
    EXPECT_TRUE(messages(set, 0).empty());
    for (int s = 0; s < ComSelectionSet::kStatisticCount; ++s)
        EXPECT_EQ(set.filterStat(static_cast<ComSelectionSet::Statistic>(s)), 0);
}

// INT_MAX + 5 would overflow a signed int, so the count has to stay at INT_MAX. A negative amount
// and statistics outside the enum's range change nothing, and asking for the count of
// kStatisticCount gives 0.
TEST(ComSelectionSetTest, CountsStopAtTheLargestIntAndIgnoreNonsense)
{
    ComSelectionSet set = makeSet();
    set.countFiltered(ComSelectionSet::kDuplicateFeature, INT_MAX);
    set.countFiltered(ComSelectionSet::kDuplicateFeature, 5);
    EXPECT_EQ(set.filterStat(ComSelectionSet::kDuplicateFeature), INT_MAX);
    set.countFiltered(ComSelectionSet::kFailedFeatureFilter, -4);
    set.countFiltered(ComSelectionSet::kStatisticCount, 1);
    set.countFiltered(static_cast<ComSelectionSet::Statistic>(-1), 1);
    EXPECT_EQ(set.filterStat(ComSelectionSet::kFailedFeatureFilter), 0);
    EXPECT_EQ(set.filterStat(ComSelectionSet::kStatisticCount), 0);
}

// Gives each test a host with one new, empty document, so that bodies can be made by running
// commands as a user would. The host is a shared instance, which is why it is reset both before
// and after a test.
class HostBodies : public ::testing::Test {
protected:
    void SetUp() override
    {
        gkrbridge_install_host_hooks();
        tsrnInitialize();
        tsrnReset();
        TsApDocManager::instance().newDocument();
    }
    void TearDown() override { tsrnReset(); }

    // Runs one command line through the script input and returns the id of the drawing's last
    // entity, which after a drawing command is the one just made. With no entity left the id stays
    // as constructed. After ERASE the result doesn't name the erased entity, so callers drop it.
    static TsDbObjectId command(const std::string& line)
    {
        std::string err;
        TsRnInput::instance().loadScript(line, &err);
        TsRnInputItem item;
        TsRnInput::instance().next(item);
        EXPECT_EQ(TsRnCommandRunner::run(item.text), TsRnCommandRunner::kEnded) << TsRnOutput::instance().text();
        tds_name n;
        TsDbObjectId id;
        if (tsdbEntLast(n) == TSRT_NORM)
            tsdbGetObjectId(id, n);
        return id;
    }
};

// verifyCB answers 1 to accept and 0 to refuse, and reports the same through `keep`. A selection
// with no entity at all is accepted; one whose entity has been erased since is refused.
TEST_F(HostBodies, ASelectionOfAnErasedEntityIsRefused)
{
    const TsDbObjectId box = command("BOX 0,0,0 10,20,30");
    ComSelectionSet set = makeSet();
    std::unique_ptr<CI_Selection> sel(set.newSelection(nullptr));
    ASSERT_NE(dynamic_cast<ComSelection*>(sel.get()), nullptr);
    // Neither answer is -1, so the checks below show that the call really wrote it.
    int keep = -1;
    EXPECT_EQ(sel->verifyCB(&set, keep), 1) << "a point pick without an entity";
    sel->entity = box;
    EXPECT_EQ(sel->verifyCB(&set, keep), 1);
    EXPECT_EQ(keep, 1);
    command("ERASE " + box.handle().toString() + " \"\"");
    EXPECT_EQ(sel->verifyCB(&set, keep), 0);
    EXPECT_EQ(keep, 0);
    // copy() hands over a new object that the caller owns, and it must keep the derived type.
    std::unique_ptr<CI_Selection> copy(sel->copy());
    EXPECT_NE(dynamic_cast<ComSelection*>(copy.get()), nullptr);
}

TEST_F(HostBodies, FacesUnderAPickOfEveryGivenBodyNearestFirst)
{
    const TsDbObjectId low = command("BOX 0,0,0 10,20,5");
    const TsDbObjectId high = command("BOX 0,0,10 10,20,15");
    // Not a body: in a list it is passed over without failing the call and adds no faces.
    const TsDbObjectId line = command("LINE 0,0 5,5 \"\"");
    TsDbFullSubentPath* paths = nullptr;
    int n = 0;
    // The last argument asks for all faces under the pick; false gives only the nearest. The
    // pick's own z of 0 doesn't limit the search, as faces up to z = 15 are found. From above the
    // faces lie at z = 15, 10, 5 and 0.
    ASSERT_EQ(VmekComUtil::getFacesFromPick({low, line, high}, TsGePoint3d(5, 10, 0), paths, n, true), Tsrn::eOk);
    // Looking down: the high box's top and bottom, then the low box's.
    ASSERT_EQ(n, 4);
    const TsDbObjectId owners[] = {high, high, low, low};
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(paths[i].objectIds(), std::vector<TsDbObjectId>{owners[i]}) << i;
        EXPECT_EQ(paths[i].subentId().type(), TsDb::kFaceSubentType);
    }
    // Top and bottom must be two different faces, not one reported twice.
    EXPECT_NE(paths[0].subentId().index(), paths[1].subentId().index());
    // The array belongs to the caller and is freed before `paths` is used for the next call. When
    // no face is found it is null and there is nothing to free.
    delete[] paths;
    ASSERT_EQ(VmekComUtil::getFacesFromPick({low, high}, TsGePoint3d(5, 10, 0), paths, n, false), Tsrn::eOk);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(paths[0].objectIds().front(), high);
    delete[] paths;
    // Beside the boxes: none.
    ASSERT_EQ(VmekComUtil::getFacesFromPick({low, high}, TsGePoint3d(50, 10, 0), paths, n, true), Tsrn::eOk);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(paths, nullptr);
}

TEST_F(HostBodies, FacesOfOneBodyThroughItsReferences)
{
    const TsDbObjectId box = command("BOX 0,0,0 10,20,30");
    // Shown through a reference at 100,0 turned 90 degrees: (x,y) -> (100-y, x).
    TsGeMatrix3d toWorld =
        TsGeMatrix3d::translation(TsGeVector3d(100, 0, 0)) * TsGeMatrix3d::rotation(std::numbers::pi / 2, TsGeVector3d(0, 0, 1));
    const TsDbObjectId ref = command("LINE 0,0 1,1 \"\""); // stands for the reference's id
    TsDbFullSubentPath* paths = nullptr;
    int n = 0;
    // The rotation applies first, then the move, so the box's x 0..10, y 0..20 shows at x 80..100,
    // y 0..10. The pick (90, 5) goes back to (5, 10) in the box, inside it, and meets its top and
    // bottom.
    ASSERT_EQ(VmekComUtil::getFacesFromPick(box, TsGePoint3d(90, 5, 0), {ref, box}, toWorld, paths, n, true),
              Tsrn::eOk);
    ASSERT_EQ(n, 2);
    // Each result carries the whole path as given, from the reference down to the body, not just
    // the body's id.
    EXPECT_EQ(paths[0].objectIds(), (std::vector<TsDbObjectId>{ref, box}));
    delete[] paths;
    // Where the box lies untransformed, nothing of it shows through the reference.
    ASSERT_EQ(VmekComUtil::getFacesFromPick(box, TsGePoint3d(5, 10, 0), {ref, box}, toWorld, paths, n, true),
              Tsrn::eOk);
    EXPECT_EQ(n, 0);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    TsGeMatrix3d broken = toWorld;
    broken(0, 0) = nan;
    // A scale of 0 flattens everything to a point and has no inverse, so a pick can't be taken
    // back into the body's space.
    TsGeMatrix3d flat = TsGeMatrix3d::scaling(0.0);
    struct Bad {
        const char* label;
        TsGePoint3d pick;
        std::vector<TsDbObjectId> path;
        TsGeMatrix3d xform;
    };
    // Each row spoils one input and leaves the others good, so a refusal can be traced to that
    // input. The far pick is finite, yet still refused for its size; the path must end with the
    // body itself.
    const Bad bad[] = {
        {"NaN pick", TsGePoint3d(nan, 5, 0), {box}, toWorld},
        {"far pick", TsGePoint3d(1e300, 5, 0), {box}, toWorld},
        {"path not ending with the body", TsGePoint3d(90, 5, 0), {box, ref}, toWorld},
        {"transform not finite", TsGePoint3d(90, 5, 0), {box}, broken},
        {"singular transform", TsGePoint3d(90, 5, 0), {box}, flat},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.label);
        EXPECT_EQ(VmekComUtil::getFacesFromPick(box, b.pick, b.path, b.xform, paths, n, true), Tsrn::eInvalidInput);
        EXPECT_EQ(n, 0);
    }
    // The overload taking a list of bodies checks its pick in the same way.
    EXPECT_EQ(VmekComUtil::getFacesFromPick({box}, TsGePoint3d(nan, 0, 0), paths, n, true), Tsrn::eInvalidInput);
    // Not a body, and an erased body.
    EXPECT_EQ(VmekComUtil::getFacesFromPick(ref, TsGePoint3d(0.5, 0.5, 0), {}, TsGeMatrix3d(), paths, n, true),
              Tsrn::eInvalidInput);
    // The same pick would hit the box if it still existed; only the erasing makes the input
    // invalid.
    command("ERASE " + box.handle().toString() + " \"\"");
    EXPECT_EQ(VmekComUtil::getFacesFromPick(box, TsGePoint3d(5, 10, 0), {}, TsGeMatrix3d(), paths, n, true),
              Tsrn::eInvalidInput);
}

} // namespace
