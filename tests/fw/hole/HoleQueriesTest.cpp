// What a hole answers about itself: depth to a target plane, the measured depth
// and whether the part closes it, its axis, its through length, its listing.
#include "HoleTestSupport.h"

#include "feature/work/TsFwDatumPlaneAbs.h"
#include "depid/TsFwFaceId.h"
#include "feature/FwObjectRead.h"
#include "part/CtrlineKey.h"

#include <vmekcom/FwCustomFilters.h>

#include <cmath>

namespace {

// Opens the hole for write, runs fn on it and closes it on return. A caller can therefore update
// or reopen the hole straight afterwards, and fn should hand back values rather than pointers into
// the hole.
template <class Fn>
auto withHole(HolePlate& g, const TsDbObjectId& id, Fn fn)
{
    DbRef<TsFwHoleFeat> h(id, TsDb::kForWrite);
    return fn(h.get());
}

} // namespace

TEST(HoleQueries, DepthToATiltedPlaneIsMeasuredAlongTheAxisToWhereItMeetsThePlane)
{
    HolePlate g;
    // The axis through (25, 25) meets this plane at z = 11: 9 below the top. Its
    // root point lies elsewhere, 8.825 below the top measured along the axis.
    const TsDbObjectId tilted = g.workPlane(position(40, 25, 8), unit_vector(1, 0, 5));
    HoleSizes s;
    // A point angle of 180 means a flat bottom, so the cut is a plain cylinder of 9 * 25 * pi
    // without a cone added.
    s.pointAngle = "180";
    const TsDbObjectId h = g.hole(TsFwHoleFeat::kDrilled, TsFwHoleFeat::kToPlane, g.workPoint(25, 25), s, tilted);
    EXPECT_NEAR(withHole(g, h, [](TsFwHoleFeat* f) { return f->getHoleDepth(); }), 9.0, 1e-9);
    ASSERT_EQ(g.update(), Fw::eOk);
    EXPECT_NEAR(kPlateVolume - g.volume(), 9 * 25 * M_PI, 1e-6 * kPlateVolume);
}

TEST(HoleQueries, APlaneAlongTheAxisGivesNoDepthAndTheHoleFails)
{
    HolePlate g;
    // The normal lies across the hole's axis, so the axis runs parallel to the plane x = 40 and
    // never meets it.
    const TsDbObjectId along = g.workPlane(position(40, 25, 8), unit_vector(1, 0, 0));
    const TsDbObjectId h = g.hole(TsFwHoleFeat::kDrilled, TsFwHoleFeat::kToPlane, g.workPoint(25, 25), {}, along);
    // Zero stands for "no depth" here; the reason for the failure shows only in the status of
    // compute.
    EXPECT_EQ(withHole(g, h, [](TsFwHoleFeat* f) { return f->getHoleDepth(); }), 0.0);
    g.update();
    Fw::Status st = Fw::eOk;
    // compute() is called directly to see its status. Ending the bulletin board with a failed
    // outcome rolls back whatever the call did to the model, so the volume below is that of the
    // plate.
    api_bb_begin();
    g.withNode(h, [&](TsFwDepNode* n) { st = n->compute(TsFwComputeAsNormalContext::defaultContext()); });
    outcome undo(GKR_NOT_SUPPORTED);
    api_bb_end(undo);
    EXPECT_EQ(st, TsFwHoleFeat::kNoTermination);
    EXPECT_NEAR(g.volume(), kPlateVolume, 1e-6 * kPlateVolume);
}

TEST(HoleQueries, TheAxisGoesAgainstThePlaneNormalOnlyWhenReversedAndAskedFor)
{
    HolePlate g;
    const TsDbObjectId h = g.hole(TsFwHoleFeat::kDrilled, TsFwHoleFeat::kBlind, g.workPoint(25, 25), {});
    withHole(g, h, [](TsFwHoleFeat* f) {
        // An argument of 0 asks for the plane normal whatever the reverse bit says. With 1 the
        // direction turns round only while the bit is set, as the next two checks show.
        EXPECT_EQ(f->getAxisDirection(0).z, 1.0);
        EXPECT_EQ(f->getAxisDirection(1).z, -1.0);
        f->setReverseBit(false);
        EXPECT_EQ(f->getAxisDirection(1).z, 1.0);
        position p;
        EXPECT_TRUE(f->getPosition(p));
        EXPECT_TRUE(same_point(p, position(25, 25, 20), 1e-9));
        return 0;
    });
}

