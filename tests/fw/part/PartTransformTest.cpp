// Moving, scaling and mirroring a part: the physical body never takes a
// reflection, a scaling is refused where the part cannot follow it, and bad
// matrices change nothing.
#include "PartFixture.h"

#include <kd/TsKdViewEntityReactor.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsge/TsGePlane.h>
#include <tsme/TsMeXActivation.h>
#include <tsme/TsMeXBody.h>
#include <tsrn/TsRnOutput.h>

#include <gkr/box.h>
#include <gkr/bulletin.h>
#include <history/TsFwHistoryMgr.h>
#include <tsrn/TsApDocManager.h>

#include <cmath>
#include <limits>

namespace {

class PartTransform : public PartFixture {
protected:
    // Opens the part for write just for this call, so no other reference may hold it open
    // meanwhile. A part that cannot be opened gives eInvalidInput, the same status as a refused
    // matrix.
    Tsrn::ErrorStatus transform(const DbRef__TsFwPart& part, const TsGeMatrix3d& m)
    {
        DbRef__TsFwPart p(part.id(), TsDb::kForWrite);
        return p.isOpen() ? p->transformBy(m) : Tsrn::eInvalidInput;
    }
    // Measures the part's own physical body from getBody(), which is not the body the entity
    // displays while the part is mirrored.
    static double partVolume(const DbRef__TsFwPart& part)
    {
        return volume(DbRef__TsFwPart(part.id(), TsDb::kForRead)->getBody());
    }
    static BODY* shown(const DbRef__TsFwPart& part)
    {
        // The qualified call asks the host's base class for its body, the one that is shown,
        // reflection included.
        return static_cast<BODY*>(DbRef__TsFwPart(part.id(), TsDb::kForRead)->TsDbBody::body());
    }
    static TsGeMatrix3d mirrorInX0()
    {
        TsGeMatrix3d m;
        // Reflects in the plane x = 0: (x,y,z) becomes (-x,y,z).
        m.setToMirroring(TsGePlane(TsGePoint3d(0, 0, 0), TsGeVector3d(1, 0, 0)));
        return m;
    }
};

TEST(PartScalingTest, ScalingIsToldFromRigidTransforms)
{
    struct Row {
        const char* name;
        TsGeMatrix3d m;
        int scaling;
        double factor;
    };
    TsGeMatrix3d projective;
    // The identity with a last entry of 2 has no scaled axes, yet counts as a scaling with factor
    // 2.
    projective(3, 3) = 2.0;
    const Row rows[] = {
        {"translation", TsGeMatrix3d::translation(TsGeVector3d(1, 2, 3)), 0, 1.0},
        {"scale 2", TsGeMatrix3d::scaling(2.0, TsGePoint3d(1, 1, 1)), 1, 2.0},
        {"scale within 1e-8 of 1", TsGeMatrix3d::scaling(1.000000005, TsGePoint3d()), 0, 1.0},
        {"scale just beyond", TsGeMatrix3d::scaling(1.00000002, TsGePoint3d()), 1, 1.00000002},
        {"last entry not 1", projective, 1, 2.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Starts at a value no row expects, so the function has to write a factor even when it
        // answers 0.
        double f = 0.0;
        EXPECT_EQ(TsFwPart::isScalingTransform(r.m, f), r.scaling);
        // At this tolerance a scale within the limit must come back as 1 itself: reporting
        // 1.000000005 would be 5e-9 off and fail.
        EXPECT_NEAR(f, r.factor, 1e-12);
    }
}

TEST_F(PartTransform, ScaleTwoMakesTheVolumeEightTimesLarger)
{
    const DbRef__TsFwPart part = boxPart("0,0,0", "2,3,4");
    // The empty string ends the selection, then come the base point and the factor. Lengths
    // double, so the volume 2*3*4 = 24 grows by 2^3 to 192.
    ASSERT_TRUE(command({"SCALE", part.id().handle().toString(), "", "0,0,0", "2"}));
    EXPECT_NEAR(partVolume(part), 8 * 24.0, 1e-6);
    EXPECT_NEAR(volume(shown(part)), 8 * 24.0, 1e-6);
}

// A scaled body is a new shape; once its drawing is closed the engine must not keep the
// deleted body (and with it the shape) for a roll-back that can no longer happen.
TEST_F(PartTransform, ClosingTheDrawingLeavesTheEngineNoDeletedBodies)
{
    const DbRef__TsFwPart part = boxPart("0,0,0", "2,3,4");
    ASSERT_TRUE(command({"SCALE", part.id().handle().toString(), "", "0,0,0", "2"}));
    // The scaling comes first so that there is a replaced body to forget. part must not be opened
    // after this, as its drawing is closed.
    TsApDocManager::instance().closeAll();
    EXPECT_EQ(TsFwHistoryMgr::isBBEmpty(current_bb()), 1);
}

TEST_F(PartTransform, RefusedScalingsSayWhyAndChangeNothing)
{
    struct Row {
        const char* name;
        double factor;
        bool tableDriven;
        const char* message;
    };
    const Row rows[] = {
        {"table driven", 2.0, true, "Scaling is not allowed on Table Driven Parts"},
        {"too small for the body", 1e-12, false, "Specified scale factor is too small to be applied"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const DbRef__TsFwPart part = boxPart("0,0,0", "2,3,4");
        if (r.tableDriven)
            DbRef__TsFwPart(part.id(), TsDb::kForWrite)->setTableDriven(true);
        TsRnOutput::instance().clear();
        // A refused scaling still returns eOk; the message and the unchanged volume are what tell
        // it from one that was carried out.
        EXPECT_EQ(transform(part, TsGeMatrix3d::scaling(r.factor, TsGePoint3d())), Tsrn::eOk);
        EXPECT_NE(TsRnOutput::instance().text().find(r.message), std::string::npos);
        EXPECT_NEAR(partVolume(part), 24.0, 1e-6);
    }
}

TEST_F(PartTransform, AMatrixWithANonFiniteEntryIsRefusedBeforeAnythingChanges)
{
    const DbRef__TsFwPart part = boxPart("0,0,0", "2,3,4");
    // NaN and infinity are each tried in the linear part and in the translation, since a check of
    // one would miss the other.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        TsGeMatrix3d m;
        m(0, 0) = bad;
        EXPECT_EQ(transform(part, m), Tsrn::eInvalidInput);
        TsGeMatrix3d t = TsGeMatrix3d::translation(TsGeVector3d(bad, 0, 0));
        EXPECT_EQ(transform(part, t), Tsrn::eInvalidInput);
    }
    EXPECT_NEAR(partVolume(part), 24.0, 1e-6);
    const box b = get_body_box(DbRef__TsFwPart(part.id(), TsDb::kForRead)->getBody());
    EXPECT_NEAR(b.low().x(), 0.0, 1e-9);
}

TEST_F(PartTransform, AMirrorTogglesTheFlagAndLeavesThePhysicalBodyUnreflected)
{
    // The box spans x 1 to 3, clear of the mirror plane, so its reflection at x -3 to -1 can be
    // told from it by position.
    const DbRef__TsFwPart part = boxPart("1,0,0", "3,3,4");
    ASSERT_EQ(transform(part, mirrorInX0()), Tsrn::eOk);
    {
        // The inner block closes this read before transform() below needs the part for write.
        DbRef__TsFwPart p(part.id(), TsDb::kForRead);
        EXPECT_TRUE(p->isMirrored());
        // The entity shows the reflection; the physical body is another body
        // with the same (positive) volume.
        EXPECT_NE(p->getBody(), shown(part));
        EXPECT_NEAR(volume(p->getBody()), 24.0, 1e-6);
        const box seen = get_body_box(shown(part));
        EXPECT_NEAR(seen.low().x(), -3.0, 1e-9);
        EXPECT_NEAR(seen.high().x(), -1.0, 1e-9);
    }
    // A move of the mirrored part moves what is shown by the move itself.
    ASSERT_EQ(transform(part, TsGeMatrix3d::translation(TsGeVector3d(0, 0, 5))), Tsrn::eOk);
    EXPECT_NEAR(get_body_box(shown(part)).low().z(), 5.0, 1e-9);
    // The second mirror: one body again, shared by host and part.
    ASSERT_EQ(transform(part, mirrorInX0()), Tsrn::eOk);
    DbRef__TsFwPart p(part.id(), TsDb::kForRead);
    EXPECT_FALSE(p->isMirrored());
    EXPECT_EQ(p->getBody(), shown(part));
    // x is back at 1 after two reflections, while the move made between them stays: z begins at 5.
    const box back = get_body_box(p->getBody());
    EXPECT_NEAR(back.low().x(), 1.0, 1e-9);
    EXPECT_NEAR(back.low().z(), 5.0, 1e-9);
}

} // namespace

namespace {

TEST_F(PartTransform, OtherModulesReachThePartThroughItsProtocolExtensions)
{
    const DbRef__TsFwPart part = boxPart("0,0,0", "2,3,4");
    // The extensions are looked up on the class, not on a part, and take the part's id with each
    // call.
    auto* body = TsMeXBody::cast(TsFwPart::desc()->queryX(TsMeXBody::desc()));
    auto* activation = TsMeXActivation::cast(TsFwPart::desc()->queryX(TsMeXActivation::desc()));
    ASSERT_NE(body, nullptr);
    ASSERT_NE(activation, nullptr);
    // Set to -1 so that the 0 checked below must have been written by the call.
    int answer = -1;
    EXPECT_EQ(body->hasSuppressedNodes(part.id(), 1, 0, answer), TsMe::eOk);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(body->transformPart(part.id(), TsGeMatrix3d::scaling(2.0, TsGePoint3d())), TsMe::eOk);
    EXPECT_NEAR(partVolume(part), 8 * 24.0, 1e-6);
    EXPECT_EQ(activation->blank(part.id()), TsMe::eOk);
    EXPECT_EQ(DbRef__TsFwPart(part.id(), TsDb::kForRead)->visibility(), TsDb::kInvisible);
    EXPECT_EQ(activation->unblank(part.id()), TsMe::eOk);
    EXPECT_EQ(DbRef__TsFwPart(part.id(), TsDb::kForRead)->visibility(), TsDb::kVisible);
    // An object that is no part answers so, and nothing changes.
    const TsDbObjectId notAPart = lastEntity() == part.id() ? db()->modelSpaceId() : lastEntity();
    // Where the part is the last entity, the id is that of the model space block, which exists but
    // is no part.
    EXPECT_EQ(body->hasExcludedNodes(notAPart, 1, 0, answer), TsMe::eWrongObject);
    EXPECT_EQ(activation->blank(notAPart), TsMe::eWrongObject);
}

} // namespace

namespace {

TEST_F(PartTransform, CentringMovesTheShownBoxCentreToTheOriginAndTellsTheViews)
{
    auto* xbody = TsMeXBody::cast(TsFwPart::desc()->queryX(TsMeXBody::desc()));
    ASSERT_NE(xbody, nullptr);
    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "mirrored" : "plain");
        const DbRef__TsFwPart part = boxPart("0,0,0", "2,3,4");
        // The box centre (1,1.5,2) moves to (6,7.5,9), which a mirror turns into (-6,7.5,9), so
        // centring has a real distance to cover.
        ASSERT_EQ(transform(part, TsGeMatrix3d::translation({5, 6, 7})), Tsrn::eOk);
        if (mirrored)
            ASSERT_EQ(transform(part, mirrorInX0()), Tsrn::eOk);
        TsGePoint3d before;
        ASSERT_EQ(xbody->getBodyBoxCenter(part.id(), before), TsMe::eOk);
        ASSERT_GT(before.distanceTo(TsGePoint3d::kOrigin), 1);
        // The list is static and would still hold the entry of the previous pass, while exactly
        // one is expected below.
        TsKdViewEntityReactor::clearViewEntsCentered();

