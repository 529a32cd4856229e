// Revolutions of a sketched rectangle about a sketch line, cut from the 40 x 40 x 10
// plate (z from -5 to 5): the volume each angle removes (Pappus: the area times the
// path of its centroid), the side the flip turns to, an axis that crosses the
// profile, angles out of range, and the traits' rules.
#include "RevolveFixture.h"
#include "../pattern/PatternTestSupport.h"
#include "ToolBodyFaceIds.h"
#include "depid/ATTRIB_STAG.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "feature/extrude/FwTwoWayNaming.h"
#include "feature/volume/TsFwVolTrimComputeData.h"

#include "feature/extrude/TsFwRevolutionFromTo.h"
#include "feature/extrude/TsFwToFaceRevolution.h"
#include "feature/extrude/TsFwToPlaneRevolution.h"
#include "feature/volume/TsFwBoundInfo.h"
#include "feature/volume/TsFwIntersectionResolver.h"
#include "feature/volume/TsFwTrimBrep.h"
#include "feature/work/TsFwDatumPlaneAbs.h"
#include "params/TsFwParam.h"

#include "sketch/FwSketchDimXdata.h"

#include <asm/TsAsmService.h>
#include <tsdb/TdsName.h>
#include <tsdb/entities/TsDb2LineAngularDimension.h>
#include <tsme/DbUtil.h>
#include <tsme/DGrNodeResolveDb.h>
#include <tsrn/TsRnInput.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/TsFwAppl.h"
#include "feature/extrude/TsFwBasicRevolution.h"
#include "feature/extrude/TsFwRevolutionTraits.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "profile/TsFwClosedProfile2d.h"
#include "sketch/TsFwConstrainedLine.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/commands/FwSketchCommand.h"

#include <gkr/api.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <cmath>


TEST(Revolution, CutsByAngleBothWaysAndFlip)
{
    const double ring = 2 * M_PI * 1.5 * 4;  // the 4 x 1 rectangle, centroid 1.5 off the axis
    struct Case {
        const char* name;
        int kind;
        const char* angle;
        bool flip;
        double removed;
        double probe;  // degrees; removed there, and kept at -probe unless the turn is full
    } const cases[] = {
        {"full turn", 0, "360", false, ring, 45},
        {"quarter", 0, "90", false, ring / 4, 45},
        {"quarter flipped", 0, "90", true, ring / 4, -45},
        {"both ways", 4, "90", false, ring / 4, 30},
        {"both ways flipped", 4, "90", true, ring / 4, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RevolveFixture f(1, 2, {-10, 0, 0}, {-5, 0, 0});
        DbRef<TsFwVolFeatWithTrim> made;
        ASSERT_EQ(f.revolve(c.kind, c.angle, c.flip, made), Fw::eOk) << TsRnOutput::instance().text();
        EXPECT_NEAR(f.volume(), kPlate - c.removed, 1e-6);
        EXPECT_FALSE(f.solidAt(c.probe));
        if (c.kind == 4)
            EXPECT_FALSE(f.solidAt(-c.probe));
        else if (c.removed < ring)
            EXPECT_TRUE(f.solidAt(-c.probe));
    }
}

TEST(Revolution, AnEdgeAlongTheAxisRevolvesAndACrossingAxisIsRefused)
{
    {
        // The bottom edge lies on the axis line: a solid cylinder of radius 1.
        RevolveFixture f(0, 1, {-10, 0, 0}, {-5, 0, 0});
        DbRef<TsFwVolFeatWithTrim> made;
        ASSERT_EQ(f.revolve(0, "360", false, made), Fw::eOk) << TsRnOutput::instance().text();
        EXPECT_NEAR(f.volume(), kPlate - 4 * M_PI, 1e-6);
    }
    {
        // The line y = 1.5 runs through the rectangle.
        RevolveFixture f(1, 2, {-10, 1.5, 0}, {-5, 1.5, 0});
        DbRef<TsFwVolFeatWithTrim> made;
        EXPECT_EQ(f.revolve(0, "90", false, made), Fw::Status(5069));
        EXPECT_NE(TsRnOutput::instance().text().find("Revolution axis cannot cross profile."), std::string::npos);
        EXPECT_NEAR(f.volume(), kPlate, 1e-6);
    }
}

TEST(Revolution, AnAngleOutOfRangeIsRefusedAndThePartStays)
{
    for (const char* angle : {"0", "-90", "361"}) {
        SCOPED_TRACE(angle);
        RevolveFixture f(1, 2, {-10, 0, 0}, {-5, 0, 0});
        DbRef<TsFwVolFeatWithTrim> made;
        const Fw::Status st = f.revolve(0, angle, false, made);
        EXPECT_NE(st, Fw::eOk);
        EXPECT_NEAR(f.volume(), kPlate, 1e-6);
    }
}

TEST(Revolution, ANewAngleComputesAgain)
{
    RevolveFixture f(1, 2, {-10, 0, 0}, {-5, 0, 0});
    DbRef<TsFwVolFeatWithTrim> made;
    ASSERT_EQ(f.revolve(0, "90", false, made), Fw::eOk);
    DbRef<TsFwParam> angle;
    {
        DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForRead);
        ASSERT_EQ(feat->getAngle(angle), Fw::eOk);
        EXPECT_EQ(feat->computation()->closed(), 0);
    }
    {
        DbRef<TsFwParam> p(angle.id(), TsDb::kForWrite);
        ASSERT_EQ(p->setNewValue("180", 1), Fw::eOk);
    }
    ASSERT_EQ(f.update(), Fw::eOk);
    EXPECT_NEAR(f.volume(), kPlate - M_PI * 1.5 * 4, 1e-6);
    // The traits read back from the feature.
    TsFwRevolutionTraits traits(DbRef__TsFwPart(f.part), 0);
    DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForRead);
    ASSERT_EQ(feat->getTraits(traits, 0), Fw::eOk);
    EXPECT_EQ(traits.angle(), "180");
    EXPECT_EQ(traits.getVolumeFeatureType(), TsFwVolWithTrimTraits::kRevolution);
}

