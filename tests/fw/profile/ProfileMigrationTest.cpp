// Loops found in a sketch, and a re-found loop taking over the numbers of the
// loop it replaces.
#include "ProfileTestSupport.h"

#include "profile/FwPartEdgePick.h"

#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

TEST(ProfileSelection, EveryClosedLoopOfTheSketchBecomesADescriptor)
{
    ProfileFixture f;
    f.rectangle(0, 0, 10, 10);
    f.circle(5, 5, 2);
    f.chain({{20, 0, 0}, {24, 0, 0}}); // an open chain is no loop
    TsFwProfileDescriptorTsMePtrList found;
    ASSERT_EQ(TsFwClosedProfile2d::selectProfile(DbRef<TsFwConstraintGroup>(f.group), found), 1);
    ASSERT_EQ(found.size(), 2u);
    std::vector<int> lengths;
    for (const TsFwProfileDescriptor* d : found)
        lengths.push_back(d->length());
    std::sort(lengths.begin(), lengths.end());
    EXPECT_EQ(lengths, (std::vector<int>{1, 8}));
    const TsDbObjectId id = f.addFeature(
        new TsFwClosedProfile2d(DbRef__TsFwPart(f.part), f.plane, DbRef<TsFwConstraintGroup>(f.group), found), "P1");
    DbRef<TsFwClosedProfile2d> p(id, TsDb::kForWrite);
    BODY* sheet = nullptr;
    ASSERT_EQ(p->getLaminarBody(sheet, false), 0);
    ENTITY_LIST one;
    one.add(sheet);
    EXPECT_NEAR(areaOf(one), 100 - 4 * 3.14159265358979323846, 1e-6);
    deleteBodies(one);
}

TEST(ProfileSelection, ASketchWithoutALoopGivesNone)
{
    ProfileFixture f;
    f.chain({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}});
    TsFwProfileDescriptorTsMePtrList found;
    EXPECT_EQ(TsFwClosedProfile2d::selectProfile(DbRef<TsFwConstraintGroup>(f.group), found), 0);
    EXPECT_TRUE(found.empty());
}

// A sketch without a loop is closed with the part edges the user picks (here
// a triangle the pick adds); a pick that does not close it hands nothing out.
TEST(ProfileSelection, ASketchWithoutALoopIsClosedWithPickedPartEdges)
{
    for (const Fw::Status answer : {Fw::eOk, static_cast<Fw::Status>(5014)}) {
        SCOPED_TRACE(answer);
        ProfileFixture f;
        f.chain({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}});
        int asked = 0;
        FwProfile::setPartEdgePicker([&](const DbRef<TsFwConstraintGroup>& g, TsFwConstrainedGeometryTsMeDbRefArray& made,
                                         TsFwProfileDescriptorTsMePtrList& out, int mode) {
            ++asked;
            EXPECT_EQ(mode, FwProfile::kCloseProfile);
            EXPECT_EQ(g.id(), f.group);
            const auto loop = f.polygon({{10, 0, 0}, {14, 0, 0}, {14, 3, 0}});
            made.append(loop[5].id());
            out.push_back(new TsFwProfileDescriptor(loop));
            return answer;
        });
        TsRnOutput::instance().clear();
        TsFwProfileDescriptorTsMePtrList found;
        TsFwConstrainedGeometryTsMeDbRefArray fromEdges;
        const int selected = TsFwClosedProfile2d::selectProfile(DbRef<TsFwConstraintGroup>(f.group), found, fromEdges);
        FwProfile::setPartEdgePicker(nullptr);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(selected, answer == Fw::eOk ? 1 : 0);
        EXPECT_EQ(found.size(), answer == Fw::eOk ? 1u : 0u);
        EXPECT_EQ(fromEdges.length(), 1);
        EXPECT_EQ(TsRnOutput::instance().text().find("does not form a closed profile") != std::string::npos,
                  answer != Fw::eOk);
        for (TsFwProfileDescriptor* d : found)
            delete d;
    }
}

