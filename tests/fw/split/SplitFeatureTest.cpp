// Split body and split faces on a 40 x 30 x 20 box part (z from 0 to 20), computed
// through the update engine: the side kept, face counts, naming, the lump check,
// records, save and reopen.
#include "OlderVolumeRecord.h"
#include "SplitTestSupport.h"

#include "app/TrxApi.h"

#include <gkr/sheets.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsrn/TsRnOutput.h>

#include <functional>

namespace {

// The whole box, 24000. A split body that is refused must leave this volume, and so must split
// faces in all cases, since dividing faces takes no material away.
constexpr double kBox = 40.0 * 30.0 * 20.0;

// A level plane at height z whose normal is (0, 0, nz), with nz 1 or -1. The volume is what should
// be left of the box once the side chosen by the normal and flip has gone.
struct PlaneCase {
    const char* name;
    double z;
    double nz;
    int flip;
    double volume;
};

// The normal and the flip each turn the side round, so doing both gives the first side again. At z
// 5 the up normal leaves 6000 below the plane; flipped, or with the normal down, 18000 above it is
// left; the normal down and flipped leaves 6000 once more.
TEST(SplitBody, AWorkPlaneAcrossTheBoxKeepsTheSideAwayFromItsNormalUnlessFlipped)
{
    // The side the plane's normal points to is the one that goes; Flip keeps it instead.
    const PlaneCase cases[] = {
        {"up normal", 5, 1, 0, 40 * 30 * 5},  {"up normal flipped", 5, 1, 1, 40 * 30 * 15},
        {"down normal", 5, -1, 0, 40 * 30 * 15}, {"down normal flipped", 5, -1, 1, 40 * 30 * 5},
        {"at 10 from the bottom", 10, -1, 0, 40 * 30 * 10},
    };
    for (const PlaneCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new part for each case, so that one cut does not work on what the one before it left.
        SplitBox b;
        TsFwSplitFeatTraits t = b.traits(true);
        t.setSplitingPlane(b.workPlane(position(0, 0, c.z), unit_vector(0, 0, c.nz)));
        t.setFlipNormal(c.flip);
        TsDbObjectId split;
        // Making the split and computing it are separate steps with separate answers: splitBody
        // can return eOk for a split that the update then refuses, as the plane that misses the
        // part shows further down.
        ASSERT_EQ(b.splitBody(t, split), Fw::eOk);
        ASSERT_EQ(b.update(), Fw::eOk);
        EXPECT_NEAR(b.volume(), c.volume, 1e-6);
        // Still six: one end face goes with the material on its side, the four side faces are only
        // shortened, and the cut adds one face in place of the lost end.
        EXPECT_EQ(b.faceCount(), 6);
        EXPECT_FALSE(b.listenersLeft());
        // The cut face is named by the split's own surface id.
        EXPECT_EQ(b.surfaceIds(split), std::multiset<long>{0});
    }
}

// The step adds 20 x 30 x 10 = 6000 on top of the box, from x 0 to 20. Its side face covers only
// the step's height, yet the cut runs down through the whole part along the face's plane, which is
// why 12000 goes and not nothing.
TEST(SplitBody, APlanarFaceOfThePartSplitsAlongItsPlaneAndTheSplitIsEditedThroughItsTraits)
{
    // The step's side face at x = 20 faces +x: the side it faces goes (x 20..40, 12000),
    // flipped that side stays.
    for (int flip : {0, 1}) {
        SCOPED_TRACE(flip);
        SplitBox b;
        b.addStep();
        ASSERT_NEAR(b.volume(), 30000, 1e-6);
        TsFwSplitFeatTraits t = b.traits(true);
        // The direction alone would not settle the face: the box's own end at x = 40 faces +x as
        // well, so the position along the normal is given too.
        FACE* step = b.faceFacingAt(unit_vector(1, 0, 0), 20);
        ASSERT_NE(step, nullptr);
        t.setSplitingFace(step);
        t.setFlipNormal(flip);
        TsDbObjectId split;
        ASSERT_EQ(b.splitBody(t, split), Fw::eOk);
        ASSERT_EQ(b.update(), Fw::eOk);
        EXPECT_NEAR(b.volume(), flip != 0 ? 12000 : 18000, 1e-6);
    }
    // The traits read back the face and the side; replacing the face by a work plane
    // erases the split's face id.
    SplitBox b;
    b.addStep();
    TsFwSplitFeatTraits t = b.traits(true);
    t.setSplitingFace(b.faceFacingAt(unit_vector(1, 0, 0), 20));
    t.setFlipNormal(1);
    TsDbObjectId split, faceId;
    ASSERT_EQ(b.splitBody(t, split), Fw::eOk);
    {
        // The read is kept in a block of its own so that the split is closed again before the edit
        // further down writes to it.
        FwObjectRead<TsFwSplitBody> s(split);
        faceId = s->rSplitingFaceId().id();
    }
    ASSERT_FALSE(faceId.isNull());
    // To edit, the traits are tied to the feature first and then filled from it by reset; the
    // type, face and flip read back below come from the split, as nothing has been set on these
    // traits.
    TsFwSplitFeatTraits edit(DbRef__TsFwPart(b.part), 0);
    edit.setFeature(DbRef__TsFwFeature(split));
    edit.reset();
    EXPECT_TRUE(edit.isSplitBody());
    EXPECT_EQ(edit.splitingObjectType(), TsFwSplitFeatTraits::kFace);
    EXPECT_EQ(edit.flipNormal(), 1);
    // A plane does not push out a face already held, and traits with two splitting objects are
    // refused, so the old choice is cleared first. The kind of split must then be set again. The
    // flip of 1 goes as well: the plane at z 8 faces down, and the expected volume is the part
    // above it.
    edit.clearTraits();
    edit.setSplitBody(1);
    edit.setSplitingPlane(b.workPlane(position(0, 0, 8), unit_vector(0, 0, -1)));
    ASSERT_EQ(edit.apply(), Fw::eOk);
    EXPECT_TRUE(faceId.isErased());
    ASSERT_EQ(b.update(), Fw::eOk);
    // Above z 8 the box keeps 12 of its 20 in height, 14400, and the step stays whole with 6000:
    // 20400 together.
    EXPECT_NEAR(b.volume(), 40 * 30 * 12 + 20 * 30 * 10, 1e-6);
}

// Both halves have the same volume and the same number of faces, so these alone cannot tell which
// side was kept. The centroid decides it.
TEST(SplitBody, ADiagonalSplitLineKeepsHalfTheBoxOnTheSideAwayFromItsNormal)
{
    // The line from (0,0) to (40,30): the sheet is swept up through the box and faces
    // along z x (0.8, 0.6, 0) = (-0.6, 0.8, 0), the side above the diagonal, which goes;
    // flipped it stays. Either way half the box: 12000.
    for (int flip : {0, 1}) {
        SCOPED_TRACE(flip);
        SplitBox b;
        TsFwSplitFeatTraits t = b.traits(true);
        t.setSplitingProfile(b.splitLine(TsGePoint3d(0, 0, 0), TsGePoint3d(40, 30, 0)));
        t.setFlipNormal(flip);
        TsDbObjectId split;
        ASSERT_EQ(b.splitBody(t, split), Fw::eOk);
        ASSERT_EQ(b.update(), Fw::eOk) << b.output();
        EXPECT_NEAR(b.volume(), 12000, 1e-6);
        // A triangular prism: the two triangles at top and bottom, two sides of the box and the
        // cut face.
        EXPECT_EQ(b.faceCount(), 5);
        FwObjectRead<TsFwPart> p(b.part);
        mass_props m;
        ASSERT_TRUE(api_body_mass_pr(p->getBody(), m).ok());
        // The kept triangle's centroid: (2 x 40 / 3, 30 / 3) below, (40 / 3, 2 x 30 / 3) above.
        EXPECT_NEAR(m.centroid.x(), flip != 0 ? 40.0 / 3 : 80.0 / 3, 1e-6);
        EXPECT_NEAR(m.centroid.y(), flip != 0 ? 20.0 : 10.0, 1e-6);
        // The cut face is named after the line's segment.
        EXPECT_EQ(b.surfaceIds(split).size(), 1u);
    }
}

// The split is computed first so that the part carries a cut face to compare with. The record is
// then made to look old by hand, and postRestore is called directly in place of reading a drawing.
TEST(SplitBody, AnOlderSplitLineRecordTakesItsSideFromTheCutFaceItLeft)
{
    // A record before 5.0.0.14 kept no side: after the drawing is read it comes from the
    // cut face on the part, compared with the sheet the line makes now. The side read
    // (here the wrong one) is replaced; the mark goes and the sheet is oriented by the line.
    for (int flip : {0, 1}) {
        SCOPED_TRACE(flip);
        SplitBox b;
        TsFwSplitFeatTraits t = b.traits(true);
        t.setSplitingProfile(b.splitLine(TsGePoint3d(0, 0, 0), TsGePoint3d(40, 30, 0)));
        t.setFlipNormal(flip);
        TsDbObjectId split;
        ASSERT_EQ(b.splitBody(t, split), Fw::eOk);
        ASSERT_EQ(b.update(), Fw::eOk);
        DbRef<TsFwSplitBody> s(split, TsDb::kForWrite);
        // The opposite of the side the cut was made with is stored: for flip 1 the record holds 0,
        // and postRestore has to bring back 1 from the cut face. Storing the right side would let
        // the test pass without any conversion.
        s->setFlipNormal(flip == 0);
        s->setFlagBitOn(TsFwSplitBody::kConvertLegacyNormal);
        s->postRestore();
        EXPECT_EQ(s->flipNormal(), flip);
        EXPECT_FALSE(s->isFlagBitOn(TsFwSplitBody::kConvertLegacyNormal));
        EXPECT_TRUE(s->orientToolByLine());
    }
    // Before the split computed no cut face names it: the mark stays for later.
    SplitBox b;
    TsFwSplitFeatTraits t = b.traits(true);
    t.setSplitingProfile(b.splitLine(TsGePoint3d(0, 0, 0), TsGePoint3d(40, 30, 0)));
    // No update follows, so the part has no face named by this split when postRestore looks for
    // one. Clearing the mark at that point would lose the chance to find the side later.
    TsDbObjectId split;
    ASSERT_EQ(b.splitBody(t, split), Fw::eOk);
    DbRef<TsFwSplitBody> s(split, TsDb::kForWrite);
    s->setFlagBitOn(TsFwSplitBody::kConvertLegacyNormal);
    s->postRestore();
    EXPECT_TRUE(s->isFlagBitOn(TsFwSplitBody::kConvertLegacyNormal));
}

// Two stages of refusal: a sheet that cuts nothing is found only by the update, while a wrong
// number of splitting objects already stops the split from being made.
TEST(SplitBody, BadSplitsAreRefusedAndLeaveThePartWhole)
{
    struct Bad {
        const char* name;
        double z, nz;
        int flip;
    };
    // A plane above the part meets nothing; one in the bottom face crosses nothing either.
    const Bad cases[] = {{"plane misses the part", 50, 1, 0}, {"plane in the bottom face", 0, -1, 1}};
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        SplitBox b;
        TsFwSplitFeatTraits t = b.traits(true);
        t.setSplitingPlane(b.workPlane(position(0, 0, c.z), unit_vector(0, 0, c.nz)));
        t.setFlipNormal(c.flip);
        TsDbObjectId split;
        ASSERT_EQ(b.splitBody(t, split), Fw::eOk);
        EXPECT_EQ(b.update(), TsFwSplitBody::kMissesLump);
        EXPECT_NEAR(b.volume(), kBox, 1e-6);
        EXPECT_FALSE(b.listenersLeft());
        EXPECT_NE(b.output().find("nothing to split"), std::string::npos);
    }
    // Traits with no splitting object or two make nothing.
    SplitBox b;
    TsDbObjectId none;
    EXPECT_EQ(b.splitBody(b.traits(true), none), TsFwSplitFeat::kFailed);
    // The traits hold the plane and the face side by side; the later call does not replace the
    // earlier one, and the count is judged when the split is made.
    TsFwSplitFeatTraits two = b.traits(true);
    two.setSplitingPlane(b.workPlane(position(0, 0, 5), unit_vector(0, 0, 1)));
    two.setSplitingFace(b.faceFacing(unit_vector(0, 0, 1)));
    EXPECT_EQ(b.splitBody(two, none), TsFwSplitFeat::kFailed);
}

