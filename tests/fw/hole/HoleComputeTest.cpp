// Holes cut into a plate: each kind by each termination against its closed-form
// volume, the faces they name, the sizes they refuse, and holes in patterns.
#include "HoleTestSupport.h"
#include "PatternTestSupport.h"

#include "depmgr/TsFwComputeAsInstanceContext.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "depmgr/TsFwErrorMgr.h"

#include <cmath>

namespace {

// Each test cuts holes into a fresh plate, updates the part and compares the volume lost with a
// formula worked out by hand. A HolePlate supplies the part, work points, planes and holes, and
// its update() runs the computes that do the cutting. Where the outcome of one hole matters,
// nodeStatus computes that node again and gives its own status, while the number of faces and the
// surface ids show which faces the hole left and named. The refusal tests turn this round: the
// status must be the expected one and the plate must keep its full volume.
constexpr double kPi = M_PI;

// Volume of a frustum of height h between radii a and b.
double frustum(double h, double a, double b) { return kPi * h / 3 * (a * a + a * b + b * b); }

// The status of one more normal compute of the node, in a kernel board rolled back after.
Fw::Status nodeStatus(HolePlate& g, const TsDbObjectId& id)
{
    // Starts as a failure, so a callback that is not run cannot read as eOk.
    Fw::Status st = Fw::eGenericError;
    api_bb_begin();
    g.withNode(id, [&](TsFwDepNode* n) { st = n->compute(TsFwComputeAsNormalContext::defaultContext()); });
    // Ending the board with a failed outcome makes the kernel undo everything since api_bb_begin.
    // Without it the second compute could leave its changes in the part, and the volumes and faces
    // the tests read afterwards would no longer be those of the update.
    outcome undo(GKR_NOT_SUPPORTED);
    api_bb_end(undo);
    return st;
}

} // namespace