TEST(Revolution, AnotherTerminationErasesTheOldAngleParameter)
{
    RevolveFixture f(1, 2, {-10, 0, 0}, {-5, 0, 0});
    DbRef<TsFwVolFeatWithTrim> made;
    ASSERT_EQ(f.revolve(0, "90", false, made), Fw::eOk);
    DbRef<TsFwParam> before, after;
    {
        DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForWrite);
        ASSERT_EQ(feat->getAngle(before), Fw::eOk);
        TsFwRevolutionTraits traits(DbRef__TsFwPart(f.part), 0);
        ASSERT_EQ(feat->getTraits(traits, 0), Fw::eOk);
        traits.setTrimType(4);
        ASSERT_EQ(traits.setAngle("60"), Fw::eOk);
        ASSERT_EQ(feat->apply(traits, 0), Fw::eOk);
        ASSERT_EQ(feat->getAngle(after), Fw::eOk);
        EXPECT_EQ(feat->getTrimType(), 4);
    }
    EXPECT_NE(after.id(), before.id());
    DbRef<TsFwParam> old(before.id(), TsDb::kForRead, true);
    ASSERT_TRUE(old.isOpen());
    EXPECT_TRUE(old->isErased());
    ASSERT_EQ(f.update(), Fw::eOk);
    EXPECT_NEAR(f.volume(), kPlate - 2 * M_PI * 1.5 * 4 / 6, 1e-6);
}

TEST(RevolutionTraits, AngleTextDirectionAndFullTurn)
{
    RevolveFixture f(1, 2, {-10, 0, 0}, {-5, 0, 0});
    {
        DbRef<TsFwPart> p(f.part, TsDb::kForRead);
        DbRef<TsFwParam> a1;
        ASSERT_EQ(TsFwParam::make(a1, "A1", p->paramScope(), "360"), Fw::eOk);
    }
    TsFwRevolutionTraits t(DbRef__TsFwPart(f.part), 0);
    EXPECT_EQ(t.angle(), "360.0");
    EXPECT_EQ(t.closed(), 1);
    EXPECT_EQ(t.apply(), Fw::Status(3));
    EXPECT_EQ(t.setAngle("360"), Fw::eOk);
    EXPECT_EQ(t.angle(), "360.0");  // the same number: the text stays
    EXPECT_EQ(t.setAngle("A1"), Fw::eOk);
    EXPECT_EQ(t.angle(), "A1");
    EXPECT_NE(t.setAngle("nosuch"), Fw::eOk);
    EXPECT_EQ(t.angle(), "A1");
    EXPECT_EQ(t.setAngle("90"), Fw::eOk);
    EXPECT_EQ(t.closed(), 0);
    t.setTrimType(1);
    EXPECT_EQ(t.closed(), 1);  // a to-plane turn is built whole
    double lo = 0, hi = 0;
    TsFwRevolutionTraits::getMinMaxAngleValues(lo, hi);
    EXPECT_DOUBLE_EQ(lo, 0.0001 * M_PI / 180);
    EXPECT_DOUBLE_EQ(hi, 2 * M_PI);

    EXPECT_EQ(t.getRevolutionDirection().z(), 0.0);  // no profile yet
    t.setProfile(DbRef<TsFwClosedProfile2d>(f.sketch.id()));
    t.setFlipOn();
    struct Case {
        int kind;
        double z;
    } const kinds[] = {{0, -1}, {1, -1}, {3, -1}, {4, 1}, {5, 1}};
    for (const Case& c : kinds) {
        t.setTrimType(c.kind);
        EXPECT_DOUBLE_EQ(t.getRevolutionDirection().z(), c.z) << c.kind;
    }
}

namespace {
// A cut up to a new work plane of the part through the point with the normal.
Fw::Status revolveToPlane(RevolveFixture& f, const position& root, const vector& normal, bool flip)
{
    static const bool registered = (TsFwDatumPlaneAbs::desc(), TsFwToPlaneRevolution::desc(),
                                    tsrxBuildClassHierarchy(), true);
    (void)registered;
    const TsDbObjectId planeId = f.addFeature(
        new TsFwDatumPlaneAbs(DbRef__TsFwPart(f.part), plane(root, normalise(normal)), 4, 0, 0), "WorkPlane1");
    TsFwRevolutionTraits traits(DbRef__TsFwPart(f.part), 0);
    traits.setProfile(DbRef<TsFwClosedProfile2d>(f.sketch.id()));
    traits.setTrimType(1);
    traits.setOperationType(TsFwVolumeFeat::kCut);
    if (flip)
        traits.setFlipOn();
    TsFwBoundInfo* bound = nullptr;
    EXPECT_EQ(TsFwBoundInfo::make(DbRef<TsFwDatumPlane>(planeId), bound), Fw::eOk);
    TsFwTrimBrep* trim = nullptr;
    EXPECT_EQ(TsFwTrimBrep::make(&traits, DbRef__TsFwFeature(), trim), Fw::eOk);
    trim->setBoundInfo({bound});
    traits.setTrimBrep(trim);
    DbRef<TsFwVolFeatWithTrim> made;
    const Fw::Status st = TsFwVolFeatWithTrim::make(traits, made);
    traits.setTrimBrep(nullptr);
    delete bound;  // the feature keeps a copy
    return st != Fw::eOk ? st : f.update();
}
} // namespace

