// The hole's edit through a scripted user-interface dialog: what it refuses, what a
// confirmed dialog changes, and a new termination found again or picked.
#include "HoleTestSupport.h"

#include "app/TrxApi.h"
#include "depmgr/TsFwDepMgrStateShellEdited.h"
#include "feature/TsFwFeatureId.h"
#include "feature/hole/TsFwHoleInput.h"

#include <functional>

namespace {
// These tests edit a hole while a scripted dialog takes the user's place. The hole fills an input
// record and hands it to the dialog, which changes it as the test asks and returns a status; the
// hole then applies what differs, and asks for a pick when a new termination needs one. The
// fixture registers the dialog through TrxApi for as long as it lives. The tests look at the
// status, the parameters, the edited mark and, after an update, the volume removed.
constexpr double kPi = M_PI;

// The dialog answers as the test says; the termination pick answers `pickStatus`
// with `pickFace` or `pickPlane`.
struct ScriptedDialog : Klvx::Fw::TrxApi {
    std::function<void(TsFwHoleInput&)> change = [](TsFwHoleInput&) {};
    // Zero confirms the dialog. Another value is a status that edit must pass on, such as the 5014
    // used here for a cancelled dialog.
    int answer = 0;
    // Counted so that a test can prove that the hole did not ask at all, not just that the answer
    // had no effect.
    int dialogs = 0, picks = 0;
    int pickStatus = 0;
    FACE* pickFace = nullptr;
    TsDbObjectId pickPlane;
    int editHole(TsFwHoleInput& record) override
    {
        ++dialogs;
        // The record is changed before the answer is returned, even for a cancelled dialog, so the
        // hole itself must ignore a changed record when the answer is not zero.
        change(record);
        return answer;
    }
    int pickHoleTermination(const plane&, TsFwHoleInput&, Klvx::Fw::HoleTerminationPick*& result) override
    {
        ++picks;
        // Cleared first, so a failed pick hands back null and not whatever the caller's pointer
        // held.
        result = nullptr;
        if (pickStatus != 0)
            return pickStatus;
        result = new Klvx::Fw::HoleTerminationPick;
        result->face = pickFace;
        result->plane = pickPlane;
        return 0;
    }
};

struct EditFixture : HolePlate {
    ScriptedDialog dialog;
    // TrxApi keeps a bare pointer to the dialog. The destructor below clears it while the member
    // still exists, so later tests do not reach a destroyed dialog.
    EditFixture() { Klvx::Fw::TrxApi::set(&dialog); }
    ~EditFixture() { Klvx::Fw::TrxApi::set(nullptr); }
    Fw::Status edit(const TsDbObjectId& hole)
    {
        // The hole is open for write only during the edit. It closes on return, so a test can open
        // it again or run an update straight away.
        DbRef<TsFwHoleFeat> h(hole, TsDb::kForWrite);
        TsFwFeatureId id;
        return h->edit(id);
    }
    std::string paramText(const DbRef<TsFwParam>& p) const
    {
        DbRef<TsFwParam> r(p.id(), TsDb::kForRead);
        // A parameter that cannot be opened reads as empty text, so the comparison fails and the
        // test does not crash.
        return r.isOpen() ? r->valueString() : "";
    }
};

bool edited(const TsDbObjectId& hole) { return DbRef<TsFwHoleFeat>(hole, TsDb::kForRead)->featureEdited(); }
} // namespace

TEST(HoleEdit, NothingIsEditedWithoutADialogOrWhileUpdatesArePending)
{
    EditFixture g;
    const TsDbObjectId h = g.hole(TsFwHoleFeat::kDrilled, TsFwHoleFeat::kThrough, g.workPoint(25, 25), {});
    ASSERT_EQ(g.update(), Fw::eOk);
    // Would make the diameter 12 if the dialog ever ran; the check for 10 at the end relies on
    // this.
    g.dialog.change = [](TsFwHoleInput& r) { r.setDiameter("12"); };

    Klvx::Fw::TrxApi::set(nullptr);
    EXPECT_EQ(g.edit(h), Fw::Status(5000));
    // The dialog is put back, so that the second refusal can only come from the pending updates.
    Klvx::Fw::TrxApi::set(&g.dialog);

    g.withMgr([](TsFwDepMgr* m) {
        ASSERT_EQ(m->changeState(new TsFwDepMgrStateShellEdited(DbRef__TsFwDepMgr(m->objectId()))), Fw::eOk);
    });
    TsRnOutput::instance().clear();
    EXPECT_EQ(g.edit(h), Fw::Status(5050));
    EXPECT_NE(g.output().find("You cannot edit a hole feature while you have updates pending."), std::string::npos);
    // Both refusals come before the dialog opens, so the user does not fill it in for nothing.
    EXPECT_EQ(g.dialog.dialogs, 0);
    DbRef<TsFwHoleFeat> hole(h, TsDb::kForRead);
    EXPECT_EQ(g.paramText(hole->rHoleDia()), "10");
}