TEST(HoleCompute, EachKindAndTerminationRemovesItsClosedFormVolumeAndNamesItsFaces)
{
    // A cone holds pi * r * r * h / 3. With r = 5 and half the point angle, 59 degrees, the height
    // is 5 / tan 59 = 3.004, which gives about 78.65.
    const double cone118 = kPi * 25 / 3 * (5 / std::tan(59 * kPi / 180)); // drill point of a 10 hole
    struct Case {
        const char* name;
        TsFwHoleFeat::HoleType type;
        int termination;
        // Sizes a case does not name keep the defaults of HoleSizes. The expected volumes rest on
        // these: a hole of 10, a blind depth of 8, and a counterbore of 18 by 5.
        HoleSizes sizes;
        // Depths count from the work point, mouth included. The blind counterbore is 8 deep: 5 of
        // that at radius 9 and the remaining 3 at radius 5. The blind countersink of depth 10
        // narrows from radius 10 to 5 over its first 5, at 90 degrees, and leaves 5 of plain wall.
        double removed;
        // Faces of the whole body, so the plate's own six are included: a plain through hole adds
        // its wall and makes 7, a blind one adds a bottom or drill point as well and makes 8.
        int faces;
        // A multiset, because two faces carrying the same id must show up as two entries and not
        // merge into one.
        std::multiset<long> ids;
    } cases[] = {
        {"drilled blind with a drill point",
         TsFwHoleFeat::kDrilled,
         TsFwHoleFeat::kBlind,
         {},
         8 * 25 * kPi + cone118,
         8,
         {1, 2}},
        {"drilled blind, flat bottom",
         TsFwHoleFeat::kDrilled,
         TsFwHoleFeat::kBlind,
         {.pointAngle = "180"},
         8 * 25 * kPi,
         8,
         {1, 2}},
        {"drilled through", TsFwHoleFeat::kDrilled, TsFwHoleFeat::kThrough, {}, 20 * 25 * kPi, 7, {1}},
        {"drilled to a plane at z = 5, flat",
         TsFwHoleFeat::kDrilled,
         TsFwHoleFeat::kToPlane,
         {.pointAngle = "0"},
         15 * 25 * kPi,
         8,
         {1, 2}},
        {"counterbore blind",
         TsFwHoleFeat::kCounterbore,
         TsFwHoleFeat::kBlind,
         {.pointAngle = "180"},
         5 * 81 * kPi + 3 * 25 * kPi,
         10,
         {1, 2, 3, 4}},
        {"counterbore through",
         TsFwHoleFeat::kCounterbore,
         TsFwHoleFeat::kThrough,
         {},
         5 * 81 * kPi + 15 * 25 * kPi,
         9,
         {1, 3, 4}},
        {"counterbore to a plane",
         TsFwHoleFeat::kCounterbore,
         TsFwHoleFeat::kToPlane,
         {.pointAngle = "180"},
         5 * 81 * kPi + 10 * 25 * kPi,
         10,
         {1, 2, 3, 4}},
        {"countersink blind, flat bottom",
         TsFwHoleFeat::kCountersink,
         TsFwHoleFeat::kBlind,
         {.depth = "10", .pointAngle = "180", .ctDia = "20"},
         frustum(5, 10, 5) + 5 * 25 * kPi,
         9,
         {1, 2, 3}},
        {"countersink through",
         TsFwHoleFeat::kCountersink,
         TsFwHoleFeat::kThrough,
         {.ctDia = "20"},
         frustum(5, 10, 5) + 15 * 25 * kPi,
         8,
         {1, 3}},
        {"countersink to a plane",
         TsFwHoleFeat::kCountersink,
         TsFwHoleFeat::kToPlane,
         {.pointAngle = "180", .ctDia = "20"},
         frustum(5, 10, 5) + 10 * 25 * kPi,
         9,
         {1, 2, 3}},
        // The cone runs below the hole's bottom: its small end stays and is numbered
        // after the largest id (5, the mouth).
        {"countersink deeper than the hole",
         TsFwHoleFeat::kCountersink,
         TsFwHoleFeat::kBlind,
         {.depth = "6", .pointAngle = "180", .ctDia = "30"},
         frustum(10, 15, 5),
         8,
         {1, 6}},
        // No larger mouth: no countersink, the hole's own wall and bottom remain.
        {"countersink no wider than the hole",
         TsFwHoleFeat::kCountersink,
         TsFwHoleFeat::kBlind,
         {.pointAngle = "180", .ctDia = "10"},
         8 * 25 * kPi,
         8,
         {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new plate for each case, so no cut can overlap or renumber the faces of an earlier
        // one.
        HolePlate g;
        // All the removed volumes are differences from kPlateVolume, so the case stops here if the
        // plate does not start at that size.
        ASSERT_NEAR(g.volume(), kPlateVolume, 1e-6 * kPlateVolume);
        const TsDbObjectId at = g.workPoint(25, 25);
        // The to-plane cases end on a work plane 5 above the bottom (15 below the top).
        const TsDbObjectId plane = c.termination == TsFwHoleFeat::kToPlane
                                       ? g.workPlane(position(0, 0, 5), unit_vector(0, 0, 1))
                                       : TsDbObjectId();
        const TsDbObjectId h = g.hole(c.type, c.termination, at, c.sizes, plane);
        ASSERT_EQ(g.update(), Fw::eOk) << g.output();
        // The node must succeed again on a part that already has its hole. The rollback in
        // nodeStatus keeps this extra compute out of the measurements below.
        EXPECT_EQ(nodeStatus(g, h), Fw::eOk);
        // The tolerance is a fraction of the plate's volume, not of the volume removed.
        EXPECT_NEAR(kPlateVolume - g.volume(), c.removed, 1e-5 * kPlateVolume);
        EXPECT_EQ(g.faceCount(), c.faces);
        EXPECT_EQ(g.surfaceIds(h), c.ids);
    }
}

// The smallest accepted diameter, 0.0001, is itself allowed. A diameter that is far too large
// shares the status of one that is too small. For blind holes a negative depth gives
// kNoTermination, while zero and an absurdly large depth give eBadInput, so the order of those
// checks shows in the results.
TEST(HoleCompute, DiametersOutsideTheAcceptedRangeAndDepthsWithoutMaterialAreRefused)
{
    struct Case {
        const char* name;
        int termination;
        HoleSizes sizes;
        Fw::Status status;
    } cases[] = {
        {"the smallest diameter", TsFwHoleFeat::kThrough, {.dia = "0.0001"}, Fw::eOk},
        {"just below it", TsFwHoleFeat::kThrough, {.dia = "0.00009"}, TsFwHoleFeat::kDiameterTooSmall},
        {"zero", TsFwHoleFeat::kThrough, {.dia = "0"}, TsFwHoleFeat::kDiameterTooSmall},
        {"negative", TsFwHoleFeat::kThrough, {.dia = "-1"}, TsFwHoleFeat::kDiameterTooSmall},
        {"absurdly large", TsFwHoleFeat::kThrough, {.dia = "1e300"}, TsFwHoleFeat::kDiameterTooSmall},
        {"blind of no depth", TsFwHoleFeat::kBlind, {.depth = "0"}, Fw::eBadInput},
        {"blind of negative depth", TsFwHoleFeat::kBlind, {.depth = "-3"}, TsFwHoleFeat::kNoTermination},
        {"blind of absurd depth", TsFwHoleFeat::kBlind, {.depth = "1e300"}, Fw::eBadInput},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HolePlate g;
        const TsDbObjectId h = g.hole(TsFwHoleFeat::kDrilled, c.termination, g.workPoint(25, 25), c.sizes);
        // The result is not checked here, since most of these holes are meant to fail; the status
        // that counts is read from the node on the next line.
        g.update();
        EXPECT_EQ(nodeStatus(g, h), c.status);
        // The accepted hole has radius 0.00005 and removes only about 1.6e-7 over the 20 of the
        // plate. That is far below the tolerance used for refused holes, so it is tested with a
        // strict less-than.
        if (c.status != Fw::eOk)
            EXPECT_NEAR(g.volume(), kPlateVolume, 1e-6 * kPlateVolume) << "the part keeps its body";
        else
            EXPECT_LT(g.volume(), kPlateVolume);
    }
}

TEST(HoleCompute, PointAnglesOfZeroOrAtLeastAHalfTurnLeaveAFlatBottom)
{
    // Half a turn would make a cone of no height, and zero, more than a half turn or a negative
    // angle describe no usable point. All four must give the plain cylinder of 8 * 25 * pi =
    // 628.3; the default drill point would add about 78.65 to it.
    for (const char* angle : {"0", "180", "360", "-30"}) {
        SCOPED_TRACE(angle);
        HolePlate g;
        HoleSizes s;
        s.pointAngle = angle;
        const TsDbObjectId h = g.hole(TsFwHoleFeat::kDrilled, TsFwHoleFeat::kBlind, g.workPoint(25, 25), s);
        ASSERT_EQ(g.update(), Fw::eOk);
        EXPECT_NEAR(kPlateVolume - g.volume(), 8 * 25 * kPi, 1e-6 * kPlateVolume);
        // The flat bottom is still a named face, with the same ids as a hole that ends in a drill
        // point.
        EXPECT_EQ(g.surfaceIds(h), (std::multiset<long>{1, 2}));
    }
}

TEST(HoleCompute, AHoleFollowsItsParametersAndItsWorkPointOnUpdate)
{
    HolePlate g;
    HoleSizes s;
    s.pointAngle = "180";
    // The parameters are kept here and the hole is built by hand, so that the test can reach the
    // diameter parameter later and change it under the finished hole.
    TsFwHoleFeat::Sizes sizes = g.sizes(s);
    const DbRef<TsFwWorkPointSketch> wp(g.workPoint(25, 25));
    const TsDbObjectId h = g.install(
        new TsFwHoleFeat(DbRef__TsFwPart(g.part), TsFwHoleFeat::kDrilled, TsFwHoleFeat::kBlind, wp, 1, sizes, 0, 0));
    ASSERT_EQ(g.update(), Fw::eOk);
    EXPECT_NEAR(kPlateVolume - g.volume(), 8 * 25 * kPi, 1e-6 * kPlateVolume);
    {
        // The block closes the parameter again before the update, which has to read it.
        DbRef<TsFwParam> p(sizes.holeDia.id(), TsDb::kForWrite);
        ASSERT_EQ(p->setNewValue("6", 1), Fw::eOk);
    }
    ASSERT_EQ(g.update(), Fw::eOk);
    // The new diameter of 6 gives radius 3, so the removed volume falls from 8 * 25 * pi to 8 * 9
    // * pi. The old, wider cut must be gone, not merely joined by a narrower one.
    EXPECT_NEAR(kPlateVolume - g.volume(), 8 * 9 * kPi, 1e-6 * kPlateVolume);
    // The sketched work point is consumed by the hole.
    DbRef<TsFwWorkPointSketch> w(wp.id(), TsDb::kForRead);
    EXPECT_TRUE(w->isConsumed());
    (void)h;
}

TEST(HoleCompute, AHoleThatMissesThePartLeavesItAsItWasAndSaysSo)
{
    struct Case {
        const char* name;
        int termination;
        // The y of the work point stays at 25. From z = 40 a blind hole of depth 8 ends at 32,
        // well above the top at 20; at x = 150 a through hole passes the plate sideways.
        double x, z;
    } cases[] = {
        {"blind above the plate", TsFwHoleFeat::kBlind, 25, 40},
        {"through beside the plate", TsFwHoleFeat::kThrough, 150, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HolePlate g;
        // Emptied for each case, so the message found below cannot be left over from the case
        // before.
        TsRnOutput::instance().clear();
        const TsDbObjectId h = g.hole(TsFwHoleFeat::kDrilled, c.termination, g.workPoint(c.x, 25, c.z), {});
        // Missing the part is not an error: update and node both report eOk, and the printed
        // message is what tells the user that nothing was cut.
        EXPECT_EQ(g.update(), Fw::eOk);
        EXPECT_EQ(nodeStatus(g, h), Fw::eOk);
        EXPECT_NEAR(g.volume(), kPlateVolume, 1e-6 * kPlateVolume);
        EXPECT_NE(g.output().find("removes nothing"), std::string::npos) << g.output();
    }
}

TEST(HoleCompute, KindsTerminationsAndInputsTheHoleDoesNotKnowFailWithoutTouchingThePart)
{
    HolePlate g;
    const TsDbObjectId point = g.workPoint(25, 25);
    TsFwHoleFeat::Sizes wrongClass = g.sizes({});
    wrongClass.holeDia = DbRef<TsFwParam>(point); // a damaged record's reference to another class
    // One bad input each: a kind of 0, a termination of 9, and a diameter that refers to a work
    // point instead of a parameter. The rest of each hole is valid, so the failure must come from
    // that one input.
    const TsDbObjectId holes[] = {
        g.install(new TsFwHoleFeat(DbRef__TsFwPart(g.part), TsFwHoleFeat::HoleType(0), TsFwHoleFeat::kBlind,
                                   DbRef<TsFwWorkPointSketch>(point), 1, g.sizes({}), 0, 0)),
        g.install(new TsFwHoleFeat(DbRef__TsFwPart(g.part), TsFwHoleFeat::kDrilled, 9,
                                   DbRef<TsFwWorkPointSketch>(point), 1, g.sizes({}), 0, 0)),
        g.install(new TsFwHoleFeat(DbRef__TsFwPart(g.part), TsFwHoleFeat::kCountersink, TsFwHoleFeat::kBlind,
                                   DbRef<TsFwWorkPointSketch>(point), 1, wrongClass, 0, 0)),
    };
    g.update();
    // Each node is asked by itself, so one hole's failure cannot stand in for another's.
    for (const TsDbObjectId& h : holes)
        EXPECT_EQ(nodeStatus(g, h), Fw::eGenericError);
    // One check covers all three holes, since they sit in the same plate.
    EXPECT_NEAR(g.volume(), kPlateVolume, 1e-6 * kPlateVolume);
}

TEST(HoleCompute, PatternedHolesUniteAsToolBodiesAndCutAtEachInstance)
{
    HolePlate g;
    HoleSizes s;
    s.pointAngle = "180";
    const TsDbObjectId h = g.hole(TsFwHoleFeat::kDrilled, TsFwHoleFeat::kBlind, g.workPoint(15, 25), s);
    ASSERT_EQ(g.update(), Fw::eOk);
    // As a tool body the hole unites with the (empty) collected body.
    EXPECT_EQ(computeAsToolBody(h), Fw::eOk);
    TsDbObjectId pattern;
    // The pattern takes over the hole as its source and fills in the id of the new pattern.
    ASSERT_EQ(makeTestPattern(g, g.part, {h}, new FwTestGridSched(1, 3, 30, 0), pattern), Fw::eOk) << g.output();
    // Three holes' worth and not four: the source hole does not cut once more beside the
    // instances. Instances that overlapped would remove less.
    EXPECT_NEAR(kPlateVolume - g.volume(), 3 * 8 * 25 * kPi, 1e-5 * kPlateVolume);
    EXPECT_EQ(g.surfaceIds(h).count(1), 3u) << "each instance's wall is named by the hole";
}

TEST(HoleCompute, AnInstanceComputeMovesTheToolBodyByTheInstanceTransform)
{
    HolePlate g;
    HoleSizes s;
    s.pointAngle = "180";
    const TsDbObjectId h = g.hole(TsFwHoleFeat::kDrilled, TsFwHoleFeat::kThrough, g.workPoint(15, 25), s);
    ASSERT_EQ(g.update(), Fw::eOk);
    // Moves the tool 40 along x, from 15 to 55. With a radius of 5 the two holes stay clear of
    // each other, so their volumes simply add.
    const TsFwComputeAsInstanceContext instance(TsGeMatrix3d::translation(TsGeVector3d(40, 0, 0)),
                                                TsFwParentFeatureIdList(), false);
    Fw::Status st = Fw::eGenericError;
    // Called directly and not through nodeStatus, because the cut has to stay in the part for the
    // volume check below.
    g.withNode(h, [&](TsFwDepNode* n) { st = n->compute(instance); });
    EXPECT_EQ(st, Fw::eOk);
    EXPECT_NEAR(kPlateVolume - g.volume(), 2 * 20 * 25 * kPi, 1e-5 * kPlateVolume);
    // A to-face hole without its target is refused there.
    const TsDbObjectId lost = g.hole(TsFwHoleFeat::kDrilled, TsFwHoleFeat::kToFace, g.workPoint(60, 25), s);
    g.withNode(lost, [&](TsFwDepNode* n) { st = n->compute(instance); });
    EXPECT_EQ(st, TsFwHoleFeat::kNoTermination);
}

TEST(HoleCompute, AToFaceHoleEndsOnItsFaceAndFailsWhenTheFaceIsGone)
{
    struct Case {
        const char* name;
        TsFwHoleFeat::HoleType type;
        // The countersink uses the default mouth of 18, so it narrows from radius 9 to 5 over a
        // depth of 4 and leaves 16 of the plate's 20 for the plain wall.
        double removed;
        std::multiset<long> ids;
    } cases[] = {
        {"drilled", TsFwHoleFeat::kDrilled, 20 * 25 * kPi, {1}},
        {"counterbore", TsFwHoleFeat::kCounterbore, 5 * 81 * kPi + 15 * 25 * kPi, {1, 3, 4}},
        {"countersink", TsFwHoleFeat::kCountersink, frustum(4, 9, 5) + 16 * 25 * kPi, {1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HolePlate g;
        FACE* bottom = g.faceAtHeight(0);
        ASSERT_NE(bottom, nullptr);
        // The drill point lies below the bottom face, outside the plate.
        const TsDbObjectId h = g.hole(c.type, TsFwHoleFeat::kToFace, g.workPoint(25, 25), {}, TsDbObjectId(), bottom);
        {
            DbRef<TsFwHoleFeat> hole(h, TsDb::kForRead);
            EXPECT_FALSE(hole->getTermFaceId().isNull());
            // The depth is already known before the first update: 20, from the work point on top
            // down to the face at height 0.
            EXPECT_NEAR(hole->getHoleDepth(), 20, 1e-9);
        }
        ASSERT_EQ(g.update(), Fw::eOk) << g.output();
        EXPECT_NEAR(kPlateVolume - g.volume(), c.removed, 1e-5 * kPlateVolume);
        EXPECT_EQ(g.surfaceIds(h), c.ids);
    }
    // A face that is not the part's does not resolve: no depth, 5031, the part kept.
    HolePlate g;
    BODY* other = nullptr;
    // A separate body, whose faces are valid but do not belong to the part.
    ASSERT_TRUE(api_make_cuboid(5, 5, 5, other).ok());
    ENTITY_LIST faces;
    api_get_faces(other, faces);
    const TsDbObjectId lost = g.hole(TsFwHoleFeat::kDrilled, TsFwHoleFeat::kToFace, g.workPoint(25, 25), {},
                                     TsDbObjectId(), static_cast<FACE*>(faces[0]));
    // Deleted only after the hole has been built, since the constructor is handed a pointer to one
    // of its faces.
    api_del_entity(other);
    g.update();
    EXPECT_EQ(nodeStatus(g, lost), TsFwHoleFeat::kNoTermination);
    EXPECT_NEAR(g.volume(), kPlateVolume, 1e-6 * kPlateVolume);
}

TEST(HoleCompute, AHoleOnAWorkPointOfAWorkPlaneGoesAlongThePlaneNormal)
{
    HolePlate g;
    // The plane's normal points into the plate: the hole is not reversed.
    const TsDbObjectId plane = g.workPlane(position(0, 0, 20), unit_vector(0, 0, -1));
    const TsDbObjectId point = g.install(new FixedWorkPoint(DbRef__TsFwPart(g.part), position(50, 25, 20)));
    HoleSizes s;
    // This constructor takes the plane and the point as two separate references, unlike the
    // sketched work point, which gives both position and direction in one.
    const TsDbObjectId h =
        g.install(new TsFwHoleFeat(DbRef__TsFwPart(g.part), TsFwHoleFeat::kCounterbore, TsFwHoleFeat::kThrough,
                                   DbRef<TsFwDatumPlane>(plane), DbRef<TsFwDatumPoint>(point), 0, g.sizes(s), 0, 0));
    ASSERT_EQ(g.update(), Fw::eOk) << g.output();
    EXPECT_NEAR(kPlateVolume - g.volume(), 5 * 81 * kPi + 15 * 25 * kPi, 1e-5 * kPlateVolume);
    DbRef<TsFwHoleFeat> hole(h, TsDb::kForRead);
    // Exact equality is intended: the direction is the plane's own normal, (0, 0, -1), with no
    // rounding on the way.
    EXPECT_EQ(hole->getAxisDirection(1).z, -1.0);
    // The predecessors are what the dependency graph goes by. If the plane or the point were not
    // among them, moving it would not bring the hole up to date.
    TsMeDGrNodeTsMeDbRefArray inputs;
    hole->getPredecessors(nullptr, inputs, 0);
    bool onPlane = false, onPoint = false;
    for (int i = 0; i < inputs.length(); ++i)
        onPlane = onPlane || inputs[i].id() == plane, onPoint = onPoint || inputs[i].id() == point;
    EXPECT_TRUE(onPlane && onPoint) << "the hole depends on its placement";
}

TEST(HoleCompute, ErasingAHoleReleasesItsWorkPointUnlessAnotherFeatureUsesIt)
{
    HolePlate g;
    HoleSizes s;
    const TsDbObjectId shared = g.workPoint(25, 25);
    const TsDbObjectId first = g.hole(TsFwHoleFeat::kDrilled, TsFwHoleFeat::kBlind, shared, s);
    // The second hole lies wholly inside the first: 4 deep plus a drill point of about 3 ends at
    // 7, above the first hole's 8.
    s.depth = "4";
    const TsDbObjectId second = g.hole(TsFwHoleFeat::kDrilled, TsFwHoleFeat::kBlind, shared, s);
    ASSERT_EQ(g.update(), Fw::eOk);
    // Opens the work point anew on each call and closes it on return, so each check sees the
    // current state and nothing is held open while a hole is erased.
    auto consumed = [&] {
        DbRef<TsFwWorkPointSketch> w(shared, TsDb::kForRead);
        return w->isConsumed();
    };
    ASSERT_TRUE(consumed());
    {
        // The later hole goes first, which leaves the point with one user. Only when the last user
        // is erased may the point be released.
        DbRef<TsFwHoleFeat> h(second, TsDb::kForWrite);
        ASSERT_EQ(h->erase(), Tsrn::eOk);
    }
    EXPECT_TRUE(consumed()) << "the first hole still uses it";
    {
        DbRef<TsFwHoleFeat> h(first, TsDb::kForWrite);
        ASSERT_EQ(h->erase(), Tsrn::eOk);
    }
    EXPECT_FALSE(consumed());
}