// The check is called directly on bodies made here, without a part or an update. A sheet has to
// meet each lump of a body with more than one; crossing some of them is not enough.
TEST(SplitBody, EveryLumpOfThePartMustBeCrossed)
{
    BODY* body = nullptr;
    BODY* second = nullptr;
    ASSERT_TRUE(api_make_cuboid(10, 10, 10, body).ok());
    ASSERT_TRUE(api_make_cuboid(10, 10, 10, second).ok());
    // Moved 30 along x, the second cube of width 10 leaves a gap of 20 between the two, and x = 20
    // lies inside it.
    ASSERT_TRUE(api_apply_transf(second, translate_transf(vector(30, 0, 0))).ok());
    // The second cube is merged into the first and ceases to be a body of its own, leaving one
    // body with two separate lumps. From here only `body` is to be deleted.
    ASSERT_TRUE(api_combine_body(second, body).ok());
    struct LumpCase {
        const char* name;
        position root;
        unit_vector normal;
        bool passes;
    };
    const LumpCase cases[] = {
        {"across both", position(0, 0, 1), unit_vector(0, 0, 1), true},
        {"through the first only", position(1, 0, 0), unit_vector(1, 0, 0), false},
        {"between them", position(20, 0, 0), unit_vector(1, 0, 0), false},
    };
    for (const LumpCase& c : cases) {
        SCOPED_TRACE(c.name);
        FACE* face = nullptr;
        ASSERT_EQ(TsFwSplitFeat::makeBoundingPlaneFace(body, plane(c.root, c.normal), face), Fw::eOk);
        // The check takes a sheet body, so one is built from the face. The face and the sheet are
        // separate things after that, and both have to be deleted.
        FACE* faces[1] = {face};
        BODY* sheet = nullptr;
        ASSERT_TRUE(api_sheet_from_ff(1, faces, sheet).ok());
        EXPECT_EQ(TsFwSplitBody::checkToolCutsAllLumps(body, sheet), c.passes);
        // The face may not be the top of its own structure, so the entity at the top is looked up
        // and deleted, which takes the face with it.
        ENTITY* own = nullptr;
        api_get_owner(face, own);
        api_del_entity(own);
        api_del_entity(sheet);
    }
    // One lump always passes.
    BODY* one = nullptr;
    ASSERT_TRUE(api_make_cuboid(10, 10, 10, one).ok());
    BODY* far = nullptr;
    ASSERT_TRUE(api_make_plane_sheet(position(0, 0, 100), unit_vector(0, 0, 1), far).ok());
    // The sheet lies at z 100, far from the cube, and still passes. A pass here therefore does not
    // mean that the sheet meets the part; with a single lump that is left to the compute, which
    // answers kMissesLump.
    EXPECT_TRUE(TsFwSplitBody::checkToolCutsAllLumps(one, far));
    api_del_entity(far);
    api_del_entity(one);
    api_del_entity(body);
}