TEST(HoleQueries, MeasuredDepthTellsBlindFromThroughAndIsMeasuredAgainAfterEachCompute)
{
    HolePlate g;
    HoleSizes s;
    s.pointAngle = "180";
    const TsDbObjectId blind = g.hole(TsFwHoleFeat::kDrilled, TsFwHoleFeat::kBlind, g.workPoint(25, 25), s);
    const TsDbObjectId through = g.hole(TsFwHoleFeat::kDrilled, TsFwHoleFeat::kThrough, g.workPoint(75, 25), s);
    ASSERT_EQ(g.update(), Fw::eOk);
    struct Measured {
        double depth = 0, offset = 0;
        bool closed = false;
    };
    // computeHoleDepth() measures the part as it stands and leaves the depth in the hole's cache,
    // which measuredDepth() reads without measuring.
    auto measure = [&](const TsDbObjectId& id) {
        return withHole(g, id, [](TsFwHoleFeat* f) {
            Measured m;
            f->computeHoleDepth(m.depth, m.offset, m.closed);
            return m;
        });
    };
    const Measured b = measure(blind), t = measure(through);
    EXPECT_NEAR(b.depth, 8, 1e-6);
    EXPECT_NEAR(b.offset, 0, 1e-6);
    // The blind hole ends in the part, so it is closed. The through hole is as deep as the plate,
    // 20, and open.
    EXPECT_TRUE(b.closed);
    EXPECT_NEAR(t.depth, 20, 1e-6);
    EXPECT_FALSE(t.closed);
    // The cache stands until the next compute, which measures again.
    DbRef<TsFwParam> depth;
    withHole(g, blind, [&](TsFwHoleFeat* f) {
        depth = f->rHoleDepth();
        EXPECT_NEAR(f->measuredDepth(), 8, 1e-6);
        return 0;
    });
    {
        DbRef<TsFwParam> p(depth.id(), TsDb::kForWrite);
        ASSERT_EQ(p->setNewValue("12", 1), Fw::eOk);
    }
    ASSERT_EQ(g.update(), Fw::eOk);
    withHole(g, blind, [](TsFwHoleFeat* f) {
        // The update dropped the cached 8, and -1 says that nothing has been measured since. Only
        // the next call of computeHoleDepth() finds the 12.
        EXPECT_EQ(f->measuredDepth(), -1.0);
        return 0;
    });
    EXPECT_NEAR(measure(blind).depth, 12, 1e-6);
}

TEST(HoleQueries, ThroughLengthIsTwiceTheDiagonalOfTheBlankBoxGrownToThePoint)
{
    HolePlate g;
    // The square root of 12900 is about 113.58, so a hole from a point within the box gets a
    // length of about 227.16.
    const double diagonal = std::sqrt(100.0 * 100 + 50 * 50 + 20 * 20);
    EXPECT_NEAR(TsFwHoleFeat::holeThroughLength(position(25, 25, 20), DbRef__TsFwPart(g.part)), 2 * diagonal, 1e-6);
    // The point at x = 200 stretches the box from 100 to 200 in x only. The diagonal becomes about
    // 207.12 and the length about 414.25.
    const double grown = std::sqrt(200.0 * 200 + 50 * 50 + 20 * 20);
    EXPECT_NEAR(TsFwHoleFeat::holeThroughLength(position(200, 25, 20), DbRef__TsFwPart(g.part)), 2 * grown, 1e-6);
}

TEST(HoleQueries, ListingNamesTerminationSizesAndPlacement)
{
    HolePlate g;
    const TsDbObjectId h = g.hole(TsFwHoleFeat::kCounterbore, TsFwHoleFeat::kThrough, g.workPoint(25, 25), {});
    TsRnOutput::instance().clear();
    withHole(g, h, [](TsFwHoleFeat* f) {
        f->list();
        EXPECT_STREQ(f->userName().c_str(), "Counterbore hole");
        EXPECT_EQ(f->customFilter(), static_cast<unsigned long>(FW_HOLE_THRU_FEAT));
        return 0;
    });
    const std::string out = g.output();
    // Label and value are separated by a tab, and the texts are searched as substrings, so more
    // decimals after 10.0 would still match.
    for (const char* want :
         {"Termination:\tThru", "HoleDia:\t10.0", "CtDia:\t18.0", "TappedOnOff:\t2", "Placement:\tOn Point"})
        EXPECT_NE(out.find(want), std::string::npos) << want << " in " << out;
}

TEST(HoleQueries, HoleFacesGetAutomaticCentreLinesOnlyWhenTheViewAsksForHoles)
{
    HolePlate g;
    const TsDbObjectId h = g.hole(TsFwHoleFeat::kDrilled, TsFwHoleFeat::kThrough, g.workPoint(25, 25), {});
    ASSERT_EQ(g.update(), Fw::eOk);
    const CtrlineFeatureKey key(TsFwFeatureId(TsFwParentFeatureIdList(), DbRef__TsFwFeature(h), 1));
    FACE* narrow = g.faceAtHeight(20); // the test of narrow faces is not the hole's
    EXPECT_FALSE(key.skipFace(CtrlineKey::kHoles, narrow));
    // One matching bit in the mask is enough, whatever else is asked for. The null face shows that
    // the answer does not depend on the face.
    EXPECT_FALSE(key.skipFace(CtrlineKey::kHoles | CtrlineKey::kFillets, nullptr));
    EXPECT_TRUE(key.skipFace(0, nullptr));
    EXPECT_TRUE(key.skipFace(CtrlineKey::kFillets | CtrlineKey::kExtrusionsRevolutions, nullptr));
}