TEST(Revolution, ToThePlaneOfItsProfileTurnsHalfWayAlongTheDirection)
{
    const double ring = 2 * M_PI * 1.5 * 4;
    for (bool flip : {false, true}) {
        SCOPED_TRACE(flip ? "flipped" : "along the normal");
        RevolveFixture f(1, 2, {-10, 0, 0}, {-5, 0, 0});
        ASSERT_EQ(revolveToPlane(f, position(0, 0, 0), vector(0, 0, 1), flip), Fw::eOk)
            << TsRnOutput::instance().text();
        EXPECT_NEAR(f.volume(), kPlate - ring / 2, 1e-6);
        // The half turn on the side the direction points to is cut; the other stays.
        EXPECT_EQ(f.solidAt(flip ? -90 : 90), false);
        EXPECT_EQ(f.solidAt(flip ? 90 : -90), true);
    }
}

TEST(Revolution, ToAPlaneItDoesNotReachWarnsAndCutsTheFullTurn)
{
    const double ring = 2 * M_PI * 1.5 * 4;
    RevolveFixture f(1, 2, {-10, 0, 0}, {-5, 0, 0});
    ASSERT_EQ(revolveToPlane(f, position(0, 0, 4), vector(0, 0, 1), false), Fw::eOk);
    EXPECT_NE(TsRnOutput::instance().text().find("may not go through the termination plane"), std::string::npos);
    EXPECT_NEAR(f.volume(), kPlate - ring, 1e-6);
}

TEST(Revolution, APlaneMetOnBothSidesOfTheProfileKeepsTheTurnAlongTheDirection)
{
    // The plane y = -0.5 runs along the axis and cuts the ring (radii 1 to 2)
    // through twice: the turn keeps the annulus from the profile (z = 0, y > 0)
    // along the direction up to the plane. Cross-section: the half annulus on the
    // direction's side less the halves of the circles' segments beyond the plane.
    auto halfSegment = [](double r) { return (r * r * std::acos(0.5 / r) - 0.5 * std::sqrt(r * r - 0.25)) / 2; };
    const double removed = 4 * (1.5 * M_PI - (halfSegment(2) - halfSegment(1)));
    for (bool flip : {false, true}) {
        SCOPED_TRACE(flip ? "flipped" : "along the normal");
        RevolveFixture f(1, 2, {-10, 0, 0}, {-5, 0, 0});
        ASSERT_EQ(revolveToPlane(f, position(0, -0.5, 0), vector(0, 1, 0), flip), Fw::eOk)
            << TsRnOutput::instance().text();
        EXPECT_NEAR(f.volume(), kPlate - removed, 1e-6);
        EXPECT_FALSE(f.solidAt(flip ? -60 : 60));
        EXPECT_TRUE(f.solidAt(flip ? 60 : -60));
    }
}

TEST(Revolution, ToAFaceToTheNextAndFromFaceToFaceKeepTheTurnBetweenTheFaces)
{
    // The rectangle (radii 6 to 7 about the axis y = -5) turns out of the plate
    // through its top face (z = 5) along the normal and back in through it, and
    // through its bottom against the normal. A cut keeps the annulus between the
    // profile and the face: per unit of x, the integral of sqrt(49 - z^2) -
    // sqrt(36 - z^2) for z from 0 to 5. A join up to where the turn comes back in
    // adds the annulus above the plate (the outer circle's segment beyond z = 5
    // less the inner one's).
    auto strip = [](double r, double a) { return (a * std::sqrt(r * r - a * a) + r * r * std::asin(a / r)) / 2; };
    auto segment = [](double r, double a) { return r * r * std::acos(a / r) - a * std::sqrt(r * r - a * a); };
    const double quarter = 4 * (strip(7, 5) - strip(6, 5));
    const double above = 4 * (segment(7, 5) - segment(6, 5));
    constexpr int kCut = TsFwVolumeFeat::kCut, kJoin = TsFwVolumeFeat::kJoin;
    struct Case {
        const char* name;
        int kind, operation;
        std::vector<double> levels;  // from, to
        bool flip;
        std::vector<std::string> choices;  // answers to the candidate prompt
        double change;
        const char* uiName;
    } const cases[] = {
        {"cut to the top face", 3, kCut, {5}, false, {""}, -quarter, "RevolutionToFace"},
        {"cut to the next face", 7, kCut, {}, false, {}, -quarter, "RevolutionToNext"},
        {"cut to the next face, flipped", 7, kCut, {}, true, {}, -quarter, "RevolutionToNext"},
        {"cut from the bottom to the top face", 5, kCut, {-5, 5}, false, {""}, -2 * quarter, "RevolutionFromTo"},
        {"join to the top face where it leaves", 3, kJoin, {5}, false, {""}, 0, "RevolutionToFace"},
        {"join to the top face where it comes back", 3, kJoin, {5}, false, {"Next", ""}, above, "RevolutionToFace"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RevolveFixture f(1, 2, {-10, -5, 0}, {-5, -5, 0});
        DbRef<TsFwVolFeatWithTrim> made;
        ASSERT_EQ(revolveToFaces(f, c.kind, c.operation, c.levels, c.flip, c.choices, made), Fw::eOk)
            << TsRnOutput::instance().text();
        EXPECT_NEAR(f.volume(), kPlate + c.change, 1e-5) << TsRnOutput::instance().text();
        DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForRead);
        EXPECT_STREQ(feat->computation()->uiName(), c.uiName);
    }
}