// The margins follow the extent along each axis: 4 of 40, 3 of 30 and 2 of 20. They make the tool
// reach past the part, so that its edges do not end on the part's own faces.
TEST(SplitBody, TheBoundingFaceSpansTheGrownBoxInThePlane)
{
    BODY* body = nullptr;
    ASSERT_TRUE(api_make_cuboid(40, 30, 20, body).ok());
    FACE* face = nullptr;
    ASSERT_EQ(TsFwSplitFeat::makeBoundingPlaneFace(body, plane(position(0, 0, 5), unit_vector(0, 0, 1)), face),
              Fw::eOk);
    const box fb = get_face_box(face);
    const box bb = get_body_box(body);
    // A tenth of the extent more on each side of each axis.
    EXPECT_NEAR(fb.low().x(), bb.low().x() - 4, 1e-6);
    EXPECT_NEAR(fb.high().x(), bb.high().x() + 4, 1e-6);
    EXPECT_NEAR(fb.low().y(), bb.low().y() - 3, 1e-6);
    EXPECT_NEAR(fb.high().y(), bb.high().y() + 3, 1e-6);
    EXPECT_NEAR(fb.low().z(), 5, 1e-6);
    unit_vector n;
    ASSERT_TRUE(planar_face_normal(face, n));
    EXPECT_NEAR(n.z(), 1, 1e-12);
    // The same margin serves the sweep of a split line. Its start is an offset from the plane's
    // root, hence the 5 taken off: it leads to 2 below the bottom of the box. From there the sweep
    // runs 20 + 2 + 2 = 24, ending 2 above the top.
    vector sweepStart, sweep;
    TsFwSplitFeat::getSplitLineSweep(body, plane(position(0, 0, 5), unit_vector(0, 0, 1)), sweepStart, sweep);
    EXPECT_NEAR(sweepStart.z(), bb.low().z() - 2 - 5, 1e-6);
    EXPECT_NEAR(sweep.z(), 24, 1e-6);
    ENTITY* own = nullptr;
    api_get_owner(face, own);
    api_del_entity(own);
    api_del_entity(body);
}

