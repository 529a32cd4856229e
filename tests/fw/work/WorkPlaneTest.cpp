// Work planes and axes of a part: the offset plane on the part's XY plane, on
// another work plane and on a planar face (following it when the face moves),
// a sketch carried onto a work plane and following it, the sketch transform
// of a plane, filing and damaged records, the array-instance move, and the
// drawing's geometric-reference module reached for work planes and points.
#include "PartTestSupport.h"

#include "app/TsFwAppl.h"
#include "app/TsFwGrefModulePrototype.h"
#include "depid/FwArrayInstance.h"
#include "depid/TsFwBodyId.h"
#include "depid/TsFwDepId.h"
#include "feature/extrude/TsFwBasicExtrusion.h"
#include "feature/extrude/TsFwExtrusionTraits.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "feature/work/TsFwDatumAxisAbs.h"
#include "feature/work/TsFwDatumAxisCenter.h"
#include "feature/work/TsFwDatumAxisTraits.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "feature/work/TsFwDatumPlaneAbs.h"
#include "feature/work/TsFwDatumPlaneDisplay.h"
#include "feature/work/TsFwDatumPlaneOffset.h"
#include "feature/work/TsFwDatumPoint.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "profile/FwUnconsumedProfiles.h"
#include "profile/TsFwClosedProfile2d.h"
#include "sketch/commands/FwSketchCommand.h"

#include <gkr/api.h>
#include <gkr/geometry.h>
#include <gkr/topology.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDictionary.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsdb/entities/TsDbCircle.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// The 40 x 40 x 10 plate (z from -5 to 5), active.
struct Plate : PartFixture, ::testing::Test {
    // Checks here are EXPECT, not ASSERT, because a constructor cannot return early the way a
    // fatal gtest assertion does. A failed open is therefore recorded and construction goes on.
    Plate()
    {
        // A function-local static runs its initialiser once per process, however many tests build
        // a Plate. The comma expression calls desc() on each class first and
        // tsrxBuildClassHierarchy() last, so a class newly needed by these tests belongs before
        // that final call.
        static const bool registered =
            (TsFwClosedProfile2d::desc(), TsFwBlindExtrusion::desc(), TsFwExtrusionTraits::desc(),
             TsFwDatumPlaneOffset::desc(), TsFwDatumPlaneAbs::desc(), TsFwDatumAxisAbs::desc(),
             TsFwDatumPlaneDisplay::desc(), TsFwDatumOrientedPlane::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
        EXPECT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
        appl->setActivePart(TsFwPartInstance(DbRef__TsFwPart(part)), 0);
    }
    // The status starts as eGenericError, so if the callback is never run the caller sees a
    // failure rather than a stale success.
    Fw::Status update()
    {
        Fw::Status st = Fw::eGenericError;
        withMgr([&](TsFwDepMgr* m) { st = m->updateModel(1, 0, nullptr); });
        return st;
    }
    // An offset plane of the part, in the database, `distance` from the XY plane.
    TsDbObjectId offsetPlane(double distance)
    {
        // The two trailing ones give a plane that is user created and has a display entity; the
        // visibility test passes zeros instead and gets neither. No update is run here, yet the
        // plane can be read straight away with planeOf.
        return addFeature(new TsFwDatumPlaneOffset(DbRef__TsFwPart(part), distance, 1, 1));
    }
    // The && keeps getPlane from being called through a handle that did not open. On failure the
    // test is marked failed and a default-constructed plane is returned, so a second mismatch in
    // expectPlane may merely follow from the first.
    plane planeOf(const TsDbObjectId& id) const
    {
        DbRef<TsFwDatumPlane> p(id, TsDb::kForRead);
        plane out;
        EXPECT_TRUE(p.isOpen() && p->getPlane(out));
        return out;
    }
    // The rectangle x 0..20, y 0..10 drawn on the drawing's XY plane, sketched on the work plane.
    DbRef<TsFwClosedProfile2d> sketchOn(const TsDbObjectId& workPlane, std::vector<TsDbObjectId>* lines = nullptr)
    {
        // Corners run counterclockwise from the origin, and (k + 1) % 4 joins the last one back to
        // the first. The order matters to callers that keep the ids: lines[0] starts at (0, 0) and
        // lines[2] starts at (20, 10).
        const TsGePoint3d c[] = {{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}};
        std::vector<TsDbObjectId> curves;
        for (int k = 0; k < 4; ++k)
            curves.push_back(add(new TsDbLine(c[k], c[(k + 1) % 4])));
        if (lines != nullptr)
            *lines = curves;
        // The curves are drawn at z 0 whatever plane is given; makeSketchFromCurves does the
        // carrying onto it. A null id is also accepted, as the unconsumed-profiles test shows. If
        // making the sketch fails, the returned reference is whatever the call left in it.
        DbRef<TsFwClosedProfile2d> sketch;
        EXPECT_EQ(makeSketchFromCurves(curves, sketch, nullptr, workPlane), Fw::eOk);
        return sketch;
    }
    // A blind join of the sketch, `depth` deep.
    DbRef<TsFwVolFeatWithTrim> join(const DbRef<TsFwClosedProfile2d>& sketch, const char* depth)
    {
        // The profile, termination, operation, depth and draft are all set on the traits before
        // make turns them into a feature. Nothing is built into the body yet: a test has to call
        // update() before it measures volumes or looks for faces.
        TsFwExtrusionTraits traits(DbRef__TsFwPart(part), 0);
        traits.setProfile(sketch);
        traits.setTrimType(0);
        traits.setOperationType(TsFwVolumeFeat::kJoin);
        EXPECT_EQ(traits.setDepth(depth), Fw::eOk);
        EXPECT_EQ(traits.setDraftAngle("0"), Fw::eOk);
        DbRef<TsFwVolFeatWithTrim> made;
        EXPECT_EQ(TsFwVolFeatWithTrim::make(traits, made), Fw::eOk);
        return made;
    }
    // The depth lives in a parameter object of its own, so the feature is only read to find it.
    // The inner block closes the feature before the parameter is opened for writing. A failed
    // ASSERT leaves only this helper, not the calling test, and the body changes only at the next
    // update().
    void setDepth(const DbRef<TsFwVolFeatWithTrim>& feature, const char* depth)
    {
        DbRef<TsFwParam> param;
        {
            DbRef<TsFwVolFeatWithTrim> f(feature.id(), TsDb::kForRead);
            ASSERT_EQ(f->getDepth(param), Fw::eOk);
        }
        DbRef<TsFwParam> p(param.id(), TsDb::kForWrite);
        ASSERT_EQ(p->setNewValue(depth, 1), Fw::eOk);
    }
    mass_props massProps() const
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        mass_props m;
        EXPECT_TRUE(api_body_mass_pr(p->getBody(), m).ok());
        return m;
    }
    // The planar face of the body whose plane lies at height z, facing up.
    FACE* topFaceAt(double z) const
    {
        // The returned pointer belongs to the part's current body, so tests ask for the face after
        // an update and use it before the next one. Null means no face matched.
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        for (ENTITY* e : p->getBody()->entities(GK_FACE)) {
            auto* f = static_cast<FACE*>(e);
            if (f->geometry() == nullptr || f->geometry()->equation().type() != plane_type)
                continue;
            const auto& pl = static_cast<const plane&>(f->geometry()->equation());
            // A face marked REVERSED points against its surface's normal, so the sign is flipped
            // to get the direction out of the solid. Without this a bottom face could pass for a
            // top one.
            const double up = f->sense() == REVERSED ? -pl.normal.z() : pl.normal.z();
            // The 0.5 threshold only has to separate up from sideways and down, since the bodies
            // here are prisms along z. For a horizontal face the root point's z is the height of
            // the whole face, so one point is enough to compare.
            if (up > 0.5 && std::fabs(pl.root_point.z() - z) < 1e-9)
                return f;
        }
        return nullptr;
    }
    // Gives the first face that is not planar. In these tests that can only be the side of the
    // round boss of radius 3, so the boss must be joined and the model updated first; otherwise
    // the result is null.
    FACE* curvedFace() const
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        for (ENTITY* e : p->getBody()->entities(GK_FACE))
            if (static_cast<FACE*>(e)->geometry()->equation().type() != plane_type)
                return static_cast<FACE*>(e);
        return nullptr;
    }
};