namespace {
// A work plane of the part through the revolution axis (the x axis), turned from
// the sketch plane by phi degrees about it, as a bound.
TsFwBoundInfo* planeThroughAxis(RevolveFixture& f, double phi)
{
    const double r = phi * M_PI / 180;
    const TsDbObjectId id = f.addFeature(
        new TsFwDatumPlaneAbs(DbRef__TsFwPart(f.part), plane(position(0, 0, 0), unit_vector(0, -std::sin(r), std::cos(r))),
                              4, 0, 0));
    TsFwBoundInfo* bound = nullptr;
    EXPECT_EQ(TsFwBoundInfo::make(DbRef<TsFwDatumPlane>(id), bound), Fw::eOk);
    return bound;
}
} // namespace

TEST(Revolution, FromOneWorkPlaneToAnotherKeepsTheTurnBetweenTheLoopsChosen)
{
    // Each plane through the axis cuts the turn twice (at phi and phi + 180; the
    // loop below the axis, y < 0, is offered first): the loop is chosen at the
    // command line, the end plane's first, and the bound keeps the choice for the
    // next compute. The tool keeps the turn between the two loops chosen.
    const double ring = 2 * M_PI * 1.5 * 4;
    struct Case {
        const char* name;
        double from, to;
        std::vector<std::string> answers;
        double removed;
        double cut, kept;  // probe angles
    } const cases[] = {
        {"30 to 60 degrees", 30, 60, {"Next", "", "Next", ""}, ring / 12, 45, 15},
        {"the loops across the axis, 210 to 240", 30, 60, {"", ""}, ring / 12, -135, 45},
        {"-60 to 30 degrees through the profile", -60, 30, {"Next", "", "Next", ""}, ring / 4, 0, 45},
    };
    static const bool registered =
        (TsFwDatumPlaneAbs::desc(), TsFwRevolutionFromTo::desc(), tsrxBuildClassHierarchy(), true);
    (void)registered;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RevolveFixture f(1, 2, {-10, 0, 0}, {-5, 0, 0});
        TsFwRevolutionTraits traits(DbRef__TsFwPart(f.part), 0);
        traits.setProfile(DbRef<TsFwClosedProfile2d>(f.sketch.id()));
        traits.setTrimType(5);
        traits.setOperationType(TsFwVolumeFeat::kCut);
        std::unique_ptr<TsFwBoundInfo> from(planeThroughAxis(f, c.from)), to(planeThroughAxis(f, c.to));
        TsFwTrimBrep* trim = nullptr;
        ASSERT_EQ(TsFwTrimBrep::make(&traits, DbRef__TsFwFeature(), trim), Fw::eOk);
        trim->setBoundInfo({to.get(), from.get()});
        traits.setTrimBrep(trim);
        DbRef<TsFwVolFeatWithTrim> made;
        ASSERT_EQ(TsFwVolFeatWithTrim::make(traits, made), Fw::eOk);
        traits.setTrimBrep(nullptr);
        for (const std::string& a : c.answers)
            TsRnInput::instance().push(a);
        ASSERT_EQ(f.update(), Fw::eOk) << TsRnOutput::instance().text();
        TsRnInput::instance().clear();
        EXPECT_NEAR(f.volume(), kPlate - c.removed, 1e-6) << TsRnOutput::instance().text();
        EXPECT_FALSE(f.solidAt(c.cut));
        EXPECT_TRUE(f.solidAt(c.kept));
        // Computed again, the loops chosen are taken without asking.
        {
            DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForWrite);
            feat->setFeatureEdited(true);
        }
        TsRnOutput::instance().clear();
        f.withMgr([&](TsFwDepMgr* m) { ASSERT_EQ(m->dirtyDepNode(DbRef__TsFwDepNode(made.id())), Fw::eOk); });
        ASSERT_EQ(f.update(), Fw::eOk) << TsRnOutput::instance().text();
        EXPECT_EQ(TsRnOutput::instance().text().find("Select termination loop"), std::string::npos);
        EXPECT_NEAR(f.volume(), kPlate - c.removed, 1e-6);
    }
}