// The plane at z 5 crosses the four upright sides, which give eight pieces; top and bottom are not
// met and stay whole, so the box ends with ten faces and its volume as before.
TEST(SplitFaces, AllFacesAtAPlaneSplitTheFourSidesAndNameThem)
{
    SplitBox b;
    TsFwSplitFeatTraits t = b.traits(false);
    t.setSplitAllFaces();
    t.setSplitingPlane(b.workPlane(position(0, 0, 5), unit_vector(0, 0, 1)));
    TsDbObjectId split;
    ASSERT_EQ(b.splitFaces(t, split), Fw::eOk);
    ASSERT_EQ(b.update(), Fw::eOk);
    EXPECT_NEAR(b.volume(), kBox, 1e-6);
    EXPECT_EQ(b.faceCount(), 10);
    EXPECT_EQ(b.facesModifiedBy(split), 8);  // both pieces of each side face
    EXPECT_FALSE(b.listenersLeft());
    // No tool face enters the part: the split names no surface of its own.
    EXPECT_TRUE(b.surfaceIds(split).empty());
    FwObjectRead<TsFwSplitFaces> s(split);
    EXPECT_TRUE(s->isSplitAllFaces());
}

// Each chosen face has an id object of its own in the split, kept in the order in which the faces
// were added. An edit has to reuse the ids of the faces that stay and erase only those of the
// faces dropped.
TEST(SplitFaces, OnlyTheChosenFacesAreSplitAndEditsKeepUnchangedIds)
{
    SplitBox b;
    FACE* front = b.faceFacing(unit_vector(0, -1, 0));
    FACE* top = b.faceFacing(unit_vector(0, 0, 1));
    TsFwSplitFeatTraits t = b.traits(false);
    t.addFaceToSplit(top);  // the plane misses it: it stays whole
    t.addFaceToSplit(front);
    t.setSplitingPlane(b.workPlane(position(0, 0, 5), unit_vector(0, 0, 1)));
    TsDbObjectId split, topId, frontId;
    ASSERT_EQ(b.splitFaces(t, split), Fw::eOk);
    {
        FwObjectRead<TsFwSplitFaces> s(split);
        ASSERT_EQ(s->faceIdCount(), 2);
        EXPECT_EQ(s->isFaceToSplit(front), 1);
        // The top was added first, so its id is at 0 and the front's at 1. Both are noted here to
        // tell after the edit which one survived.
        topId = s->faceIds()[0].id();
        frontId = s->faceIds()[1].id();
    }
    // The edit drops the top: its id goes, the front's stays.
    TsFwSplitFeatTraits edit(DbRef__TsFwPart(b.part), 0);
    edit.setFeature(DbRef__TsFwFeature(split));
    edit.reset();
    EXPECT_EQ(edit.facesToSplitCount(), 2);
    EXPECT_EQ(edit.removeFaceToSplit(top), 1);
    ASSERT_EQ(edit.apply(), Fw::eOk);
    EXPECT_TRUE(topId.isErased());
    {
        FwObjectRead<TsFwSplitFaces> s(split);
        ASSERT_EQ(s->faceIdCount(), 1);
        EXPECT_EQ(s->faceIds()[0].id(), frontId);
    }
    ASSERT_EQ(b.update(), Fw::eOk);
    // Only the front is divided, into two pieces: 6 + 1 = 7 faces, of which the split modified 2.
    EXPECT_EQ(b.faceCount(), 7);
    EXPECT_EQ(b.facesModifiedBy(split), 2);
    EXPECT_NEAR(b.volume(), kBox, 1e-6);
    // A face of the split's own result cannot be named for it: the edit is refused, not
    // applied without the face, and the choice stays as it was.
    TsFwSplitFeatTraits again(DbRef__TsFwPart(b.part), 0);
    again.setFeature(DbRef__TsFwFeature(split));
    again.reset();
    // The traits accept the face and answer 1; the refusal comes only from apply. The face is
    // asked for again here because the update has changed the part since `top` was fetched.
    ASSERT_EQ(again.addFaceToSplit(b.faceFacing(unit_vector(0, 0, 1))), 1);
    EXPECT_NE(again.apply(), Fw::eOk);
    FwObjectRead<TsFwSplitFaces> s(split);
    ASSERT_EQ(s->faceIdCount(), 1);
    EXPECT_EQ(s->faceIds()[0].id(), frontId);
}