TEST(HoleEdit, AConfirmedDialogChangesOnlyWhatDiffers)
{
    struct Case {
        const char* name;
        std::function<void(TsFwHoleInput&)> change;
        int answer;
        bool marked;
        // In units of pi the untouched counterbore removes 5 * 81 + 15 * 25 = 780. A counter depth
        // of 8 makes it 8 * 81 + 12 * 25 = 948, and a diameter of 6*2 = 12, radius 6, makes it 405
        // + 540 = 945.
        double removed; // by the counterbore after the update
    } const cases[] = {
        // The record comes filled from the hole: no change marks nothing.
        {"no change", [](TsFwHoleInput&) {}, 0, false, 5 * 81 * kPi + 15 * 25 * kPi},
        {"cancelled", [](TsFwHoleInput& r) { r.setCntrdepth("8"); }, 5014, false, 5 * 81 * kPi + 15 * 25 * kPi},
        {"counter depth", [](TsFwHoleInput& r) { r.setCntrdepth("8"); }, 0, true, 8 * 81 * kPi + 12 * 25 * kPi},
        {"diameter as text", [](TsFwHoleInput& r) { r.setDiameter("6*2"); }, 0, true, 5 * 81 * kPi + 15 * 36 * kPi},
        {"kind", [](TsFwHoleInput& r) { r.setOperation(TsFwHoleInput::kDrilled); }, 0, true, 20 * 25 * kPi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditFixture g;
        const TsDbObjectId h = g.hole(TsFwHoleFeat::kCounterbore, TsFwHoleFeat::kThrough, g.workPoint(25, 25), {});
        ASSERT_EQ(g.update(), Fw::eOk);
        std::string seenDia, seenCtDepth;
        // Notes the texts before the case changes them, which shows that the record arrives with
        // the hole's own sizes and not with the defaults of a new record.
        g.dialog.change = [&](TsFwHoleInput& r) {
            seenDia = r.diameter(false).str();
            seenCtDepth = r.cntrdepth(false).str();
            c.change(r);
        };
        g.dialog.answer = c.answer;
        EXPECT_EQ(g.edit(h), Fw::Status(c.answer));
        EXPECT_EQ(seenDia, "10");
        EXPECT_EQ(seenCtDepth, "5");
        EXPECT_EQ(edited(h), c.marked);
        ASSERT_EQ(g.update(), Fw::eOk) << g.output();
        EXPECT_NEAR(kPlateVolume - g.volume(), c.removed, 1e-5 * kPlateVolume);
    }
}

TEST(HoleEdit, FromFaceToPlaneTheSamePlanarFaceIsFoundWithoutAPick)
{
    EditFixture g;
    FACE* bottom = g.faceAtHeight(0);
    ASSERT_NE(bottom, nullptr);
    const TsDbObjectId h =
        g.hole(TsFwHoleFeat::kDrilled, TsFwHoleFeat::kToFace, g.workPoint(25, 25), {}, TsDbObjectId(), bottom);
    ASSERT_EQ(g.update(), Fw::eOk);
    TsDbObjectId oldFace;
    {
        DbRef<TsFwHoleFeat> hole(h, TsDb::kForRead);
        // Kept to show later that the edit makes a new target object and erases this one, even
        // though both describe the same bottom face.
        oldFace = hole->getTermFaceId().id();
    }
    g.dialog.change = [](TsFwHoleInput& r) { r.setTermination(TsFwHoleInput::kToPlane); };
    EXPECT_EQ(g.edit(h), Fw::eOk) << g.output();
    // The old face is planar, so it can serve as the plane and the user need not be asked.
    EXPECT_EQ(g.dialog.picks, 0);
    ASSERT_EQ(g.update(), Fw::eOk) << g.output();
    DbRef<TsFwHoleFeat> hole(h, TsDb::kForRead);
    EXPECT_EQ(hole->rTerminationType(), TsFwHoleFeat::kToPlane);
    ASSERT_FALSE(hole->getTermFaceId().isNull());
    EXPECT_NE(hole->getTermFaceId().id(), oldFace);
    EXPECT_TRUE(oldFace.isErased()); // nothing else used it
    EXPECT_NEAR(hole->getHoleDepth(), 20, 1e-9);
    // Closed before the volume is measured; the checks that need the hole are done.
    hole.release();
    EXPECT_NEAR(kPlateVolume - g.volume(), 20 * 25 * kPi, 1e-5 * kPlateVolume);
}

TEST(HoleEdit, APickThatFailsKeepsTheOldTerminationAndTarget)
{
    EditFixture g;
    const TsDbObjectId plane = g.workPlane(position(0, 0, 5), unit_vector(0, 0, 1));
    const TsDbObjectId h = g.hole(TsFwHoleFeat::kDrilled, TsFwHoleFeat::kToPlane, g.workPoint(25, 25), {}, plane);
    ASSERT_EQ(g.update(), Fw::eOk);
    const double before = g.volume();
    // The plane is 15 below the top. The drill point reaches 3.004 further, to about z = 2, so it
    // is wholly inside the plate and its cone of 78.65 counts in full.
    ASSERT_NEAR(kPlateVolume - before, 15 * 25 * kPi + 25 * kPi * (5 / std::tan(59 * kPi / 180)) / 3, 1e-3);
    g.dialog.change = [](TsFwHoleInput& r) { r.setTermination(TsFwHoleInput::kToFace); };
    // The dialog itself is confirmed and only the pick fails, so the new termination must not be
    // stored before a target is found.
    g.dialog.pickStatus = 5014;
    EXPECT_EQ(g.edit(h), Fw::Status(5014));
    EXPECT_EQ(g.dialog.picks, 1);
    {
        DbRef<TsFwHoleFeat> hole(h, TsDb::kForRead);
        EXPECT_EQ(hole->rTerminationType(), TsFwHoleFeat::kToPlane);
        EXPECT_EQ(hole->getTermPlane().id(), plane);
    }
    // The hole still follows its plane.
    {
        DbRef<TsFwDatumPlaneAbs> p(plane, TsDb::kForWrite);
        p->setPlane(::plane(position(0, 0, 10), unit_vector(0, 0, 1)));
    }
    ASSERT_EQ(g.update(), Fw::eOk) << g.output();
    // With the plane moved to z = 10 the cylinder is 10 deep: 785.4 plus the cone's 78.65, about
    // 864. An edit that had dropped the link to the plane would still show the old volume.
    EXPECT_NEAR(kPlateVolume - g.volume(), 10 * 25 * kPi + 25 * kPi * (5 / std::tan(59 * kPi / 180)) / 3, 1e-3);
}

TEST(HoleEdit, TappingAHoleMakesItsThreadParametersAndTakesTheThreadColour)
{
    EditFixture g;
    const TsDbObjectId h = g.hole(TsFwHoleFeat::kDrilled, TsFwHoleFeat::kThrough, g.workPoint(25, 25), {});
    ASSERT_EQ(g.update(), Fw::eOk);
    g.dialog.change = [](TsFwHoleInput& r) {
        r.setTapped(1);
        r.setTapMajorDiameter("12");
        r.setTapDrillDiameter("10.2");
        r.setTapDepth("20");
    };
    EXPECT_EQ(g.edit(h), Fw::eOk);
    {
        DbRef<TsFwHoleFeat> hole(h, TsDb::kForRead);
        EXPECT_EQ(hole->isTapped(), 1);
        // The thread sizes are kept as the texts that were typed, so they are compared as text and
        // not as numbers.
        EXPECT_EQ(g.paramText(hole->rMajorDia()), "12");
        EXPECT_EQ(g.paramText(hole->rTapDrillDia()), "10.2");
        EXPECT_EQ(g.paramText(hole->rTapDepth()), "20");
        // Colour 10 marks a tapped hole here; the end of the test relies on it to see that the
        // mark is gone again.
        EXPECT_EQ(hole->getFeatureColor(), 10);
        EXPECT_TRUE(hole->featureEdited());
    }
    ASSERT_EQ(g.update(), Fw::eOk) << g.output();
    // Tapping off again takes the colour away; the thread sizes stay with the hole.
    g.dialog.change = [](TsFwHoleInput& r) { r.setTapped(0); };
    EXPECT_EQ(g.edit(h), Fw::eOk);
    DbRef<TsFwHoleFeat> hole(h, TsDb::kForRead);
    EXPECT_EQ(hole->isTapped(), 0);
    EXPECT_NE(hole->getFeatureColor(), 10);
}