TEST(Revolution, FromAWorkPlaneToAFaceKeepsTheTurnBetweenThem)
{
    // The turn (radii 6 to 7 about the axis y = -5) from the level plane z = -3,
    // where it is cut twice (the loop on the profile's side chosen), up through the
    // profile to the plate's top face: per unit of x the annulus from z = -3 to
    // z = 5 on the profile's side. A plane along the turn's side meeting the face on
    // both sides of it is refused and the plate stays.
    auto strip = [](double r, double a) { return (a * std::sqrt(r * r - a * a) + r * r * std::asin(a / r)) / 2; };
    const double removed = 4 * (strip(7, 5) - strip(6, 5) + strip(7, 3) - strip(6, 3));
    struct Case {
        const char* name;
        plane pl;
        bool planeFirst;
        std::vector<std::string> answers;
        double removed;  // negative: refused
    } const cases[] = {
        {"from the plane to the face", plane(position(0, 0, -3), unit_vector(0, 0, 1)), true, {"Next", ""}, removed},
        {"from the face to the plane", plane(position(0, 0, -3), unit_vector(0, 0, 1)), false, {"Next", ""}, removed},
        {"a plane through the axis, the face on both sides", plane(position(0, -5, 0), unit_vector(0, 1, 0)), true,
         {""}, -1},
    };
    static const bool registered =
        (TsFwDatumPlaneAbs::desc(), TsFwRevolutionFromTo::desc(), tsrxBuildClassHierarchy(), true);
    (void)registered;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RevolveFixture f(1, 2, {-10, -5, 0}, {-5, -5, 0});
        const TsDbObjectId planeId = f.addFeature(new TsFwDatumPlaneAbs(DbRef__TsFwPart(f.part), c.pl, 4, 0, 0),
                                                  "WorkPlane1");
        TsFwRevolutionTraits traits(DbRef__TsFwPart(f.part), 0);
        traits.setProfile(DbRef<TsFwClosedProfile2d>(f.sketch.id()));
        traits.setTrimType(5);
        traits.setOperationType(TsFwVolumeFeat::kCut);
        TsFwBoundInfo* pl = nullptr;
        TsFwBoundInfo* face = nullptr;
        ASSERT_EQ(TsFwBoundInfo::make(DbRef<TsFwDatumPlane>(planeId), pl), Fw::eOk);
        ASSERT_EQ(TsFwBoundInfo::make(*plateFaceAt(f, 5), 0, face), Fw::eOk);
        // The bounds are set up as the command does, the start first; the face,
        // met where the turn leaves and where it comes back, takes the first.
        for (TsFwBoundInfo* b : c.planeFirst ? std::vector<TsFwBoundInfo*>{pl, face} : std::vector<TsFwBoundInfo*>{face, pl}) {
            const int isFrom = b == (c.planeFirst ? pl : face) ? 1 : 0;
            TsRnInput::instance().push("");
            Fw::Status set = traits.setBoundsInfoStage1(*b, isFrom);
            TsFwTrimBrep* trim = nullptr;
            if (set == Fw::eOk && b == face && (set = traits.getTrimBrep(trim)) == Fw::eOk)
                set = FwVolume::chooseTerminationCandidate(*trim);
            if (set == Fw::eOk)
                set = traits.setBoundsInfoStage2(*b, isFrom);
            TsRnInput::instance().clear();
            ASSERT_EQ(set, Fw::eOk) << TsRnOutput::instance().text();
        }
        DbRef<TsFwVolFeatWithTrim> made;
        const Fw::Status st = TsFwVolFeatWithTrim::make(traits, made);
        traits.setTrimBrep(nullptr);
        delete pl;
        delete face;
        ASSERT_EQ(st, Fw::eOk);
        for (const std::string& a : c.answers)
            TsRnInput::instance().push(a);
        const Fw::Status updated = f.update();
        TsRnInput::instance().clear();
        if (c.removed < 0) {
            EXPECT_NE(updated, Fw::eOk);
            EXPECT_NEAR(f.volume(), kPlate, 1e-6);
            continue;
        }
        ASSERT_EQ(updated, Fw::eOk) << TsRnOutput::instance().text();
        EXPECT_NEAR(f.volume(), kPlate - c.removed, 1e-5) << TsRnOutput::instance().text();
    }
}

TEST(Revolution, ASplitMakesAPartFromTheActivePartWhoseLastRevolutionIntersects)
{
    const double ring = 2 * M_PI * 1.5 * 4;
    RevolveFixture f(1, 2, {-10, 0, 0}, {-5, 0, 0});
    DbRef<TsFwVolFeatWithTrim> made;
    ASSERT_EQ(f.revolve(0, "90", false, made), Fw::eOk);
    const TsMeDBString name("Split1");
    // Without the assembly modeller nothing happens.
    EXPECT_EQ(TsFwVolumeFeat::doSplit(TsFwVolFeatWithTrim::desc(), &name), Fw::eOk);
    auto parts = [&] {
        std::vector<TsDbObjectId> out;
        TsDbBlockTableRecord* ms = nullptr;
        tsdbOpenObject(ms, f.db->modelSpaceId(), TsDb::kForRead);
        for (const TsDbObjectId& id : ms->entityIds())
            if (DbRef<TsFwPart> p(id, TsDb::kForRead); p.isOpen() && TsFwPart::cast(p.get()) != nullptr)
                out.push_back(id);
        ms->close();
        return out;
    };
    ASSERT_EQ(parts().size(), 1u);
    ASSERT_TRUE(TsAsmService::registerService());
    TsRnInput::instance().push("");
    EXPECT_EQ(TsFwVolumeFeat::doSplit(TsFwVolFeatWithTrim::desc(), nullptr), Fw::eGenericError);  // no name
    TsRnInput::instance().clear();
    EXPECT_EQ(TsFwVolumeFeat::doSplit(TsFwVolFeatWithTrim::desc(), &name), Fw::eOk);
    TsAsmService::removeService();
    const std::vector<TsDbObjectId> all = parts();
    ASSERT_EQ(all.size(), 2u);
    const TsDbObjectId copy = all[0] == f.part ? all[1] : all[0];
    ASSERT_EQ(f.update(), Fw::eOk) << TsRnOutput::instance().text();
    EXPECT_NEAR(f.volume(), kPlate - ring / 4, 1e-6);
    DbRef<TsFwPart> p(copy, TsDb::kForRead);
    const TsFwFeatureTsMeDbRefArray features = p->getAllFeatures();
    ASSERT_GT(features.length(), 0);
    DbRef<TsFwVolFeatWithTrim> last(features[features.length() - 1].id(), TsDb::kForRead);
    ASSERT_TRUE(last.isOpen());
    EXPECT_EQ(last->operationType(), TsFwVolumeFeat::kIntersect);
    DbRef<TsFwVolFeatWithTrim> original(made.id(), TsDb::kForRead);
    EXPECT_EQ(original->operationType(), TsFwVolumeFeat::kCut);
    original.release();
    last.release();
    // The copy recomputes with its own features: the plate meets the quarter ring.
    mass_props m;
    ASSERT_NE(p->getBody(), nullptr);
    ASSERT_TRUE(api_body_mass_pr(p->getBody(), m).ok());
    EXPECT_NEAR(m.volume, ring / 4, 1e-6);
}

