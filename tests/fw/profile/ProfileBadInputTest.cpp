// Profiles whose loops are broken, gone or missing answer a clear status and
// hand out nothing.
#include "ProfileTestSupport.h"

#include "depmgr/TsFwComputeAsNormalContext.h"

#include <gkr/api.h>

#include <gtest/gtest.h>

namespace {

Fw::Status computeOf(const TsDbObjectId& id)
{
    DbRef<TsFwClosedProfile2d> p(id, TsDb::kForWrite);
    return p->compute(TsFwComputeAsNormalContext::defaultContext());
}

TEST(ProfileBadInput, ComputeFailsWhenTheLoopsNoLongerMakeAWire)
{
    ProfileFixture f;
    const TsDbObjectId good = f.profile({f.rectangle(0, 0, 10, 10), f.circle(5, 5, 2)});
    const TsDbObjectId crossing = f.profile({f.circle(30, 0, 2), f.circle(33, 0, 2)}, "Profile2");
    EXPECT_EQ(computeOf(good), Fw::eOk);
    EXPECT_EQ(computeOf(crossing), Fw::eGenericError);
}

TEST(ProfileBadInput, ErasedGeometryMakesTheLoopInvalidAndBuildsNothing)
{
    ProfileFixture f;
    const TsMeUGrNodeTsMeDbRefArray loop = f.rectangle(0, 0, 4, 3);
    const TsDbObjectId id = f.profile({loop});
    {
        DbRef<TsMeUGrNode> line(loop[3].id(), TsDb::kForWrite);
        ASSERT_EQ(line->erase(), Tsrn::eOk);
    }
    DbRef<TsFwClosedProfile2d> p(id, TsDb::kForWrite);
    EXPECT_EQ(p->ptrlstProfiles()[0]->isValid(), 0);
    BODY* wire = nullptr;
    EXPECT_EQ(p->getWire(wire, 1, nullptr, -1), Fw::eGenericError);
    EXPECT_EQ(wire, nullptr);
    ENTITY_LIST bodies;
    EXPECT_NE(p->getLaminarBodies(bodies, false, nullptr), Fw::eOk);
    EXPECT_EQ(bodies.count(), 0);
}

TEST(ProfileBadInput, AProfileWithoutLoopsHasNoWireOrSheet)
{
    ProfileFixture f;
    const TsDbObjectId id = f.profile({});
    DbRef<TsFwClosedProfile2d> p(id, TsDb::kForWrite);
    BODY* body = nullptr;
    EXPECT_EQ(p->getWire(body, 1, nullptr, -1), Fw::eGenericError);
    EXPECT_EQ(p->getWireForPointDisplay(body), Fw::eGenericError);
    EXPECT_EQ(p->getLaminarBody(body, false), Fw::eGenericError);
    EXPECT_EQ(body, nullptr);
}

} // namespace

namespace {

TEST(ProfileBadInput, AnAuditRemovesLoopsWhoseGeometryIsGoneAndThenTheProfile)
{
    ProfileFixture f;
    const TsMeUGrNodeTsMeDbRefArray kept = f.rectangle(0, 0, 10, 10);
    const TsMeUGrNodeTsMeDbRefArray lost = f.circle(5, 5, 2);
    const TsDbObjectId id = f.profile({kept, lost});
    {
        DbRef<TsMeUGrNode> circle(lost[0].id(), TsDb::kForWrite);
        ASSERT_EQ(circle->erase(), Tsrn::eOk);
    }
    DbRef<TsFwClosedProfile2d> p(id, TsDb::kForWrite);
    int found = 0, fixed = 0;
    EXPECT_EQ(p->audit(found, fixed), 1);
    ASSERT_EQ(p->ptrlstProfiles().size(), 1u);
    EXPECT_FALSE(p->isErased());
    {
        DbRef<TsMeUGrNode> line(kept[1].id(), TsDb::kForWrite);
        ASSERT_EQ(line->erase(), Tsrn::eOk);
    }
    EXPECT_EQ(p->audit(found, fixed), 1);
    EXPECT_TRUE(p->ptrlstProfiles().empty());
    EXPECT_TRUE(p->isErased());
}

} // namespace
