// Profiles whose loops are broken, gone or missing answer a clear status and
// hand out nothing.
#include "ProfileTestSupport.h"

#include "depmgr/TsFwComputeAsNormalContext.h"

#include <gkr/api.h>

#include <tsdb/TsDbAuditInfo.h>

#include <gtest/gtest.h>

namespace {

// Checks what a closed profile does when its loops cannot make a wire: which status comes back,
// and that output pointers and lists stay empty. Each test builds a sketch and profile through
// ProfileFixture, with the fault there from the start or made by erasing one sketch node
// afterwards. The profile is then opened for write and asked to compute, build bodies or audit
// itself. The last test goes through the object's audit with a TsDbAuditInfo instead, where
// doAudit has to be called first.
Fw::Status computeOf(const TsDbObjectId& id)
{
    DbRef<TsFwClosedProfile2d> p(id, TsDb::kForWrite);
    return p->compute(TsFwComputeAsNormalContext::defaultContext());
}

TEST(ProfileBadInput, ComputeFailsWhenTheLoopsNoLongerMakeAWire)
{
    ProfileFixture f;
    const TsDbObjectId good = f.profile({f.rectangle(0, 0, 10, 10), f.circle(5, 5, 2)});
    // The centres are 3 apart and the radii add up to 4, so the circles cross between x = 31 and x
    // = 32.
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
        // A loop array alternates points and curves (P0 L0 P1 L1 ...), so entry 3 is the second
        // line. The inner block ends this write reference before the profile looks at its
        // geometry.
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
    // The same pointer goes through all three calls, so the null check at the end covers a body
    // left by the last of them.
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
        // A circle's loop has a single entry, so erasing entry 0 leaves nothing of it.
        DbRef<TsMeUGrNode> circle(lost[0].id(), TsDb::kForWrite);
        ASSERT_EQ(circle->erase(), Tsrn::eOk);
    }
    DbRef<TsFwClosedProfile2d> p(id, TsDb::kForWrite);
    int found = 0, fixed = 0;
    EXPECT_EQ(p->audit(found, fixed), 1);
    ASSERT_EQ(p->ptrlstProfiles().size(), 1u);
    EXPECT_FALSE(p->isErased());
    {
        // One erased line is enough to lose the whole rectangle, though its other seven nodes are
        // still there.
        DbRef<TsMeUGrNode> line(kept[1].id(), TsDb::kForWrite);
        ASSERT_EQ(line->erase(), Tsrn::eOk);
    }
    // This pass removes the last loop, and a profile left with no loops erases itself.
    EXPECT_EQ(p->audit(found, fixed), 1);
    EXPECT_TRUE(p->ptrlstProfiles().empty());
    EXPECT_TRUE(p->isErased());
}

// A profile that asks for the engine's audit gets it from the drawing's audit:
// without fixing its lost loop is only reported, with fixing it is removed.
TEST(ProfileBadInput, TheDrawingsAuditVisitsAProfileThatAskedForIt)
{
    ProfileFixture f;
    const TsMeUGrNodeTsMeDbRefArray kept = f.rectangle(0, 0, 10, 10);
    const TsMeUGrNodeTsMeDbRefArray lost = f.circle(5, 5, 2);
    const TsDbObjectId id = f.profile({kept, lost});
    {
        DbRef<TsMeUGrNode> circle(lost[0].id(), TsDb::kForWrite);
        ASSERT_EQ(circle->erase(), Tsrn::eOk);
    }
    // Runs one audit and returns its report with the loop count. The request must be made before
    // the audit call, and the loops counted before close, because p points to the same object as
    // obj.
    const auto auditOnce = [&](bool fix, bool ask) {
        TsDbAuditInfo info(fix);
        TsDbObject* obj = nullptr;
        EXPECT_EQ(tsdbOpenObject(obj, id, TsDb::kForRead), Tsrn::eOk);
        auto* p = TsFwClosedProfile2d::cast(obj);
        if (ask)
            p->doAudit();
        obj->audit(&info);
        const std::size_t loops = p->ptrlstProfiles().size();
        obj->close();
        return std::make_pair(info, loops);
    };
    // Not asked: the drawing's audit leaves the profile to the part's.
    auto [silent, loops0] = auditOnce(true, false);
    // Fixing was on, so zero errors and two loops show that the profile was skipped, not that it
    // was found sound.
    EXPECT_EQ(silent.numErrors(), 0);
    EXPECT_EQ(loops0, 2u);
    auto [report, loops1] = auditOnce(false, true);
    // This has to be an ASSERT, since the next checks read the first report line.
    ASSERT_EQ(report.numErrors(), 1);
    EXPECT_EQ(report.numFixes(), 0);
    EXPECT_NE(report.lines()[0].find("1 loop(s) whose geometry is gone"), std::string::npos) << report.lines()[0];
    EXPECT_EQ(loops1, 2u) << "nothing changes without fixing";
    auto [mended, loops2] = auditOnce(true, true);
    // The removed loop comes first; the sketch's own findings follow it.
    ASSERT_GE(mended.numErrors(), 1);
    EXPECT_EQ(mended.numFixes(), mended.numErrors());
    EXPECT_NE(mended.lines()[0].find("removed"), std::string::npos) << mended.lines()[0];
    EXPECT_EQ(loops2, 1u);
    // The request is used up: the next audit does not visit the profile again.
    auto [after, loops3] = auditOnce(true, false);
    EXPECT_EQ(after.numErrors(), 0);
    EXPECT_EQ(loops3, 1u);
}

} // namespace