TEST(Revolution, TheAngleIsEditedOnTheCommandLineWithinAnOpenTurn)
{
    const double ring = 2 * M_PI * 1.5 * 4;
    struct Case {
        const char* name;
        int kind;
        std::vector<std::string> answers;
        Fw::Status status;
        double angle;  // the parameter's value afterwards
    } const cases[] = {
        {"a full turn is refused", 0, {"360"}, Fw::Status(5032), 90},
        {"nothing is refused", 0, {"0"}, Fw::Status(5032), 90},
        {"the same angle", 0, {"90"}, Fw::Status(5021), 90},
        {"Enter keeps it", 4, {""}, Fw::Status(5021), 90},
        {"asked again after a bad expression", 0, {"1+", "45"}, Fw::eOk, 45},
        {"midplane", 4, {"45"}, Fw::eOk, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RevolveFixture f(1, 2, {-10, 0, 0}, {-5, 0, 0});
        DbRef<TsFwVolFeatWithTrim> made;
        ASSERT_EQ(f.revolve(c.kind, "90", false, made), Fw::eOk);
        for (const std::string& a : c.answers)
            TsRnInput::instance().push(a);
        Fw::Status st = Fw::eGenericError;
        DbRef<TsFwParam> angle;
        {
            DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForRead);
            st = feat->computation()->editDimensions();
            feat->getAngle(angle);
        }
        TsRnInput::instance().clear();
        EXPECT_EQ(st, c.status);
        ASSERT_EQ(f.update(), Fw::eOk);
        DbRef<TsFwParam> p(angle.id(), TsDb::kForRead);
        double value = 0;
        ASSERT_EQ(p->getResult(value), Fw::eOk);
        EXPECT_NEAR(value, c.angle, 1e-9);
        EXPECT_NEAR(f.volume(), kPlate - ring * c.angle / 360, 1e-6);
    }
}