// Entry k of the old loop's curves matched with entry k of the new one's.
void match(TsFwConstrainedGeometryTsMeDbRefArray& oldM, TsFwConstrainedGeometryTsMeDbRefArray& newM,
           const TsDbObjectId& o, const TsDbObjectId& n)
{
    oldM.append(o);
    newM.append(n);
}

TEST(ProfileMigration, ALineSplitInTwoKeepsTheNumbersOfTheRest)
{
    ProfileFixture f;
    // Old: P0 L0 P1 L1 P2 L2 P3 L3 around (0,0) (4,0) (4,3) (0,3).
    const TsFwProfileDescriptor old(f.polygon({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}}));
    // New: the bottom line split at (2,0).
    TsFwProfileDescriptor next(f.polygon({{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}}));
    TsFwConstrainedGeometryTsMeDbRefArray oldM, newM;
    for (int k : {1, 2, 3})
        match(oldM, newM, old.geometry()[2 * k + 1].id(), next.geometry()[2 * k + 3].id());
    old.migrateIndexTo(next, oldM, newM);
    ASSERT_EQ(next.length(), 10);
    // Kept corners and lines: (0,0)=0, (4,0)=2, right=3, (4,3)=4, top=5, (0,3)=6, left=7.
    EXPECT_EQ(next.geometry()[0].id(), next.geometry()[0].id());
    const std::vector<int> kept{next.index(0), next.index(4), next.index(5), next.index(6),
                                next.index(7), next.index(8), next.index(9)};
    EXPECT_EQ(kept, (std::vector<int>{0, 2, 3, 4, 5, 6, 7}));
    // The two halves and the new point get fresh numbers above every old one.
    std::set<int> fresh{next.index(1), next.index(2), next.index(3)};
    EXPECT_EQ(fresh.size(), 3u);
    EXPECT_GT(*fresh.begin(), 9);
    // The points found are matched for the loops that follow.
    EXPECT_EQ(oldM.length(), 3 + 4);
}

TEST(ProfileMigration, AnArcReplacingALineBetweenKeptCornersTakesItsNumber)
{
    ProfileFixture f;
    const TsFwProfileDescriptor old(f.polygon({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}}));
    // New loop built starting at another corner: the arc first.
    const TsDbObjectId arc = f.arcNode({4, 0, 0}, {5, 1.5, 0}, {4, 3, 0});
    const TsDbObjectId top = f.lineNode({4, 3, 0}, {0, 3, 0});
    const TsDbObjectId left = f.lineNode({0, 3, 0}, {0, 0, 0});
    const TsDbObjectId bottom = f.lineNode({0, 0, 0}, {4, 0, 0});
    TsFwProfileDescriptor next(f.loopOf({arc, top, left, bottom}, true));
    TsFwConstrainedGeometryTsMeDbRefArray oldM, newM;
    match(oldM, newM, old.geometry()[1].id(), bottom);
    match(oldM, newM, old.geometry()[5].id(), top);
    match(oldM, newM, old.geometry()[7].id(), left);
    old.migrateIndexTo(next, oldM, newM);
    // It starts at the old start corner and follows the old order.
    ASSERT_EQ(next.length(), 8);
    EXPECT_EQ(next.geometry()[1].id(), bottom);
    EXPECT_EQ(next.geometry()[3].id(), arc);
    std::vector<int> numbers;
    for (int i = 0; i < 8; ++i)
        numbers.push_back(next.index(i));
    EXPECT_EQ(numbers, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(ProfileMigration, LoopsAreEqualOnlyWithTheSameOrigins)
{
    ProfileFixture f;
    const TsFwProfileDescriptor a(f.rectangle(0, 0, 1, 1));
    const TsFwProfileDescriptor b(f.rectangle(0, 0, 1, 1));
    EXPECT_EQ(a == a, 1);
    EXPECT_EQ(a == b, 0);
    EXPECT_EQ(a.isMatch(a, 1), 1);
    EXPECT_EQ(a.isMatch(b, 1), 0);
}

} // namespace