// Compares the root point itself and not just whether the planes coincide, so a plane that has
// slid within itself fails. The signed normal is compared too, so a flipped plane fails as well.
void expectPlane(const plane& p, const position& root, const vector& normal, const char* what)
{
    EXPECT_NEAR(p.root_point.x(), root.x(), 1e-9) << what;
    EXPECT_NEAR(p.root_point.y(), root.y(), 1e-9) << what;
    EXPECT_NEAR(p.root_point.z(), root.z(), 1e-9) << what;
    EXPECT_NEAR(p.normal.x(), normal.x(), 1e-9) << what;
    EXPECT_NEAR(p.normal.y(), normal.y(), 1e-9) << what;
    EXPECT_NEAR(p.normal.z(), normal.z(), 1e-9) << what;
}

} // namespace

TEST_F(Plate, AnOffsetPlaneStandsOnTheXyPlaneOrAnotherWorkPlaneAndFollowsIt)
{
    const TsDbObjectId xy = offsetPlane(5);
    ASSERT_EQ(update(), Fw::eOk);
    expectPlane(planeOf(xy), position(0, 0, 5), vector(0, 0, 1), "on the XY plane");
    const TsDbObjectId above = offsetPlane(-2);
    // The new plane was made 2 below the part's XY plane; with a base at z 5 it belongs at 5 - 2 =
    // 3. It is read with no update in between, so setBasePlane has to place the plane at once.
    with<TsFwDatumPlaneOffset>(above, [&](TsFwDatumPlaneOffset* p) { EXPECT_EQ(p->setBasePlane(xy), Fw::eOk); });
    expectPlane(planeOf(above), position(0, 0, 3), vector(0, 0, 1), "on the work plane");
    // Its base moves: it follows at the next update.
    with<TsFwDatumPlaneOffset>(xy, [](TsFwDatumPlaneOffset* p) { EXPECT_EQ(p->setDistance(8), Fw::eOk); });
    // The base went from 5 to 8, so the dependent plane, whose own distance is still -2, comes to
    // 6. Only the base was edited; the update has to carry the change along the dependency.
    ASSERT_EQ(update(), Fw::eOk);
    expectPlane(planeOf(above), position(0, 0, 6), vector(0, 0, 1), "after its base moved");
    // Refused: itself or a cycle as base, distances that are no number or too far.
    with<TsFwDatumPlaneOffset>(above, [&](TsFwDatumPlaneOffset* p) {
        EXPECT_EQ(p->setBasePlane(above), Fw::eBadInput);
        // NaN fails every ordinary comparison, so it needs its own case beside infinity and a
        // finite value that is too large. The check after the loop shows that the earlier distance
        // of -2 survived all three refusals.
        for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 2e6})
            EXPECT_EQ(p->setDistance(bad), Fw::eBadInput) << bad;
        EXPECT_EQ(p->distance(), -2);
    });
    // The plane above already stands on this one, so taking it as base would close a loop. Just
    // the refusal is checked, not which error is given, and the plane has to remain at its
    // distance of 8.
    with<TsFwDatumPlaneOffset>(xy, [&](TsFwDatumPlaneOffset* p) { EXPECT_NE(p->setBasePlane(above), Fw::eOk); });
    expectPlane(planeOf(xy), position(0, 0, 8), vector(0, 0, 1), "a refused base changes nothing");
}