TEST(Revolution, AReplicaTakesTheReplicaOfTheAngleParameter)
{
    RevolveFixture f(1, 2, {-10, 0, 0}, {-5, 0, 0});
    DbRef<TsFwVolFeatWithTrim> a, b;
    ASSERT_EQ(f.revolve(0, "90", false, a), Fw::eOk);
    ASSERT_EQ(f.revolve(4, "30", false, b), Fw::eOk);
    auto angleOf = [](const DbRef<TsFwVolFeatWithTrim>& feat) {
        DbRef<TsFwVolFeatWithTrim> open(feat.id(), TsDb::kForRead);
        DbRef<TsFwParam> p;
        open->getAngle(p);
        return p.id();
    };
    const TsDbObjectId angleA = angleOf(a), angleB = angleOf(b);
    ASSERT_NE(angleA, angleB);
    struct Case {
        const char* name;
        bool mapAngle;
        int flag;
        Fw::Status status;
        TsDbObjectId after;
    } const cases[] = {
        {"mapped", true, 0, Fw::eOk, angleA},
        {"no replica of the angle", false, 0, Fw::Status(1000), TsDbObjectId()},
        {"flag set", true, 1, Fw::eOk, angleB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DGrNodeResolveDb resolve{DbRef<TsMeDGraph>()};
        DbRef<TsFwVolFeatWithTrim> openA(a.id(), TsDb::kForRead), openB(b.id(), TsDb::kForWrite);
        resolve.addPair(a.id(), b.id());
        resolve.addPair(openA->computation()->profile().id(), openA->computation()->profile().id());
        if (c.mapAngle)
            resolve.addPair(angleA, angleA);
        auto* target = dynamic_cast<TsFwAngleRevolution*>(openB->computation());
        ASSERT_NE(target, nullptr);
        target->setAngle(DbRef<TsFwParam>(angleB));
        EXPECT_EQ(target->replicateNode(&resolve, *openA->computation(), c.flag), c.status);
        EXPECT_EQ(target->rAngleParam().id(), c.after);
        target->setAngle(DbRef<TsFwParam>(angleB));
    }
}

namespace {

std::vector<TsDbObjectId> angularDimensions()
{
    std::vector<TsDbObjectId> out;
    TdsName name = {0, 0}, next = {0, 0};
    for (const std::intptr_t* at = nullptr; tsdbEntNext(at, next) == 5100; at = name) {
        tdsNameSet(next, name);
        TsDbObjectId id;
        tsdbGetObjectId(id, name);
        if (TsDb2LineAngularDimension::cast(tsmePeekObject(id)) != nullptr)
            out.push_back(id);
    }
    return out;
}

} // namespace

// The angle shown on the model about the axis (x): its lines start on the axis,
// the first along the profile (y = 1.5, z = 0) unless the kind is symmetric; the
// flip turns the second line to the other side of the profile's plane, a pick on
// the axis moves to a point of the feature's edges; shown again it replaces the
// first one, and it carries the angle parameter for the modify-dimension command.
TEST(RevolutionDimensions, TheAngleIsShownAboutTheAxis)
{
    struct Case {
        const char* name;
        int kind;
        bool flip;
        TsGePoint3d pick;
        double secondZ; // sign of the second line's end off the profile's plane
        bool symmetric;
    } const cases[] = {
        {"by angle", 0, false, {2, 1.5, 0}, 1, false},
        {"flipped", 0, true, {2, 1.5, 0}, -1, false},
        {"picked on the axis", 0, false, {3, 0, 0}, 1, false},
        {"midplane", 4, false, {2, 1.5, 0}, 1, true},
        {"midplane flipped", 4, true, {2, 1.5, 0}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RevolveFixture f(1, 2, {-10, 0, 0}, {-5, 0, 0});
        DbRef<TsFwVolFeatWithTrim> made;
        ASSERT_EQ(f.revolve(c.kind, "90", c.flip, made), Fw::eOk);
        for (int twice = 0; twice < 2; ++twice) {
            DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForWrite);
            ASSERT_EQ(feat->displayDimensions(nullptr, c.pick, TsGeMatrix3d::kIdentity), Fw::eOk);
        }
        const std::vector<TsDbObjectId> dims = angularDimensions();
        ASSERT_EQ(dims.size(), 1u) << "a second display replaces the first";
        {
            DbRef<TsDb2LineAngularDimension> d(dims[0], TsDb::kForRead);
            EXPECT_NEAR(d->measurement(), M_PI / 2, 1e-9);
            EXPECT_NEAR(d->xLine1Start().y, 0, 1e-9);
            EXPECT_NEAR(d->xLine1Start().z, 0, 1e-9);
            const TsGePoint3d a = d->xLine1End(), b = d->xLine2End();
            EXPECT_NEAR(a.x, b.x, 1e-9) << "both lines at right angles to the axis";
            if (c.symmetric) {
                EXPECT_NEAR(a.z, -b.z, 1e-9);
                EXPECT_GT(a.y, 0);
                EXPECT_NEAR(d->arcPoint().z, 0, 1e-9);
            } else {
                EXPECT_NEAR(a.z, 0, 1e-9);
                EXPECT_GT(a.y, 0);
                EXPECT_GT(b.z * c.secondZ, 0.5);
            }
            EXPECT_TRUE(DbUtil::isEntTempGraphic(dims[0]));
            TsDbObjectId partId, paramId;
            ASSERT_EQ(getParameterFromDimension(d.get(), partId, paramId), Fw::eOk);
            DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForRead);
            DbRef<TsFwParam> angle;
            ASSERT_EQ(feat->getAngle(angle), Fw::eOk);
            EXPECT_EQ(paramId, angle.id());
        }
        {
            DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForWrite);
            feat->undisplayDimensions();
        }
        EXPECT_TRUE(angularDimensions().empty());
    }
}

TEST(RevolutionDimensions, TheDefaultPickLiesOffTheAxisOnAFaceOfTheFeature)
{
    RevolveFixture f(1, 2, {-10, 0, 0}, {-5, 0, 0});
    DbRef<TsFwVolFeatWithTrim> made;
    ASSERT_EQ(f.revolve(0, "90", false, made), Fw::eOk);
    // The default pick is a point of the feature's edges off the axis, on one of its faces.
    DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForWrite);
    auto* rev = dynamic_cast<TsFwBasicRevolution*>(feat->computation());
    ASSERT_NE(rev, nullptr);
    TsGePoint3d p(0, 0, 0);
    FACE* face = nullptr;
    ASSERT_EQ(rev->makeDefaultPick(p, face), Fw::eOk);
    EXPECT_GT(std::hypot(p.y, p.z), 0.5);
    EXPECT_NE(face, nullptr);
}

