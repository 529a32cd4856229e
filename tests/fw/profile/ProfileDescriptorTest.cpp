// Profile descriptors: loop order, segment numbers, the tags of the wire they
// build, filing.
#include "ProfileTestSupport.h"

#include "depid/ATTRIB_PROFTAG.h"
#include "depmgr/TsFwComputeAsNormalContext.h"

#include <gkr/api.h>

#include <gtest/gtest.h>

namespace {

// Checks how a profile descriptor numbers its loop and carries those numbers into the kernel wire.
// Segment numbers and the loop index together give the tags that buildWire puts on vertices and
// edges, which tagsAlong reads back in order from a start point. The later tests follow the same
// numbers through copying, assignment, profile validation and a save and reopen. Wires and sheets
// handed out belong to the test, which deletes them.
TEST(ProfileDescriptor, TagsFollowTheLoopFromItsFirstPoint)
{
    struct Case {
        const char* name;
        int loopIndex;
        std::vector<int> tags;
    };
    // A tag is the loop index times 1024 plus the segment number: in loop 2, P0 gets 2 * 1024 + 0
    // = 2048 and A1 gets 2048 + 3 = 2051.
    const Case cases[] = {
        {"loop 0", 0, {0, 1, 2, 3}},
        {"loop 2", 2, {2048, 2049, 2050, 2051}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileFixture f;
        // Two half circles: P0, A0, P1, A1.
        TsFwProfileDescriptor d(f.arcs({{1, 0, 0}, {-1, 0, 0}}, {{0, 1, 0}, {0, -1, 0}}));
        ASSERT_EQ(d.length(), 4);
        d.setLoopIndex(c.loopIndex);
        BODY* wire = nullptr;
        ASSERT_EQ(d.buildWire(0, wire), 0);
        // Two edges carry two of the four tags; the other two sit on the vertices.
        EXPECT_EQ(wire->entities(GK_EDGE).size(), 2u);
        EXPECT_EQ(tagsAlong(wire, position(1, 0, 0)), c.tags);
        api_del_entity(wire);
    }
}

TEST(ProfileDescriptor, AnOpenChainIsAnOpenTaggedWire)
{
    ProfileFixture f;
    TsFwProfileDescriptor d(f.chain({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}}));
    BODY* wire = nullptr;
    ASSERT_EQ(d.buildWire(0, wire), 0);
    // Three points and two lines give five tags, and the end point has its own because the chain
    // does not return to its start.
    EXPECT_EQ(tagsAlong(wire, position(0, 0, 0)), (std::vector<int>{0, 1, 2, 3, 4}));
    BODY* sheet = nullptr;
    EXPECT_EQ(d.getSurfaceBody(sheet), 5001); // nothing to cover
    EXPECT_EQ(sheet, nullptr);
    api_del_entity(wire);
}

TEST(ProfileDescriptor, ALoneCircleTurnsWithTheProfile)
{
    ProfileFixture f;
    TsFwProfileDescriptor d(f.circle(0, 0, 3));
    ASSERT_EQ(d.length(), 1);
    for (int reversed : {0, 1}) {
        SCOPED_TRACE(reversed);
        BODY* wire = nullptr;
        ASSERT_EQ(d.buildWire(reversed, wire), 0);
        ASSERT_EQ(wire->entities(GK_EDGE).size(), 1u);
        auto* e = static_cast<EDGE*>(wire->entities(GK_EDGE)[0]);
        // The cast holds only because the loop is a circle, whose edge lies on an ellipse curve.
        const auto& el = static_cast<const ellipse&>(e->geometry()->equation());
        // Reversing a lone circle cannot reorder its segments, so the turn shows in the normal,
        // which flips from +z to -z.
        EXPECT_EQ(el.normal.z() > 0, reversed == 0);
        // Starts at a value that is not expected, so a tag that was never written cannot pass for
        // 0.
        std::uint16_t tag = 99;
        EXPECT_TRUE(FwDepId::profileTag(e->start(), tag));
        EXPECT_EQ(tag, 0);
        api_del_entity(wire);
    }
}

TEST(ProfileDescriptor, ASegmentNumberAbove1023FitsOnlyLoopZero)
{
    ProfileFixture f;
    auto* big = new TsFwProfileDescriptor(f.rectangle(0, 0, 10, 10));
    // 1024 is the first number that no longer fits below the loop's part of the tag. In loop 1 it
    // would give 1024 + 1024 = 2048, the tag of loop 2's segment 0.
    big->setIndex(3, 1024);
    EXPECT_EQ(big->maxIndex(), 1024);
    BODY* wire = nullptr;
    ASSERT_EQ(big->buildWire(0, wire), 0);
    api_del_entity(wire);
    big->setLoopIndex(1);
    EXPECT_EQ(big->buildWire(0, wire), 5000);
    EXPECT_EQ(wire, nullptr);
    big->setLoopIndex(0);

    // The single-loop profile gets a copy, because big itself goes into the second profile's list.
    TsFwProfileDescriptorTsMePtrList one{new TsFwProfileDescriptor(*big)};
    const TsDbObjectId single = f.addFeature(
        new TsFwClosedProfile2d(DbRef__TsFwPart(f.part), f.plane, DbRef<TsFwConstraintGroup>(f.group), one), "P1");
    TsFwProfileDescriptorTsMePtrList two{big, new TsFwProfileDescriptor(f.circle(5, 5, 1))};
    const TsDbObjectId multi = f.addFeature(
        new TsFwClosedProfile2d(DbRef__TsFwPart(f.part), f.plane, DbRef<TsFwConstraintGroup>(f.group), two), "P2");
    DbRef<TsFwClosedProfile2d> p1(single, TsDb::kForRead);
    EXPECT_TRUE(p1->isValidProfileTagging());
    DbRef<TsFwClosedProfile2d> p2(multi, TsDb::kForRead);
    // Here big is still loop 0, but its tag 1024 is also the tag of the circle's segment 0 in loop
    // 1.
    EXPECT_FALSE(p2->isValidProfileTagging());
}

TEST(ProfileDescriptor, CopyingResetsTheLoopIndexAssigningKeepsIt)
{
    ProfileFixture f;
    TsFwProfileDescriptor d(f.rectangle(0, 0, 1, 1));
    d.setLoopIndex(3);
    d.setIndex(2, 7);
    const TsFwProfileDescriptor copy(d);
    EXPECT_EQ(copy.getLoopIndex(), 0);
    EXPECT_EQ(copy.index(2), 7);
    // Constructed empty first, so that the next line runs the assignment operator and not the copy
    // constructor.
    TsFwProfileDescriptor assigned;
    assigned = d;
    EXPECT_EQ(assigned.getLoopIndex(), 3);
}

TEST(ProfileDescriptor, ProfilesSavedAndReopenedKeepTheirLoops)
{
    const std::string file = tempDir() + "/profile.dwg";
    // Object ids do not outlast the database they came from, so the handle is what finds the
    // profile again in the reopened file.
    TsDbHandle handle;
    {
        ProfileFixture f;
        const TsDbObjectId id = f.profile({f.rectangle(0, 0, 10, 10), f.circle(5, 5, 2)});
        {
            DbRef<TsFwClosedProfile2d> p(id, TsDb::kForWrite);
            // Changes the circle's number from its default, so that reading 9 back proves it was
            // filed and not numbered afresh.
            p->ptrlstProfiles()[1]->setIndex(0, 9);
        }
        handle = id.handle();
        ASSERT_EQ(f.db->saveAs(file.c_str()), Tsrn::eOk);
    }
    GraphFixture again(file);
    ASSERT_NE(again.db, nullptr);
    TsDbObjectId id;
    ASSERT_EQ(again.db->getTsDbObjectId(id, false, handle), Tsrn::eOk);
    DbRef<TsFwClosedProfile2d> p(id, TsDb::kForWrite);
    ASSERT_TRUE(p.isOpen());
    ASSERT_EQ(p->ptrlstProfiles().size(), 2u);
    EXPECT_EQ(p->ptrlstProfiles()[0]->length(), 8);
    EXPECT_EQ(p->ptrlstProfiles()[1]->getLoopIndex(), 1);
    EXPECT_EQ(p->ptrlstProfiles()[1]->index(0), 9);
    ENTITY_LIST bodies;
    EXPECT_EQ(p->getLaminarBodies(bodies, false, nullptr), 0);
    // The circle is a hole in the 10 by 10 square: 100 - 4 * pi, about 87.43.
    EXPECT_NEAR(areaOf(bodies), 100 - 4 * 3.14159265358979323846, 1e-6);
    deleteBodies(bodies);
}

} // namespace