// Takes the place of the edit dialog. It registers itself on construction and sets the
// registration to null on destruction, so it must live through the calls to edit, and two at once
// would not work. `change` has to be set before an edit starts, as calling an empty std::function
// throws. What it returns comes back as the status of the edit.
struct ScriptedSplitEdit : Klvx::Fw::TrxApi {
    std::function<int(TsFwSplitFeatTraits&)> change;
    ScriptedSplitEdit() { Klvx::Fw::TrxApi::set(this); }
    ~ScriptedSplitEdit() override { Klvx::Fw::TrxApi::set(nullptr); }
    int editSplitFaces(TsFwSplitFeatTraits& traits) override { return change(traits); }
};

// While the edit is open the model stands as it was before the split, so that whole faces can be
// picked and not pieces the split itself has made.
TEST(SplitFaces, AnEditOfListedFacesChoosesThemInThePartBeforeTheSplit)
{
    SplitBox b;
    TsFwSplitFeatTraits t = b.traits(false);
    t.addFaceToSplit(b.faceFacing(unit_vector(0, -1, 0)));
    t.setSplitingPlane(b.workPlane(position(0, 0, 5), unit_vector(0, 0, 1)));
    TsDbObjectId split;
    ASSERT_EQ(b.splitFaces(t, split), Fw::eOk);
    ASSERT_EQ(b.update(), Fw::eOk);
    ASSERT_EQ(b.faceCount(), 7);
    ScriptedSplitEdit dialog;
    // Runs inside the call to edit below. Six faces in place of seven show that the split has been
    // rolled back by the time the traits arrive.
    dialog.change = [&](TsFwSplitFeatTraits& in) {
        // The box as it was before the split, its front face listed; the back joins it.
        EXPECT_TRUE(in.isRollbackMode());
        EXPECT_EQ(b.faceCount(), 6);
        ENTITY_LIST listed;
        EXPECT_EQ(in.getFacesToSplit(listed), 1);
        EXPECT_EQ(listed.count() == 1 ? listed[0] : nullptr, b.faceFacing(unit_vector(0, -1, 0)));
        EXPECT_EQ(in.addFaceToSplit(b.faceFacing(unit_vector(0, 1, 0))), 1);
        return 0;
    };
    {
        // The split is held for write only for the edit and closed at the end of the block, before
        // the update has to compute it.
        DbRef<TsFwSplitFaces> w(split, TsDb::kForWrite);
        TsFwFeatureId id;
        ASSERT_EQ(w->edit(id), Fw::eOk);
    }
    ASSERT_EQ(b.update(), Fw::eOk);
    // Front and back are each divided: 6 + 2 = 8 faces, with two pieces of each making the 4
    // modified ones.
    EXPECT_EQ(b.faceCount(), 8);
    EXPECT_EQ(b.facesModifiedBy(split), 4);
    EXPECT_NEAR(b.volume(), kBox, 1e-6);
    {
        FwObjectRead<TsFwSplitFaces> s(split);
        EXPECT_EQ(s->faceIdCount(), 2);
    }
    // A cancelled edit changes nothing once the model is brought forward.
    dialog.change = [](TsFwSplitFeatTraits& in) {
        // The traits are changed before the edit is cancelled, so that a change let through would
        // show.
        in.setSplitAllFaces();
        return 5014;
    };
    {
        DbRef<TsFwSplitFaces> w(split, TsDb::kForWrite);
        TsFwFeatureId id;
        EXPECT_EQ(w->edit(id), Fw::Status(5014));
    }
    // The cancelled edit also left the part rolled back, so it takes an update to see the result.
    // Had the choice of all faces been applied, there would be 10 faces and not 8.
    ASSERT_EQ(b.update(), Fw::eOk);
    EXPECT_EQ(b.faceCount(), 8);
}