        TsGePoint3d centre;
        ASSERT_EQ(xbody->centerPart(part.id(), centre), TsMe::eOk);
        // centerPart() hands back the centre from before the move, not the new one.
        EXPECT_TRUE(centre.isEqualTo(before));
        TsGePoint3d after;
        ASSERT_EQ(xbody->getBodyBoxCenter(part.id(), after), TsMe::eOk);
        EXPECT_LT(after.distanceTo(TsGePoint3d::kOrigin), 1e-9);
        EXPECT_NEAR(partVolume(part), 24.0, 1e-6);
        int centred = 0;
        EXPECT_EQ(xbody->isCentered(part.id(), centred), TsMe::eOk);
        EXPECT_EQ(centred, 1);
        ASSERT_EQ(TsKdViewEntityReactor::viewEntsCentered().size(), 1u);
        EXPECT_EQ(TsKdViewEntityReactor::viewEntsCentered()[0].first, part.id());
        // The views are told the move itself: for the plain part (-6,-7.5,-9).
        EXPECT_TRUE(TsKdViewEntityReactor::viewEntsCentered()[0].second.translation().isEqualTo(
            TsGePoint3d::kOrigin - before));
    }
}

TEST_F(PartTransform, APartThatMayNotBeCentredOrIsNoPartIsLeftWhereItIs)
{
    auto* xbody = TsMeXBody::cast(TsFwPart::desc()->queryX(TsMeXBody::desc()));
    const DbRef__TsFwPart part = boxPart("0,0,0", "2,3,4");
    ASSERT_EQ(transform(part, TsGeMatrix3d::translation({5, 6, 7})), Tsrn::eOk);
    DbRef__TsFwPart(part.id(), TsDb::kForWrite)->disableCentering();
    // centre starts at a recognisable value so the check can see that a refusal leaves it
    // untouched.
    TsGePoint3d before, centre(9, 9, 9), after;
    ASSERT_EQ(xbody->getBodyBoxCenter(part.id(), before), TsMe::eOk);
    TsKdViewEntityReactor::clearViewEntsCentered();
    EXPECT_EQ(xbody->centerPart(part.id(), centre), TsMe::eCannotCenter);
    EXPECT_TRUE(centre.isEqualTo(TsGePoint3d(9, 9, 9)));
    ASSERT_EQ(xbody->getBodyBoxCenter(part.id(), after), TsMe::eOk);
    EXPECT_TRUE(after.isEqualTo(before));
    EXPECT_TRUE(TsKdViewEntityReactor::viewEntsCentered().empty());

    TsFwPart* empty = newPart(); // no body
    ASSERT_NE(empty, nullptr);
    const TsDbObjectId emptyId = empty->objectId();
    empty->close();
    // Having no body gives eCannotCenter here but eFail when the box centre is asked for, and an
    // object of another class gives eWrongObject.
    EXPECT_EQ(xbody->centerPart(emptyId, centre), TsMe::eCannotCenter);
    EXPECT_EQ(xbody->getBodyBoxCenter(emptyId, centre), TsMe::eFail);
    EXPECT_EQ(xbody->centerPart(db()->modelSpaceId(), centre), TsMe::eWrongObject);
}

} // namespace