// A revolution both ways names every face of its tool body, each apart, and a
// new angle computes the same names again.
TEST(Revolution, BothWaysEveryFaceIsNamedAndANewAngleKeepsTheNames)
{
    struct Case {
        const char* name;
        const char* angle;
        const char* newAngle;
        std::size_t faces;
    } const cases[] = {
        {"a quarter", "90", "120", 6},
        {"the full turn", "360", "360", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RevolveFixture f(1, 2, {-10, 0, 0}, {-5, 0, 0});
        DbRef<TsFwVolFeatWithTrim> made;
        ASSERT_EQ(f.revolve(4, c.angle, false, made), Fw::eOk) << TsRnOutput::instance().text();
        const std::vector<long> ids = toolBodyFaceIds<TsFwRevolutionTraits, TsFwBasicRevolution>(f.part, made);
        EXPECT_EQ(ids.size(), c.faces);
        EXPECT_EQ(std::count(ids.begin(), ids.end(), -1000), 0);
        EXPECT_EQ(std::set<long>(ids.begin(), ids.end()).size(), ids.size());
        DbRef<TsFwParam> angle;
        {
            DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForRead);
            ASSERT_EQ(feat->getAngle(angle), Fw::eOk);
        }
        {
            DbRef<TsFwParam> p(angle.id(), TsDb::kForWrite);
            ASSERT_EQ(p->setNewValue(c.newAngle, 1), Fw::eOk);
        }
        ASSERT_EQ(f.update(), Fw::eOk);
        EXPECT_EQ((toolBodyFaceIds<TsFwRevolutionTraits, TsFwBasicRevolution>(f.part, made)), ids);
    }
}

// A full turn is closed: the caps take part like any face (the start face is
// not named 0). A feature that is not a volume names nothing.
TEST(Revolution, TheTwoWayNamingOfAFullTurnNamesItsCapsFromTheirNeighbours)
{
    RevolveFixture f(1, 2, {-10, 0, 0}, {-5, 0, 0});
    DbRef<TsFwVolFeatWithTrim> made;
    ASSERT_EQ(f.revolve(4, "360", false, made), Fw::eOk) << TsRnOutput::instance().text();
    auto stag = [](FACE* face) {
        return static_cast<ATTRIB_STAG*>(find_attrib(face->geometry(), get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE()));
    };
    for (const bool volume : {true, false}) {
        SCOPED_TRACE(volume ? "the revolution" : "its profile");
        const DbRef__TsFwFeature feature(volume ? made.id() : f.sketch.id());
        // A block with its sides at y = -1 and y = +1 named (even names, passed on once).
        BODY* block = nullptr;
        ASSERT_TRUE(api_make_cuboid(2, 2, 2, block).ok());
        FACE *top = nullptr, *bottom = nullptr;
        for (ENTITY* e : block->entities(GK_FACE)) {
            auto* face = static_cast<FACE*>(e);
            const box b = face->bound();
            if (b.high().y() - b.low().y() < 1e-9)
                new ATTRIB_STAG(face->geometry(), TsFwParentFeatureIdList(), DbRef__TsFwFeature(made.id()),
                                b.low().y() > 0 ? 0x10002 : 0x10004);
            else if (b.low().z() > 0.5)
                top = face;
            else if (b.high().z() < -0.5)
                bottom = face;
        }
        ASSERT_TRUE(top && bottom);
        nameTwoWayToolBodyFaces(feature, block, top, bottom);
        int named = 0;
        for (ENTITY* e : block->entities(GK_FACE))
            named += stag(static_cast<FACE*>(e)) != nullptr ? 1 : 0;
        EXPECT_EQ(named, volume ? 6 : 2);
        if (volume) {
            ASSERT_NE(stag(top), nullptr);
            EXPECT_EQ(stag(top)->featureId().surfaceId() >> 16, 2);
        }
        api_del_entity(block);
    }
}

// Patterned: a revolution by angle is built into the pattern's tool body; one
// that ends at the part's faces answers 5143 there and is computed once per
// instance on the part. Two instances, the second 10 along x (along the axis).
TEST(RevolutionPattern, AnAngleTurnsIntoTheToolBodyAndAFaceTerminationFallsBackPerInstance)
{
    const double ring = 2 * M_PI * 1.5 * 4;
    auto strip = [](double r, double a) { return (a * std::sqrt(r * r - a * a) + r * r * std::asin(a / r)) / 2; };
    const double quarter = 4 * (strip(7, 5) - strip(6, 5));
    struct Case {
        const char* name;
        int kind;
        std::vector<double> levels;
        double change; // of one instance
        bool toolBody; // computes into a tool body
    } const cases[] = {
        {"a quarter turn", 0, {}, -ring / 4, true},
        {"to the top face", 3, {5}, -quarter, false},
        {"to the next face", 7, {}, -quarter, false},
        {"from the bottom to the top face", 5, {-5, 5}, -2 * quarter, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool angle = c.kind == 0;
        RevolveFixture f(1, 2, {-10, angle ? 0. : -5., 0}, {-5, angle ? 0. : -5., 0});
        DbRef<TsFwVolFeatWithTrim> made;
        ASSERT_EQ(angle ? f.revolve(0, "90", false, made)
                        : revolveToFaces(f, c.kind, TsFwVolumeFeat::kCut, c.levels, false, {""}, made),
                  Fw::eOk)
            << TsRnOutput::instance().text();
        ASSERT_NEAR(f.volume(), kPlate + c.change, 1e-5);
        const Fw::Status asTool = computeAsToolBody(made.id());
        if (c.toolBody)
            EXPECT_NE(asTool, Fw::Status(5143));
        else
            EXPECT_EQ(asTool, Fw::Status(5143));
        ASSERT_NEAR(f.volume(), kPlate + c.change, 1e-5); // the trial left the part alone
        TsDbObjectId pattern;
        ASSERT_EQ(makeTestPattern(f, f.part, {made.id()}, new FwTestGridSched(1, 2, 10, 0), pattern), Fw::eOk)
            << TsRnOutput::instance().text();
        EXPECT_NEAR(f.volume(), kPlate + 2 * c.change, 1e-5) << TsRnOutput::instance().text();
    }
}