// Unlike a split body, which fails when its sheet misses, split faces that meet nothing still
// compute with eOk and only leave a message, so the part's later features are not held up by an
// error.
TEST(SplitFaces, ASheetThatCrossesNoChosenFaceSplitsNothingAndSaysSo)
{
    // A plane above the box, and the top face alone against a plane at z 5.
    struct Case {
        const char* name;
        double z;
        bool topOnly;
    };
    for (const Case& c : {Case{"plane above the box", 50, false}, Case{"top face below its plane", 5, true}}) {
        SCOPED_TRACE(c.name);
        SplitBox b;
        TsFwSplitFeatTraits t = b.traits(false);
        if (c.topOnly)
            t.addFaceToSplit(b.top());
        else
            t.setSplitAllFaces();
        t.setSplitingPlane(b.workPlane(position(0, 0, c.z), unit_vector(0, 0, 1)));
        TsDbObjectId split;
        ASSERT_EQ(b.splitFaces(t, split), Fw::eOk);
        // Emptied just before the update, so that the message found can only come from the compute
        // and not from making the split.
        TsRnOutput::instance().clear();
        const Fw::Status st = b.update();
        const std::string said = TsRnOutput::instance().text();
        EXPECT_EQ(st, Fw::eOk);
        EXPECT_NE(said.find("nothing split"), std::string::npos) << said;
        EXPECT_EQ(b.faceCount(), 6);
        EXPECT_NEAR(b.volume(), kBox, 1e-6);
        EXPECT_FALSE(b.listenersLeft());
    }
}