TEST_F(Plate, ASketchOnAWorkPlaneIsCarriedOntoItAndMovesWithIt)
{
    const TsDbObjectId wp = offsetPlane(5);
    std::vector<TsDbObjectId> lines;
    const DbRef<TsFwClosedProfile2d> sketch = sketchOn(wp, &lines);
    {
        // This line was drawn from (20, 10, 0); only its z may change when the sketch is carried
        // to the plane at 5. The block closes the line again before the later update has to move
        // it.
        DbRef<TsDbLine> line(lines[2], TsDb::kForRead);
        EXPECT_NEAR(line->startPoint().z, 5, 1e-9);
        EXPECT_NEAR(line->startPoint().x, 20, 1e-9);
    }
    join(sketch, "3");
    ASSERT_EQ(update(), Fw::eOk);
    // The plate and a 20 x 10 x 3 boss on its top.
    EXPECT_NEAR(massProps().volume, 16000 + 600, 1e-6);
    with<TsFwDatumPlaneOffset>(wp, [](TsFwDatumPlaneOffset* p) { EXPECT_EQ(p->setDistance(4), Fw::eOk); });
    // Lowering the plane by 1 sinks the boss into the plate, which separates a sketch that really
    // moved from one left behind: the volume would otherwise still be 16600.
    ASSERT_EQ(update(), Fw::eOk);
    // The boss now stands from z 4 to 7: 2 of it above the plate.
    const mass_props m = massProps();
    // The part of the boss above the plate is 20 x 10 x 2 = 400, giving 16400. The plate is
    // centred on z 0 and adds nothing to the moment, while the visible slab from 5 to 7 has its
    // centre at 6, so the centroid lies at 400 * 6 / 16400, about 0.146.
    EXPECT_NEAR(m.volume, 16400, 1e-6);
    EXPECT_NEAR(m.centroid.z(), 400 * 6.0 / 16400, 1e-6);
    DbRef<TsDbLine> line(lines[2], TsDb::kForRead);
    EXPECT_NEAR(line->startPoint().z, 4, 1e-9);
    // Listed: the profile is consumed by the extrusion.
    TsFwFeatureTsMeDbRefArray unconsumed;
    EXPECT_EQ(getUnconsumedProfiles(DbRef<TsFwPart>(part), &unconsumed, nullptr, false), Fw::eOk);
    EXPECT_EQ(unconsumed.length(), 0);
}

TEST_F(Plate, AnOffsetPlaneOfAFaceFollowsTheFaceWhenTheExtrusionDepthChanges)
{
    // The sketch plane is at the plate's top, z 5, and the boss is 3 deep, so its upper face is at
    // 8. The update must come before the face search because join alone does not change the body.
    const DbRef<TsFwVolFeatWithTrim> boss = join(sketchOn(offsetPlane(5)), "3");
    ASSERT_EQ(update(), Fw::eOk);
    FACE* top = topFaceAt(8);
    ASSERT_NE(top, nullptr);
    const TsDbObjectId wp = offsetPlane(2);
    with<TsFwDatumPlaneOffset>(wp, [&](TsFwDatumPlaneOffset* p) { EXPECT_EQ(p->setBaseFace(top), Fw::eOk); });
    expectPlane(planeOf(wp), position(0, 0, 10), vector(0, 0, 1), "on the boss's top");
    // A depth of 6 puts the boss's top at 11, and the plane 2 above it at 13. The face pointer
    // taken earlier is not used again; the plane has to find the face in the rebuilt body from the
    // reference it kept.
    setDepth(boss, "6");
    ASSERT_EQ(update(), Fw::eOk);
    EXPECT_EQ(planeOf(wp).root_point.z(), 13);
    EXPECT_NEAR(planeOf(wp).normal.z(), 1, 1e-12);
    // A sketch on that plane stands 2 above the boss.
    const DbRef<TsFwClosedProfile2d> second = sketchOn(wp);
    // The slab runs from 13 to 14 and does not touch the boss, which ends at 11. Its full 20 x 10
    // x 1 = 200 therefore adds to the plate's 16000 and the boss's 20 x 10 x 6 = 1200.
    join(second, "1");
    ASSERT_EQ(update(), Fw::eOk);
    EXPECT_NEAR(massProps().volume, 16000 + 1200 + 200, 1e-6);
    // A face that is not planar is refused and the plane stays where it is.
    DbRef<TsFwClosedProfile2d> round;
    ASSERT_EQ(makeSketchFromCurves({add(new TsDbCircle(TsGePoint3d(-10, -10, 0), TsGeVector3d(0, 0, 1), 3))}, round),
              Fw::eOk);
    // The circle is drawn at z 0, inside the plate, whose faces lie 5 away. A depth of 8 makes the
    // cylinder stick out by 3; at 5 or less it would vanish in the plate and leave no curved face
    // to try. Its centre at (-10, -10) keeps it clear of the rectangular boss.
    join(round, "8");
    ASSERT_EQ(update(), Fw::eOk);
    ASSERT_NE(curvedFace(), nullptr);
    with<TsFwDatumPlaneOffset>(
        wp, [&](TsFwDatumPlaneOffset* p) { EXPECT_EQ(p->setBaseFace(curvedFace()), Fw::eBadInput); });
    EXPECT_EQ(planeOf(wp).root_point.z(), 13);
}