TEST(HoleQueries, AFaceIdOnTheHoleWallFindsTheWallAgainAfterTheDiameterChanges)
{
    HolePlate g;
    HoleSizes s;
    s.pointAngle = "180";
    // The sizes are kept in the test, and the hole is built by hand from them, because the
    // diameter parameter is changed through them further down.
    TsFwHoleFeat::Sizes sizes = g.sizes(s);
    const DbRef<TsFwWorkPointSketch> wp(g.workPoint(25, 25));
    const TsDbObjectId h = g.install(
        new TsFwHoleFeat(DbRef__TsFwPart(g.part), TsFwHoleFeat::kDrilled, TsFwHoleFeat::kBlind, wp, 1, sizes, 0, 0));
    ASSERT_EQ(g.update(), Fw::eOk);
    auto wallOf = [&](FACE* face) {
        // The modeller represents a cylinder as a cone surface, so the length of the major axis is
        // the radius. Other surfaces give -1, and as the flat bottom has no conical tip, the wall
        // is the only face to match.
        const surface& s = face->geometry()->equation();
        return s.type() == cone_type ? static_cast<const cone&>(s).base.major_axis.len() : -1.0;
    };
    FACE* wall = nullptr;
    DbRef<TsFwBodyId> bodyId;
    {
        DbRef<TsFwPart> p(g.part, TsDb::kForRead);
        bodyId = p->bodyId();
        ENTITY_LIST faces;
        api_get_faces(p->getBody(), faces);
        for (int i = 0; i < faces.count(); ++i)
            if (wallOf(static_cast<FACE*>(faces[i])) > 0)
                wall = static_cast<FACE*>(faces[i]);
    }
    ASSERT_NE(wall, nullptr);
    auto* id = new TsFwFaceId(DbRef__TsFwBodyId(bodyId.id()), wall);
    ASSERT_NE(id->addToDatabase(1, nullptr, 1, nullptr), nullptr);
    const TsDbObjectId faceId = id->objectId();
    // The database owns the face id once it has been added. It is closed here and later reached
    // only by its object id.
    id->close();
    {
        DbRef<TsFwParam> p(sizes.holeDia.id(), TsDb::kForWrite);
        ASSERT_EQ(p->setNewValue("6", 1), Fw::eOk);
    }
    ASSERT_EQ(g.update(), Fw::eOk);
    DbRef<TsFwFaceId> found(faceId, TsDb::kForRead);
    // The old face pointer is not used after the update, as the body may have been rebuilt; the
    // stored id has to find the face.
    FACE* again = nullptr;
    ASSERT_EQ(found->getTarget(again, 0), Fw::eOk);
    ASSERT_NE(again, nullptr);
    // The new diameter of 6 gives a radius of 3, so this is the wall as it is after the change.
    EXPECT_NEAR(wallOf(again), 3, 1e-9);
    (void)h;
}

TEST(HoleQueries, ThreadValuesOfATappedHoleAndTheMessagesOfAnUntappedOne)
{
    HolePlate g;
    HoleSizes tapped;
    tapped.dia = "8.5";
    tapped.majorDia = "10";
    tapped.tapDepth = "6";
    const DbRef<TsFwWorkPointSketch> wp(g.workPoint(25, 25));
    // The 1 before the last argument makes this hole tapped; the hole in the test above passes 0
    // there.
    const TsDbObjectId t = g.install(new TsFwHoleFeat(DbRef__TsFwPart(g.part), TsFwHoleFeat::kDrilled,
                                                      TsFwHoleFeat::kBlind, wp, 1, g.sizes(tapped), 1, 0));
    const TsDbObjectId plain = g.hole(TsFwHoleFeat::kDrilled, TsFwHoleFeat::kBlind, g.workPoint(75, 25), {});
    ASSERT_EQ(g.update(), Fw::eOk);
    {
        FwObjectRead<TsFwHoleFeat> h(t);
        EXPECT_EQ(h->majorDiaValue(), 10.0);
        EXPECT_EQ(h->tapDepthValue(), 6.0);
        EXPECT_EQ(h->holeDiaValue(), 8.5);
        EXPECT_EQ(h->getFeatureColor(), 10) << "tapped holes show the thread colour";
    }
    {
        // One tapped hole is enough for the part to say yes, although the other hole is plain.
        DbRef<TsFwPart> p(g.part, TsDb::kForRead);
        EXPECT_TRUE(p->hasTappedHoles());
    }
    // Cleared first, so that both messages checked below come from the queries on the plain hole.
    TsRnOutput::instance().clear();
    FwObjectRead<TsFwHoleFeat> h(plain);
    // A hole without thread parameters answers 0 and prints a message, so a caller cannot take 0
    // for a real size.
    EXPECT_EQ(h->majorDiaValue(), 0.0);
    EXPECT_EQ(h->tapDepthValue(), 0.0);
    EXPECT_EQ(h->getFeatureColor(), -1);
    EXPECT_NE(g.output().find("Could not get major dia"), std::string::npos) << g.output();
    EXPECT_NE(g.output().find("Could not get thread depth parameter"), std::string::npos) << g.output();
}