// The three splits are made but not updated. The question is put to each feature directly, and the
// last argument of the instance context says whether failures are permitted.
TEST(SplitContexts, ASplitBodyComputesOnlyNormallyAndSplitFacesOnlyWhereItsFacesAreFound)
{
    SplitBox b;
    const TsDbObjectId wp = b.workPlane(position(0, 0, 5), unit_vector(0, 0, 1));
    TsFwSplitFeatTraits body = b.traits(true);
    body.setSplitingPlane(wp);
    TsFwSplitFeatTraits all = b.traits(false);
    all.setSplitAllFaces();
    all.setSplitingPlane(wp);
    TsFwSplitFeatTraits one = b.traits(false);
    one.addFaceToSplit(b.faceFacing(unit_vector(0, -1, 0)));
    one.setSplitingPlane(wp);
    TsDbObjectId splitBody, splitAll, splitOne;
    ASSERT_EQ(b.splitBody(body, splitBody), Fw::eOk);
    ASSERT_EQ(b.splitFaces(all, splitAll), Fw::eOk);
    ASSERT_EQ(b.splitFaces(one, splitOne), Fw::eOk);
    const TsFwComputeAsInstanceContext strict(TsGeMatrix3d(), TsFwParentFeatureIdList(), false);
    const TsFwComputeAsInstanceContext lenient(TsGeMatrix3d(), TsFwParentFeatureIdList(), true);
    struct Case {
        const char* name;
        TsDbObjectId feature;
        const TsFwComputeContext* context;
        bool computes;
    };
    // Splitting all faces is accepted for a pattern instance only where failures are permitted,
    // while a chosen face is accepted even in the strict context. A split body is refused even in
    // the lenient one.
    const Case cases[] = {
        {"split body, normal", splitBody, &TsFwComputeAsNormalContext::defaultContext(), true},
        {"split body, pattern instance", splitBody, &lenient, false},
        {"all faces, pattern instance", splitAll, &strict, false},
        {"all faces, failures permitted", splitAll, &lenient, true},
        {"chosen face, pattern instance", splitOne, &strict, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FwObjectRead<TsFwSplitFeat> f(c.feature);
        Fw::Status st = Fw::eOk;
        EXPECT_EQ(f->canComputeInContext(*c.context, st), c.computes);
    }
    // The refusal is the compute's answer: the part is not touched.
    DbRef<TsFwSplitBody> f(splitBody, TsDb::kForWrite);
    // No update has run on this part, so the whole volume afterwards shows that this direct call
    // left the body alone.
    EXPECT_EQ(f->compute(lenient), TsFwSplitFeat::kFailed);
    EXPECT_NEAR(b.volume(), kBox, 1e-6);
}

// The same filer is written, rewound and read into a new object. Being at the end afterwards shows
// that the reader takes exactly what the writer put there; a field added to one side only would
// fail here.
TEST(SplitRecord, FieldsComeBackThroughTheFileAndUndoFilers)
{
    SplitBox b;
    TsFwSplitFeatTraits t = b.traits(true);
    const TsDbObjectId wp = b.workPlane(position(0, 0, 5), unit_vector(0, 0, 1));
    t.setSplitingPlane(wp);
    // Set to 1 because a new split has 0: a flip that was not read would otherwise go unnoticed.
    t.setFlipNormal(1);
    TsDbObjectId split;
    ASSERT_EQ(b.splitBody(t, split), Fw::eOk);
    DbRef<TsFwSplitBody> s(split, TsDb::kForRead);
    for (TsDb::FilerType kind : {TsDb::kFileFiler, TsDb::kUndoFiler}) {
        SCOPED_TRACE(kind);
        TsDbDwgFiler out(kind, b.db);
        ASSERT_EQ(s->dwgOutFields(&out), Tsrn::eOk);
        TsFwSplitBody back;
        out.seek(0);
        ASSERT_EQ(back.dwgInFields(&out), Tsrn::eOk);
        EXPECT_TRUE(out.atEnd());
        EXPECT_EQ(back.rSplitingPlane().id(), wp);
        EXPECT_TRUE(back.rSplitingFaceId().isNull());
        EXPECT_EQ(back.flipNormal(), 1);
        EXPECT_TRUE(back.orientToolByLine());
        EXPECT_FALSE(back.isFlagBitOn(TsFwSplitBody::kSkipLumpCheck | TsFwSplitBody::kConvertLegacyNormal));
    }
    // The split faces' face ids travel in order.
    TsFwSplitFeatTraits f = b.traits(false);
    f.addFaceToSplit(b.faceFacing(unit_vector(0, -1, 0)));
    f.addFaceToSplit(b.faceFacing(unit_vector(1, 0, 0)));
    f.setSplitingPlane(wp);
    TsDbObjectId faces;
    ASSERT_EQ(b.splitFaces(f, faces), Fw::eOk);
    DbRef<TsFwSplitFaces> sf(faces, TsDb::kForRead);
    TsDbDwgFiler out(TsDb::kFileFiler, b.db);
    ASSERT_EQ(sf->dwgOutFields(&out), Tsrn::eOk);
    TsFwSplitFaces back;
    out.seek(0);
    ASSERT_EQ(back.dwgInFields(&out), Tsrn::eOk);
    EXPECT_TRUE(out.atEnd());
    EXPECT_EQ(back.faceIdCount(), 2);
    EXPECT_EQ(back.rSplitingPlane().id(), wp);
}

// Records of older versions are put together by hand, since the writer produces only the present
// layout. The last three fields of a case say whether the line orientation is in the record and
// which two flags the reader must set for that version.
TEST(SplitRecord, OlderDrawingsAreReadThroughTheirVersionGates)
{
    struct Case {
        const char* what;
        TsFwVersion version;
        bool orientFiled, skipLumpCheck, convertNormal;
    } const cases[] = {
        {"4.0.0.11: no line orientation, no lump check, side from the part", TsFwVersion(4, 0, 0, 11), false, true,
         true},
        {"4.0.0.13: line orientation read, still no lump check", TsFwVersion(4, 0, 0, 13), true, true, true},
        {"5.0.0.13: lump check, side still from the part", TsFwVersion(5, 0, 0, 13), true, false, true},
        {"5.0.0.14: today's record", TsFwVersion(5, 0, 0, 14), true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SplitBox b;
        TsFwSplitFeatTraits t = b.traits(true);
        const TsDbObjectId wp = b.workPlane(position(0, 0, 5), unit_vector(0, 0, 1));
        t.setSplitingPlane(wp);
        TsDbObjectId split;
        ASSERT_EQ(b.splitBody(t, split), Fw::eOk);
        // The reader goes by the version of the drawing, so this must be set before the base
        // fields are measured and before the split is read back.
        setDrawingVersion(b.db, c.version);
        DbRef<TsFwSplitBody> f(split, TsDb::kForWrite);
        // The base fields as a reader of that version takes them, then the split's own.
        TsDbDwgFiler held(TsDb::kFileFiler, b.db);
        ASSERT_EQ(f->TsFwLocalModFeat::dwgOutFields(&held), Tsrn::eOk);
        held.seek(0);
        // The present writer may file more base fields than a reader of the older version takes.
        // The probe reads under that version, and its position afterwards is the number of bytes
        // to copy. Copying everything would shift the split's own fields that follow.
        TsFwSplitBody probe;
        probe.TsFwLocalModFeat::dwgInFields(&held);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(held.tell()));
        held.seek(0);
        held.readBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        TsDbDwgFiler out(TsDb::kFileFiler, b.db);
        out.writeBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        // The split's own fields in the order they are read: face id, plane, profile, flip and,
        // from the later versions on, the line orientation. Objects not used are filed as null
        // references.
        DbRef<TsFwFaceId>().dwgOutFields(&out);
        DbRef<TsFwDatumPlane>(wp).dwgOutFields(&out);
        DbRef<TsFwProfile2d>().dwgOutFields(&out);
        // The split was made with flip 0, so the 1 expected below can only come from this record.
        out.writeBoolean(1);
        if (c.orientFiled)
            out.writeBool(false);
        out.seek(0);
        ASSERT_EQ(f->dwgInFields(&out), Tsrn::eOk);
        EXPECT_TRUE(out.atEnd());
        EXPECT_EQ(f->flipNormal(), 1);
        // False in all four cases, for two reasons: the oldest record has no such field and the
        // reader falls back to false, while the others have false filed above. A split made today
        // has true.
        EXPECT_FALSE(f->orientToolByLine());
        EXPECT_EQ(f->isFlagBitOn(TsFwSplitBody::kSkipLumpCheck), c.skipLumpCheck);
        EXPECT_EQ(f->isFlagBitOn(TsFwSplitBody::kConvertLegacyNormal), c.convertNormal);
        EXPECT_EQ(f->rSplitingPlane().id(), wp);
    }
}

// The damage is reported twice, in different words: once when the record is read, which still
// succeeds so that the drawing can be opened, and again when the compute refuses it.
TEST(SplitRecord, ARecordWithoutOrWithTwoSplittingObjectsIsToldAndDoesNotCompute)
{
    for (int objects : {0, 2}) {
        SCOPED_TRACE(objects);
        SplitBox b;
        TsFwSplitFeatTraits t = b.traits(true);
        const TsDbObjectId wp = b.workPlane(position(0, 0, 5), unit_vector(0, 0, 1));
        t.setSplitingPlane(wp);
        TsDbObjectId split;
        ASSERT_EQ(b.splitBody(t, split), Fw::eOk);
        const TsDbObjectId line = b.splitLine(TsGePoint3d(0, 0, 0), TsGePoint3d(40, 30, 0));
        // The split is read back damaged before it was ever computed.
        DbRef<TsFwSplitBody> f(split, TsDb::kForWrite);
        TsDbDwgFiler out(TsDb::kFileFiler, b.db);
        ASSERT_EQ(f->TsFwLocalModFeat::dwgOutFields(&out), Tsrn::eOk);
        DbRef<TsFwFaceId>().dwgOutFields(&out);
        // With 2 the plane and the line are both filed; with 0 both references are null. The face
        // id is null either way.
        DbRef<TsFwDatumPlane>(objects == 2 ? wp : TsDbObjectId()).dwgOutFields(&out);
        DbRef<TsFwProfile2d>(objects == 2 ? line : TsDbObjectId()).dwgOutFields(&out);
        out.writeBoolean(0);
        out.writeBool(true);
        out.seek(0);
        TsRnOutput::instance().clear();
        ASSERT_EQ(f->dwgInFields(&out), Tsrn::eOk);
        EXPECT_NE(b.output().find(objects == 0 ? "names no splitting object" : "names 2 splitting objects"),
                  std::string::npos)
            << b.output();
        // The fields were replaced directly and not through an edit, so the split is marked as
        // edited for the update to take it up. It is then released, as the update has to open it
        // itself.
        f->setFeatureEdited(true);
        f.release();
        // Drops the message from the read, so that the text looked for below is the compute's own.
        TsRnOutput::instance().clear();
        EXPECT_NE(b.update(), Fw::eOk);
        EXPECT_NE(b.output().find(objects == 0 ? "has no splitting object" : "more than one splitting object"),
                  std::string::npos)
            << b.output();
        EXPECT_NEAR(b.volume(), kBox, 1e-6);
    }
}

// The drawing is saved while the split is in place and the undo comes after, so the file keeps the
// split although the drawing in memory returns to the whole box.
TEST(SplitRecord, ASavedDrawingReopensWithItsSplitAndUndoBringsBackTheWholePart)
{
    const std::string path = tempDir() + "/split_saved.dwg";
    {
        SplitBox b;
        TsFwSplitFeatTraits t = b.traits(true);
        t.setSplitingPlane(b.workPlane(position(0, 0, 5), unit_vector(0, 0, -1)));
        // The work plane is made before the step begins. Making and computing the split share one
        // step, so a single undo takes back both.
        b.db->clearUndo();
        b.db->beginUndoStep();
        TsDbObjectId split;
        ASSERT_EQ(b.splitBody(t, split), Fw::eOk);
        ASSERT_EQ(b.update(), Fw::eOk);
        b.db->endUndoStep();
        EXPECT_NEAR(b.volume(), 40 * 30 * 15, 1e-6);
        ASSERT_EQ(b.db->saveAs(path.c_str()), Tsrn::eOk);
        ASSERT_EQ(b.db->undo(1), Tsrn::eOk);
        EXPECT_TRUE(split.isErased());
        EXPECT_NEAR(b.volume(), kBox, 1e-6);
    }
    // The first drawing has been closed by the end of the block above, and its ids mean nothing in
    // this one. The part and its split have to be found again from the model space.
    GraphFixture g(path);
    TsDbObjectId split, part;
    {
        TsDbBlockTableRecord* ms = nullptr;
        ASSERT_EQ(tsdbOpenObject(ms, g.db->modelSpaceId(), TsDb::kForRead), Tsrn::eOk);
        for (const TsDbObjectId& id : ms->entityIds()) {
            // Opening as a part fails for entities of another class, which are passed over; the
            // features are sorted the same way, by whether they open as a split body.
            DbRef<TsFwPart> p(id, TsDb::kForRead);
            if (!p.isOpen())
                continue;
            part = id;
            const TsFwFeatureTsMeDbRefArray& all = p->getAllFeatures();
            for (int i = 0; i < all.length(); ++i)
                if (FwObjectRead<TsFwSplitBody> f(all[i].id()); f)
                    split = all[i].id();
        }
        ms->close();
    }
    ASSERT_FALSE(split.isNull());
    FwObjectRead<TsFwSplitBody> back(split);
    EXPECT_EQ(back->flipNormal(), 0);
    EXPECT_FALSE(back->rSplitingPlane().isNull());
    DbRef<TsFwPart> p(part, TsDb::kForRead);
    // No update is run after reopening, so the 18000 comes from the body stored in the drawing and
    // not from a new compute.
    EXPECT_NEAR(bodyVolume(p->getBody()), 40 * 30 * 15, 1e-6);
}

}  // namespace