// The x direction is the drawing's X with its component along the normal removed. For the normal
// (1, 0, 1) / sqrt 2 this leaves (0.5, 0, -0.5), which normalises to the expected 1 / sqrt 2
// values. When the normal lies along X, either way round, nothing is left to project, and the
// drawing's Y is used instead.
TEST(WorkPlaneTransform, TheSketchXAxisIsTheDrawingXProjectedOrItsYAlongX)
{
    struct Case {
        const char* name;
        vector normal, x;
    } const cases[] = {
        {"XY plane", vector(0, 0, 1), vector(1, 0, 0)},
        {"upside down", vector(0, 0, -1), vector(1, 0, 0)},
        {"normal along x", vector(1, 0, 0), vector(0, 1, 0)},
        {"normal against x", vector(-1, 0, 0), vector(0, 1, 0)},
        {"tilted about y", vector(1, 0, 1), vector(1 / std::sqrt(2.0), 0, -1 / std::sqrt(2.0))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TsGeMatrix3d m;
        // The null pointer means no axis is given, which selects the default x direction. The root
        // (1, 2, 3) is away from the origin so that a transform that forgets the translation
        // fails.
        ASSERT_EQ(TsFwDatumOrientedPlane::transformOnPlane(plane(position(1, 2, 3), normalise(c.normal)), nullptr, m),
                  Fw::eOk);
        TsGePoint3d o;
        TsGeVector3d x, y, z;
        m.getCoordSystem(o, x, y, z);
        EXPECT_NEAR(o.x, 1, 1e-12);
        EXPECT_NEAR(o.z, 3, 1e-12);
        EXPECT_NEAR(x.x, c.x.x(), 1e-12);
        EXPECT_NEAR(x.y, c.x.y(), 1e-12);
        EXPECT_NEAR(x.z, c.x.z(), 1e-12);
        const vector n = normalise(c.normal);
        EXPECT_NEAR(z.x, n.x(), 1e-12);
        EXPECT_NEAR(z.z, n.z(), 1e-12);
        // Right-handed: y = z x x.
        EXPECT_NEAR(y.x, z.y * x.z - z.z * x.y, 1e-12);
        // Checking the cross product rules out a mirrored frame, which the x and z checks alone
        // would let through. For the upside-down plane x stays (1, 0, 0), so y has to turn to (0,
        // -1, 0).
        EXPECT_NEAR(y.y, z.z * x.x - z.x * x.z, 1e-12);
    }
    // An axis gives the x direction, projected onto the plane.
    TsGeMatrix3d m;
    // The vector is neither of unit length nor in the plane. Dropping its z part leaves (1, 1, 0),
    // which has to be normalised to 1 / sqrt 2 in x and y.
    const vector along(1, 1, 5);
    ASSERT_EQ(TsFwDatumOrientedPlane::transformOnPlane(plane(position(), unit_vector(0, 0, 1)), &along, m), Fw::eOk);
    TsGePoint3d o;
    TsGeVector3d x, y, z;
    m.getCoordSystem(o, x, y, z);
    EXPECT_NEAR(x.x, 1 / std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(x.y, 1 / std::sqrt(2.0), 1e-12);
    plane bad(position(std::numeric_limits<double>::quiet_NaN(), 0, 0), unit_vector(0, 0, 1));
    EXPECT_EQ(TsFwDatumOrientedPlane::transformOnPlane(bad, nullptr, m), Fw::eBadInput);
}

// A copy of the part takes its work features along, each referring to the copy's
// own base plane, face and sketch plane, and placed where the source's are; the two
// then move apart: a move in the source leaves the copy where it was.
TEST_F(Plate, ACopiedPartsWorkFeaturesReferToTheCopysOwn)
{
    // The fixture does not register this class, so the test does it and builds the class hierarchy
    // again to take it in.
    static const bool registered = (TsFwDatumAxisCenter::desc(), tsrxBuildClassHierarchy(), true);
    (void)registered;
    const TsDbObjectId xy = offsetPlane(5);
    const TsDbObjectId onPlane = offsetPlane(2);
    with<TsFwDatumPlaneOffset>(onPlane, [&](TsFwDatumPlaneOffset* p) { EXPECT_EQ(p->setBasePlane(xy), Fw::eOk); });
    DbRef<TsFwClosedProfile2d> round;
    ASSERT_EQ(makeSketchFromCurves({add(new TsDbCircle(TsGePoint3d(-10, -10, 0), TsGeVector3d(0, 0, 1), 3))}, round),
              Fw::eOk);
    join(round, "8");
    const DbRef<TsFwClosedProfile2d> sketch = sketchOn(onPlane);
    // The face and the axis below are taken from the body, so the round boss must be in it first.
    // At this point the planes stand at 5 and 5 + 2 = 7; the one placed on the plate's top face
    // will stand at 5 + 1 = 6.
    ASSERT_EQ(update(), Fw::eOk);
    const TsDbObjectId onFace = offsetPlane(1);
    with<TsFwDatumPlaneOffset>(onFace,
                               [&](TsFwDatumPlaneOffset* p) { EXPECT_EQ(p->setBaseFace(topFaceAt(5)), Fw::eOk); });
    DbRef__TsFwDatumAxisCenter centre;
    {
        TsFwDatumAxisTraits traits(DbRef__TsFwPart(part), 0);
        traits.setFaceForAxis(curvedFace());
        ASSERT_EQ(TsFwDatumAxisCenter::make(centre, traits), Fw::eOk);
    }
    straight line;
    ASSERT_EQ(TsFwDatumAxisAbs::lineThrough(position(1, 2, 3), position(1, 2, 9), line), Fw::eOk);
    // The fixed axis and the tilted plane refer to no other feature. They show that plain
    // coordinates survive the copy, where the features before them show that references are
    // redirected.
    const TsDbObjectId fixed = addFeature(new TsFwDatumAxisAbs(DbRef__TsFwPart(part), line, 1, 1));
    const TsDbObjectId tilted = addFeature(
        new TsFwDatumPlaneAbs(DbRef__TsFwPart(part), plane(position(1, 2, 3), normalise(vector(1, 0, 1))), 4, 1, 1));
    ASSERT_EQ(update(), Fw::eOk);
    TsDbObjectId sketchPlane;
    {
        DbRef<TsFwClosedProfile2d> p(sketch.id(), TsDb::kForRead);
        sketchPlane = p->sketchPlane();
    }

    TsDbIdMapping map;
    // Only the part is named for cloning; its features have to come along as objects it owns or
    // refers to. The map then gives the id of the new part for the old one.
    ASSERT_EQ(db->deepCloneObjects({part}, db->modelSpaceId(), map), Tsrn::eOk);
    const TsDbObjectId copyPart = map.lookup(part);
    ASSERT_FALSE(copyPart.isNull());
    // The copy's features stand in the source's order.
    const auto featuresOf = [](const TsDbObjectId& p) {
        std::vector<TsDbObjectId> out;
        DbRef<TsFwPart> ref(p, TsDb::kForRead);
        for (int i = 0; ref.isOpen() && i < ref->getAllFeatures().length(); ++i)
            out.push_back(ref->getAllFeatures()[i].id());
        return out;
    };
    // Sources and copies are paired by position, so the equal length has to be established before
    // any index is used on both lists.
    const std::vector<TsDbObjectId> sources = featuresOf(part), copies = featuresOf(copyPart);
    ASSERT_EQ(copies.size(), sources.size());
    // Besides finding the counterpart, this checks that it names the copied part as its owner. An
    // id that is no feature of the source part is recorded as a failure and yields a null id.
    const auto copyOf = [&](const TsDbObjectId& id) {
        for (std::size_t i = 0; i < sources.size(); ++i)
            if (sources[i] == id) {
                DbRef<TsFwFeature> copy(copies[i], TsDb::kForRead);
                EXPECT_TRUE(copy.isOpen() && copy->partId() == copyPart);
                return copies[i];
            }
        ADD_FAILURE() << "not a feature of the part";
        return TsDbObjectId();
    };
    const TsDbObjectId xy2 = copyOf(xy), onPlane2 = copyOf(onPlane), onFace2 = copyOf(onFace);
    const TsDbObjectId centre2 = copyOf(centre.id()), fixed2 = copyOf(fixed), sketchPlane2 = copyOf(sketchPlane);
    const TsDbObjectId tilted2 = copyOf(tilted);
    with<TsFwDatumPlaneOffset>(onPlane2, [&](TsFwDatumPlaneOffset* p) { EXPECT_EQ(p->basePlane(), xy2); });
    // The face references are the copy's own, named in the copy's body.
    TsDbObjectId faceId, faceId2, surfaceId, surfaceId2;
    with<TsFwDatumPlaneOffset>(onFace, [&](TsFwDatumPlaneOffset* p) { faceId = p->baseFace().id(); });
    with<TsFwDatumPlaneOffset>(onFace2, [&](TsFwDatumPlaneOffset* p) { faceId2 = p->baseFace().id(); });
    with<TsFwDatumAxisCenter>(centre.id(), [&](TsFwDatumAxisCenter* a) { surfaceId = a->surfaceId().id(); });
    with<TsFwDatumAxisCenter>(centre2, [&](TsFwDatumAxisCenter* a) { surfaceId2 = a->surfaceId().id(); });
    // A different id alone would not prove much, since it could still name something in the
    // source's body. So each reference is followed from the dependency id to its body id and on to
    // the part, which must be the copy.
    for (const auto& [source, copy] : {std::pair{faceId, faceId2}, std::pair{surfaceId, surfaceId2}}) {
        ASSERT_FALSE(copy.isNull());
        EXPECT_NE(copy, source);
        DbRef<TsFwDepId> id(copy, TsDb::kForRead);
        ASSERT_TRUE(id.isOpen());
        DbRef<TsFwBodyId> body(id->getBodyId().id(), TsDb::kForRead);
        ASSERT_TRUE(body.isOpen());
        EXPECT_EQ(body->part().id(), copyPart);
    }
    with<TsFwDatumOrientedPlane>(sketchPlane2,
                                 [&](TsFwDatumOrientedPlane* p) { EXPECT_EQ(p->rDatumPlane(), onPlane2); });

    // Placed alike once updated, then apart.
    ASSERT_EQ(update(), Fw::eOk);
    expectPlane(planeOf(onPlane2), position(0, 0, 7), vector(0, 0, 1), "the copy's plane on a plane");
    // The copy is compared with the source's plane as computed, after its height is checked as 5 +
    // 1 = 6. This way the test does not have to assume where on the face the plane takes its root
    // point.
    const plane faceBased = planeOf(onFace);
    EXPECT_NEAR(faceBased.root_point.z(), 6, 1e-9);
    expectPlane(planeOf(onFace2), faceBased.root_point, faceBased.normal, "the copy's plane on a face");
    expectPlane(planeOf(tilted2), position(1, 2, 3), normalise(vector(1, 0, 1)), "the copy's fixed plane");
    straight axis;
    // Only x and y are compared, because the axis is parallel to z and its root point may lie
    // anywhere along it.
    with<TsFwDatumAxisCenter>(centre2, [&](TsFwDatumAxisCenter* a) { EXPECT_TRUE(a->getAxis(axis)); });
    EXPECT_NEAR(axis.root_point.x(), -10, 1e-9);
    EXPECT_NEAR(axis.root_point.y(), -10, 1e-9);
    with<TsFwDatumAxisAbs>(fixed2, [&](TsFwDatumAxisAbs* a) { EXPECT_TRUE(a->getAxis(axis)); });
    EXPECT_NEAR(axis.root_point.x(), 1, 1e-9);
    EXPECT_NEAR(axis.root_point.y(), 2, 1e-9);
    // Moving the source's base to 8 takes its dependent plane to 8 + 2 = 10, while the copy has to
    // stay at 7. The reverse edit afterwards puts the copy's base at 1 and its plane at 3, so
    // neither part listens to the other's base.
    with<TsFwDatumPlaneOffset>(xy, [](TsFwDatumPlaneOffset* p) { EXPECT_EQ(p->setDistance(8), Fw::eOk); });
    ASSERT_EQ(update(), Fw::eOk);
    expectPlane(planeOf(onPlane), position(0, 0, 10), vector(0, 0, 1), "the source's plane moved");
    expectPlane(planeOf(onPlane2), position(0, 0, 7), vector(0, 0, 1), "the copy's plane stays");
    with<TsFwDatumPlaneOffset>(xy2, [](TsFwDatumPlaneOffset* p) { EXPECT_EQ(p->setDistance(1), Fw::eOk); });
    ASSERT_EQ(update(), Fw::eOk);
    expectPlane(planeOf(onPlane2), position(0, 0, 3), vector(0, 0, 1), "the copy's plane follows its own base");
    TsGeMatrix3d placed;
    with<TsFwDatumOrientedPlane>(sketchPlane2, [&](TsFwDatumOrientedPlane* p) { placed = p->getTransform(); });
    // Row 2, column 3 of the matrix is the z translation. The copied sketch plane must have
    // followed the copied work plane down to 3, not merely refer to it.
    EXPECT_NEAR(placed.entry[2][3], 3, 1e-9);
}

// A sketch on a work plane follows a move of the plane made after an undo or
// after the drawing was read from a file, before the next update.
TEST_F(Plate, ASketchFollowsItsPlaneMovedAfterAnUndoOrAFileRead)
{
    for (TsDb::FilerType kind : {TsDb::kUndoFiler, TsDb::kFileFiler}) {
        SCOPED_TRACE(kind == TsDb::kFileFiler ? "file" : "undo");
        const TsDbObjectId wp = offsetPlane(5);
        std::vector<TsDbObjectId> lines;
        const DbRef<TsFwClosedProfile2d> sketch = sketchOn(wp, &lines);
        ASSERT_EQ(update(), Fw::eOk);
        TsDbObjectId sketchPlane;
        {
            DbRef<TsFwClosedProfile2d> p(sketch.id(), TsDb::kForRead);
            sketchPlane = p->sketchPlane();
        }
        // Each filed and read back, as an undo or an open does.
        for (const TsDbObjectId& id : {wp, sketchPlane})
            with(id, [&](TsFwFeature* f) {
                TsDbDwgFiler filer(kind, db);
                ASSERT_EQ(f->dwgOutFields(&filer), Tsrn::eOk);
                // Writing leaves the filer at its end; it has to be rewound before the same object
                // reads its fields.
                ASSERT_EQ(filer.seek(0), Tsrn::eOk);
                ASSERT_EQ(f->dwgInFields(&filer), Tsrn::eOk);
            });
        with<TsFwDatumPlaneOffset>(wp, [](TsFwDatumPlaneOffset* p) { EXPECT_EQ(p->setDistance(9), Fw::eOk); });
        ASSERT_EQ(update(), Fw::eOk);
        DbRef<TsDbLine> line(lines[0], TsDb::kForRead);
        EXPECT_NEAR(line->startPoint().z, 9, 1e-9);
    }
}

TEST_F(Plate, WorkFeaturesFileTheirPlacementAndRefuseADamagedRecord)
{
    const TsDbObjectId wp = offsetPlane(5);
    const TsDbObjectId off = offsetPlane(3);
    with<TsFwDatumPlaneOffset>(off, [&](TsFwDatumPlaneOffset* p) { EXPECT_EQ(p->setBasePlane(wp), Fw::eOk); });
    straight line;
    ASSERT_EQ(TsFwDatumAxisAbs::lineThrough(position(1, 2, 3), position(1, 2, 7), line), Fw::eOk);
    const TsDbObjectId axis = addFeature(new TsFwDatumAxisAbs(DbRef__TsFwPart(part), line, 1, 1));
    const TsDbObjectId normal = addFeature(
        new TsFwDatumPlaneAbs(DbRef__TsFwPart(part), plane(position(0, 0, 4), unit_vector(1, 0, 0)), 4, 1, 1));
    const auto out = [&](const TsDbObjectId& id, TsDb::FilerType kind) {
        TsDbDwgFiler filer(kind);
        DbRef<TsFwFeature> f(id, TsDb::kForRead);
        EXPECT_EQ(f->dwgOutFields(&filer), Tsrn::eOk);
        return filer.buffer();
    };
    // The record is read into a fresh object outside the database, so a value that matches must
    // have come from the bytes and not from the object that wrote them.
    const auto in = [](TsFwFeature& back, const std::vector<std::uint8_t>& bytes, TsDb::FilerType kind) {
        TsDbDwgFiler filer(kind);
        filer.setBuffer(bytes);
        return back.dwgInFields(&filer);
    };
    for (TsDb::FilerType kind : {TsDb::kFileFiler, TsDb::kUndoFiler}) {
        SCOPED_TRACE(kind == TsDb::kFileFiler ? "file" : "undo");
        TsFwDatumPlaneOffset o;
        ASSERT_EQ(in(o, out(off, kind), kind), Tsrn::eOk);
        EXPECT_EQ(o.basePlane(), wp);
        EXPECT_EQ(o.distance(), 3);
        EXPECT_EQ(o.isUserCreated(), 1);
        EXPECT_FALSE(o.datumDisplay().isNull());
        plane p;
        // No update is run in this test, yet the plane read back already stands at 5 + 3 = 8.
        ASSERT_TRUE(o.getPlane(p));
        expectPlane(p, position(0, 0, 8), vector(0, 0, 1), "offset read back");
        TsFwDatumAxisAbs a;
        ASSERT_EQ(in(a, out(axis, kind), kind), Tsrn::eOk);
        straight back;
        ASSERT_TRUE(a.getAxis(back));
        EXPECT_NEAR(back.root_point.z(), 3, 1e-12);
        EXPECT_NEAR(back.direction.z(), 1, 1e-12);
        TsFwDatumPlaneAbs n;
        ASSERT_EQ(in(n, out(normal, kind), kind), Tsrn::eOk);
        ASSERT_TRUE(n.getPlane(p));
        expectPlane(p, position(0, 0, 4), vector(1, 0, 0), "normal plane read back");
        // The normal's last coordinate becomes a NaN: refused, nothing taken.
        std::vector<std::uint8_t> bytes = out(off, kind);
        // Eight bytes of 0xff make a double with all exponent bits set and a non-zero fraction,
        // which is a NaN in either byte order.
        for (int i = 0; i < 8; ++i)
            bytes[bytes.size() - 8 + i] = 0xff;
        TsFwDatumPlaneOffset damaged;
        // The distance comes before the normal in the record and is still intact there as 3.
        // Finding 0 afterwards shows that the fields are taken over only once the whole record has
        // been accepted.
        EXPECT_NE(in(damaged, bytes, kind), Tsrn::eOk);
        EXPECT_EQ(damaged.distance(), 0);
    }
    // Two points on each other make no axis.
    EXPECT_EQ(TsFwDatumAxisAbs::lineThrough(position(1, 2, 3), position(1, 2, 3), line), Fw::eBadInput);
}

TEST_F(Plate, APlaneOrPointMovedWithArrayInstancesTakesTheInstanceTransform)
{
    const TsDbObjectId wp = offsetPlane(5);
    TsGeMatrix3d shift;
    shift.setToTranslation(TsGeVector3d(10, 0, 1));
    // The transform is published through a static call and stays in force until
    // resetArrayInstance(). A plane heeds it only if its own pattern flag is set: (0, 0, 5) then
    // becomes (10, 0, 6), and the normal is untouched by a pure translation. The reset must stay,
    // or the shift would outlast this compute.
    FwDepId::publishArrayInstance(shift, false);
    expectPlane(planeOf(wp), position(0, 0, 5), vector(0, 0, 1), "not moved without the flag");
    with<TsFwDatumPlane>(wp, [](TsFwDatumPlane* p) { p->setPatternTransformFlag(); });
    expectPlane(planeOf(wp), position(10, 0, 6), vector(0, 0, 1), "moved by the instance");
    FwDepId::resetArrayInstance();
    expectPlane(planeOf(wp), position(0, 0, 5), vector(0, 0, 1), "outside the instance compute");
    TsFwDatumPoint point;
    EXPECT_EQ(point.maskBit(), 0x100000u);
    EXPECT_EQ(point.setPoint(position()), Fw::eGenericError);
}

TEST_F(Plate, VisibilityGoesThroughTheDisplayEntity)
{
    const TsDbObjectId wp = offsetPlane(5);
    with<TsFwDatumPlane>(wp, [](TsFwDatumPlane* p) {
        EXPECT_FALSE(p->datumDisplay().isNull());
        EXPECT_EQ(p->isVisible(), 1);
        p->makeInvisible();
        EXPECT_EQ(p->isVisible(), 0);
        p->makeVisible();
        EXPECT_EQ(p->isVisible(), 1);
    });
    // Without the flag no display is made.
    const TsDbObjectId bare = addFeature(new TsFwDatumPlaneOffset(DbRef__TsFwPart(part), 1, 0, 0));
    with<TsFwDatumPlane>(bare, [](TsFwDatumPlane* p) {
        EXPECT_TRUE(p->datumDisplay().isNull());
        EXPECT_EQ(p->isUserCreated(), 0);
    });
}

namespace {
// What the geometric-reference module was asked last.
struct GrefCall {
    TsDbDatabase* db = nullptr;
    TsDbObjectId feature, part;
    double m03 = 0;
    std::size_t pathLength = 0;
    // Held as an untyped address so that plane and point references fit the same field. It is only
    // compared, never followed.
    const void* reference = nullptr;
};
// Kept outside the module because its methods are const and the test reaches it only through the
// drawing. Each recorded call overwrites the one before.
GrefCall gLastGref;

// A drawing's geometric-reference module that records what it is asked.
class RecordingGrefModule : public TsFwGrefModulePrototype {
    TSRX_DECLARE_MEMBERS(RecordingGrefModule);

public:
    // The return values 7 and 8 are arbitrary but distinct, so the test can tell which method
    // answered and that the result was passed through unchanged. From the matrix only the x
    // translation is kept.
    int makePlaneRef(TsDbDatabase* db, const TsDbObjectId& plane, const DbRef<TsFwPart>& part, const TsGeMatrix3d& m,
                     const std::vector<TsDbObjectId>& path, TsRfPlane* ref) const override
    {
        gLastGref = GrefCall{db, plane, part.id(), m(0, 3), path.size(), ref};
        return 7;
    }
    int makePointRef(TsDbDatabase* db, const TsDbObjectId& point, const DbRef<TsFwPart>& part, const TsGeMatrix3d& m,
                     const std::vector<TsDbObjectId>& path, TsRfPoint* ref) const override
    {
        gLastGref = GrefCall{db, point, part.id(), m(0, 3), path.size(), ref};
        return 8;
    }
    int makeVertexPointRef(TsDbDatabase*, VERTEX*, const DbRef<TsFwPart>&, const TsGeMatrix3d&,
                           const std::vector<TsDbObjectId>&, TsRfPoint*) const override
    {
        return 1002;
    }
};
} // namespace

TSRX_NO_CONS_DEFINE_MEMBERS(RecordingGrefModule, TsFwGrefModulePrototype);

TEST_F(Plate, WorkPlaneAndPointReferencesGoToTheDrawingsModuleOr1000WithoutOne)
{
    static const bool registered = (RecordingGrefModule::desc(), tsrxBuildClassHierarchy(), true);
    (void)registered;
    const TsDbObjectId wp = offsetPlane(5);
    TsGeMatrix3d view;
    view.setToTranslation(TsGeVector3d(4, 0, 0));
    const std::vector<TsDbObjectId> path{wp, part};
    // The two reference pointers are just distinct addresses to recognise later. Nothing may read
    // through them, since neither points to a real reference object.
    auto* planeRef = reinterpret_cast<TsRfPlane*>(&view);
    int pointSlot = 0;
    auto* pointRef = reinterpret_cast<TsRfPoint*>(&pointSlot);
    gLastGref = GrefCall();
    EXPECT_EQ(makePlaneRefFromGrefModule(db, DbRef<TsFwDatumPlane>(wp), DbRef<TsFwPart>(part), view, path, planeRef),
              1000);
    EXPECT_EQ(makePointRefFromGrefModule(db, DbRef<TsFwDatumPoint>(wp), DbRef<TsFwPart>(part), view, path, pointRef),
              1000);
    // A null database shows that the recorder was not reached by either call, so the 1000 came
    // from the lookup itself.
    EXPECT_EQ(gLastGref.db, nullptr);
    {
        TsDbDictionary* nod = nullptr;
        ASSERT_EQ(tsdbOpenObject(nod, db->namedObjectsDictionaryId(), TsDb::kForWrite), Tsrn::eOk);
        // Once setAt succeeds the dictionary holds the module, so it is closed and not deleted.
        // Both objects are closed before the next request, which has to open them to find the
        // module.
        auto* module = new RecordingGrefModule;
        TsDbObjectId id;
        ASSERT_EQ(nod->setAt(TsFwGrefModulePrototype::kNamedObjectKey, module, id), Tsrn::eOk);
        module->close();
        nod->close();
    }
    EXPECT_EQ(makePlaneRefFromGrefModule(db, DbRef<TsFwDatumPlane>(wp), DbRef<TsFwPart>(part), view, path, planeRef),
              7);
    // Copied because the point request further down overwrites the global record.
    const GrefCall plane = gLastGref;
    EXPECT_EQ(plane.db, db);
    EXPECT_EQ(plane.feature, wp);
    EXPECT_EQ(plane.part, part);
    EXPECT_EQ(plane.m03, 4);
    EXPECT_EQ(plane.pathLength, 2u);
    EXPECT_EQ(plane.reference, planeRef);
    EXPECT_EQ(makePointRefFromGrefModule(db, DbRef<TsFwDatumPoint>(wp), DbRef<TsFwPart>(part), view, path, pointRef),
              8);
    EXPECT_EQ(gLastGref.reference, pointRef);
}

TEST_F(Plate, UnconsumedProfilesAreThePartsSketchesNoFeatureUses)
{
    TsFwFeatureTsMeDbRefArray found;
    EXPECT_EQ(getUnconsumedProfiles(DbRef<TsFwPart>(part), &found, nullptr, false), Fw::eOk);
    EXPECT_EQ(found.length(), 0);
    // The null id makes a sketch that is given no work plane. It is left unused, while the second
    // one is consumed by the join, so only the first may be listed.
    const DbRef<TsFwClosedProfile2d> first = sketchOn(TsDbObjectId());
    const DbRef<TsFwClosedProfile2d> second = sketchOn(offsetPlane(5));
    join(second, "2");
    ASSERT_EQ(update(), Fw::eOk);
    EXPECT_EQ(getUnconsumedProfiles(DbRef<TsFwPart>(part), &found, nullptr, false), Fw::eOk);
    ASSERT_EQ(found.length(), 1);
    EXPECT_EQ(found[0].id(), first.id());
    EXPECT_EQ(getUnconsumedProfiles(DbRef<TsFwPart>(part), nullptr, nullptr, false), static_cast<Fw::Status>(5000));
    // The array is not emptied between the calls and goes in already holding the first sketch. The
    // 2 is its length after this call, not a count of what this call alone found.
    EXPECT_EQ(getUnconsumedProfiles(DbRef<TsFwPart>(part), &found, TsFwClosedProfile2d::desc(), false), Fw::eOk);
    EXPECT_EQ(found.length(), 2);
}
