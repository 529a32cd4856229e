// Helix paths: their points, law, edge and start against closed forms; the derived
// value and the listing; editing and kind changes; filing and damaged records.
#include "DrawingRowDamage.h"
#include "PartTestSupport.h"

#include "feature/TsFwPickOwnerFeature.h"
#include "feature/path3d/TsFwHelixPath3d.h"
#include "feature/path3d/TsFwPath3dDisplay.h"
#include "feature/work/FwDatumPick.h"
#include "feature/path3d/TsFwHelixPath3dTraits.h"
#include "feature/path3d/TsFwPath3dFeat.h"
#include "feature/path3d/TsFwPathBoundDatums.h"
#include "feature/work/TsFwDatumAxisAbs.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "depmgr/TsFwDepMgr.h"
#include "params/TsFwParam.h"
#include "app/TsFwAppl.h"
#include "part/TsFwPartInstance.h"
#include "profile/TsFwClosedProfile2d.h"
#include "sketch/commands/FwSketchCommand.h"

#include <gkr/api.h>
#include <gkr/geometry.h>
#include <gkr/law.h>
#include <gkr/path_sweep.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Builds helix paths from text values and compares their start, law, sample points, edge and
// listing with results worked out by hand. The fixture supplies a part with an axis and a sketch
// plane; traits() describes a helix, make() turns that into a path feature, and edits go back in
// through applyTraits() followed by update(). Other cases put the feature through filers and
// damaged records, and follow its display, its parameters, and the datums and sketch that hang on
// it. Most numbers rest on a diameter of 20, a pitch of 2 and 3 revolutions, which give a radius
// of 10 and a height of 6.
constexpr double kPi = 3.14159265358979323846;
using H = TsFwHelixPath3dTraits;

// PartFixture is the first base, so it is complete before the constructor adds the axis and the
// plane to its part.
struct HelixFixture : PartFixture, ::testing::Test {
    DbRef<TsFwDatumAxis> axis;
    DbRef<TsFwDatumOrientedPlane> plane;

    HelixFixture()
    {
        // The axis starts at z = -5 while the plane lies at z = 0. The helices below start at z =
        // 0, so their start height comes from the plane and not from the axis root.
        axis = makeAxis(position(0, 0, -5), unit_vector(0, 0, 1));
        auto* p = new TsFwDatumOrientedPlane(DbRef__TsFwPart(part), TsDbObjectId(), TsDbObjectId(), 1, 0, 0);
        EXPECT_EQ(p->setTransform(TsGeMatrix3d()), Tsrn::eOk);
        plane.setId(addFeature(p, "SketchPlane1"));
    }
    DbRef<TsFwDatumAxis> makeAxis(const position& root, const unit_vector& dir)
    {
        return DbRef<TsFwDatumAxis>(
            addFeature(new TsFwDatumAxisAbs(DbRef__TsFwPart(part), straight(root, dir), 0, 0), nullptr));
    }
    // Fills the traits for a counterclockwise helix with one diameter. What a and b mean depends
    // on the definition: pitch and revolutions, revolutions and height, or pitch and height. The
    // third value is left unset, since it is derived from the other two. The default diameter of
    // 20 gives a radius of 10.
    H traits(H::HelixDefinitionType d, const char* a, const char* b, const char* major = "20")
    {
        H t(DbRef__TsFwPart(part), 0);
        t.setAxis(axis);
        t.setSketchPlane(plane);
        t.setHelixDefinitionType(d);
        t.setHelixShapeType(H::kOneDiameter);
        t.setClockWise(0);
        t.setHelixMajorDiam(major);
        switch (d) {
        case H::kPitchRevolutions:
        case H::kSpiral:
            t.setPitch(a), t.setRevolutions(b);
            break;
        case H::kRevolutionsHeight:
            t.setRevolutions(a), t.setHeight(b);
            break;
        default:
            t.setPitch(a), t.setHeight(b);
        }
        return t;
    }
    Fw::Status update()
    {
        // Starting from an error means that a callback that did not run cannot pass for a
        // successful update.
        Fw::Status st = Fw::eGenericError;
        withMgr([&](TsFwDepMgr* m) { st = m->updateModel(1, 0, nullptr); });
        return st;
    }
    DbRef<TsFwPath3dFeat> make(const H& t)
    {
        DbRef<TsFwPath3dFeat> out;
        EXPECT_EQ(TsFwPath3dFeat::make(t, out), Fw::eOk);
        return out;
    }
};

// The tolerance holds for each coordinate on its own, not for the distance between the points.
void expectAt(const position& got, const position& want, double tol, const std::string& what)
{
    EXPECT_NEAR(got.x(), want.x(), tol) << what;
    EXPECT_NEAR(got.y(), want.y(), tol) << what;
    EXPECT_NEAR(got.z(), want.z(), tol) << what;
}
position at(const TsGePoint3d& p) { return position(p.x, p.y, p.z); }

TEST_F(HelixFixture, DefinitionsAndShapesGiveTheirStartEndAndLength)
{
    const double t10 = std::tan(10 * kPi / 180);
    struct Case {
        const char* name;
        H::HelixDefinitionType d;
        const char *a, *b;
        int flip, clockwise;
        const char *startAngle, *taper, *minor;
        position start, end, quarter; // quarter: the point a quarter turn on
        double length;                // 0: not checked
    } cases[] = {
        {"pitch 2 x 3 revolutions",
         H::kPitchRevolutions,
         "2",
         "3",
         0,
         0,
         "0",
         "0",
         nullptr,
         {10, 0, 0},
         {10, 0, 6},
         {0, 10, 0.5},
         3 * std::hypot(20 * kPi, 2)},
        {"3 revolutions in 6",
         H::kRevolutionsHeight,
         "3",
         "6",
         0,
         0,
         "0",
         "0",
         nullptr,
         {10, 0, 0},
         {10, 0, 6},
         {0, 10, 0.5},
         3 * std::hypot(20 * kPi, 2)},
        {"pitch 2 in 6",
         H::kPitchHeight,
         "2",
         "6",
         0,
         0,
         "0",
         "0",
         nullptr,
         {10, 0, 0},
         {10, 0, 6},
         {0, 10, 0.5},
         3 * std::hypot(20 * kPi, 2)},
        {"clockwise",
         H::kPitchRevolutions,
         "2",
         "3",
         0,
         1,
         "0",
         "0",
         nullptr,
         {10, 0, 0},
         {10, 0, 6},
         {0, -10, 0.5},
         3 * std::hypot(20 * kPi, 2)},
        {"flipped",
         H::kPitchRevolutions,
         "2",
         "3",
         1,
         0,
         "0",
         "0",
         nullptr,
         {10, 0, 0},
         {10, 0, -6},
         {0, 10, -0.5},
         3 * std::hypot(20 * kPi, 2)},
        {"start angle 90",
         H::kPitchRevolutions,
         "2",
         "1.5",
         0,
         0,
         "90",
         "0",
         nullptr,
         {0, 10, 0},
         {0, -10, 3},
         {-10, 0, 0.5},
         1.5 * std::hypot(20 * kPi, 2)},
        {"spiral", H::kSpiral, "2", "3", 0, 0, "0", "0", nullptr, {10, 0, 0}, {16, 0, 0}, {0, 10.5, 0}, 0},
        {"inward spiral", H::kSpiral, "2", "3", 1, 0, "0", "0", nullptr, {10, 0, 0}, {4, 0, 0}, {0, 9.5, 0}, 0},
        {"taper 10",
         H::kPitchRevolutions,
         "2",
         "3",
         0,
         0,
         "0",
         "10",
         nullptr,
         {10, 0, 0},
         {10 + 6 * t10, 0, 6},
         {0, 10 + 0.5 * t10, 0.5},
         0},
        {"two diameters", H::kPitchRevolutions, "2", "3", 0, 0, "0", "0", "10", {10, 0, 0}, {10, 0, 6}, {0, 5, 0.5}, 0},
    };
    // In one turn the helix runs a circumference of 20 pi and climbs 2, so its length is hypot(20
    // pi, 2), about 62.86, and three turns give about 188.59. A spiral spends the pitch on the
    // radius instead: 10 + 3 * 2 = 16 outwards, 10 - 6 = 4 when flipped. A taper of 10 degrees
    // adds height * tan(10) to the radius.
    for (const Case& c : cases) {
        H t = traits(c.d, c.a, c.b);
        t.setFlipNormal(c.flip);
        t.setClockWise(c.clockwise);
        t.setStartAngle(c.startAngle);
        t.setTaperAngle(c.taper);
        if (c.minor != nullptr) {
            t.setHelixShapeType(H::kTwoDiameters);
            t.setHelixMinorDiam(c.minor);
        }
        DbRef<TsFwPath3dFeat> f = make(t);
        DbRef<TsFwPath3dFeat> path(f.id(), TsDb::kForRead);
        ASSERT_TRUE(path.isOpen()) << c.name;
        EXPECT_EQ(path->pathType(), TsFwPath3dTraits::kHelix) << c.name;
        position start;
        ASSERT_EQ(path->getPathStart(start), Fw::eOk) << c.name;
        expectAt(start, c.start, 1e-9, std::string(c.name) + ": start");
        law* l = nullptr;
        ASSERT_EQ(path->getPathLaw(l), Fw::eOk) << c.name;
        // The pitch and height case does not state its turns, so they are given here: height 6
        // over pitch 2 makes 3. Otherwise the text of the revolutions is a or b, depending on the
        // definition.
        const double turns = std::atof(c.d == H::kPitchHeight ? "3" : c.d == H::kRevolutionsHeight ? c.a : c.b);
        expectAt(l->evaluateR_P(0), c.start, 1e-9, std::string(c.name) + ": P(0)");
        // The law's parameter is the angle in radians run since the start, not the absolute angle.
        // For the case that starts at 90 degrees, P(0) is still the start, and 1.5 turns end at 90
        // + 540 = 630 degrees, which is (0, -10).
        expectAt(l->evaluateR_P(turns * 2 * kPi), c.end, 1e-9, std::string(c.name) + ": law end");
        expectAt(l->evaluateR_P(kPi / 2), c.quarter, 1e-9, std::string(c.name) + ": law quarter");
        std::vector<TsGePoint3d> pts;
        ASSERT_EQ(path->getPtsOnPath(pts, -1), Fw::eOk) << c.name;
        // Steps of 15 degrees make 24 per turn, and one more point closes the path: 3 turns give
        // 73 points, 1.5 turns give 37. Sample 6 is therefore the quarter turn.
        ASSERT_EQ(pts.size(), size_t(turns * 24 + 1)) << c.name << ": 15 degree steps";
        expectAt(at(pts.front()), c.start, 1e-9, std::string(c.name) + ": first sample");
        expectAt(at(pts[6]), c.quarter, 1e-9, std::string(c.name) + ": sample at 90 degrees");
        expectAt(at(pts.back()), c.end, 1e-9, std::string(c.name) + ": last sample");
        // The start tangent runs along the law's first derivative.
        unit_vector tangent;
        ASSERT_EQ(path->getPathStartTangentVector(tangent), Fw::eOk) << c.name;
        law* d = l->derivative();
        // The comparison is made for untapered helices with one diameter; the tapered and the
        // elliptical case are left out of it.
        if (c.minor == nullptr && std::string(c.taper) == "0") {
            const vector want = normalise(d->evaluateR_V(0));
            EXPECT_NEAR((tangent - want).len(), 0, 1e-9) << c.name << ": start tangent";
        }
        // Laws are counted by reference, so the derivative and, at the end of the loop, the law
        // itself are given back with remove().
        d->remove();
        // The spirals, the taper and the ellipse carry length 0, because the simple formula for a
        // turn does not hold for them; they skip the edge as well.
        if (c.length > 0) {
            ENTITY* e = nullptr;
            ASSERT_EQ(path->getPathEntity(e, l, true), Fw::eOk) << c.name;
            auto* edge = static_cast<EDGE*>(e);
            EXPECT_NEAR(edge->geometry()->equation().length(edge->start_param(), edge->end_param()), c.length, 1e-2)
                << c.name << ": length";
            EXPECT_NE(find_attrib(edge), nullptr) << c.name << ": the edge is named";
            // The edge was made for the caller. Deleting its body takes the edge along, so nothing
            // may use edge after this.
            api_del_entity(edge->body());
        }
        l->remove();
    }
}

TEST_F(HelixFixture, SweepOptionsHoldARailAcrossTangentAndAxis)
{
    DbRef<TsFwPath3dFeat> f = make(traits(H::kPitchRevolutions, "2", "3"));
    DbRef<TsFwPath3dFeat> path(f.id(), TsDb::kForRead);
    path_sweep_options o;
    ASSERT_EQ(path->getPathSweepOptions(o, nullptr), Fw::eOk);
    ASSERT_NE(o.get_rail_law(), nullptr);
    EXPECT_FALSE(o.get_cut_end_off());
    // At t = 0 the tangent is (0, 10, k): across it and z is +x.
    const vector rail = o.get_rail_law()->evaluateR_V(0);
    EXPECT_NEAR(rail.x(), 1, 1e-9);
    EXPECT_NEAR(rail.z(), 0, 1e-9);
}

TEST_F(HelixFixture, DerivedValueIsWrittenElevenWide)
{
    struct Case {
        H::HelixDefinitionType d;
        const char *a, *b;
        Fw::Status status;
        std::string revolutions, pitch, height;
    } cases[] = {
        {H::kPitchRevolutions, "2", "3", Fw::eOk, "3", "2", "     6.0000"},
        {H::kRevolutionsHeight, "4", "10", Fw::eOk, "4", "     2.5000", "10"},
        {H::kPitchHeight, "2.5", "10", Fw::eOk, "     4.0000", "2.5", "10"},
        {H::kSpiral, "2", "3", Fw::eOk, "3", "2", "0.0"},
        {H::kRevolutionsHeight, "0", "10", Fw::eBadInput, "0", "1.0", "10"},
        {H::kPitchHeight, "0", "10", Fw::eBadInput, "1.0", "0", "10"},
        {H::kPitchRevolutions, "2*", "3", Fw::Status(5004), "3", "2*", "1.0"},
    };
    // The two given texts stay as typed and the third is written with four decimals, padded to
    // eleven characters: 2 * 3 gives five blanks and 6.0000, and 10 / 4 gives 2.5000. A spiral has
    // height 0.0. Where the division would be by zero, or a text such as 2* cannot be evaluated,
    // the status is an error and the third value reads 1.0.
    for (const Case& c : cases) {
        H t = traits(c.d, c.a, c.b);
        EXPECT_EQ(t.calcHelixDefinitionValues(), c.status) << c.a << " " << c.b;
        TsMeDBString r, p, h;
        t.getRevolutions(r), t.getPitch(p), t.getHeight(h);
        EXPECT_EQ(r.str(), c.revolutions);
        EXPECT_EQ(p.str(), c.pitch);
        EXPECT_EQ(h.str(), c.height);
    }
    // Traits in which no definition was chosen have nothing to derive from, so the call fails.
    H none(DbRef__TsFwPart(part), 0);
    EXPECT_EQ(none.calcHelixDefinitionValues(), Fw::eGenericError);
    // An edit reads the made helix back with its derived text.
    DbRef<TsFwPath3dFeat> f = make(traits(H::kPitchRevolutions, "2", "3"));
    DbRef<TsFwPath3dFeat> path(f.id(), TsDb::kForRead);
    H back(DbRef__TsFwPart(part), 0);
    ASSERT_EQ(path->getTraits(back, 0), Fw::eOk);
    TsMeDBString h;
    back.getHeight(h);
    EXPECT_EQ(h.str(), "     6.0000");
    // Reading traits from a feature must not count as a change by the user, so the dirty flag is
    // still off although several values were just set.
    EXPECT_FALSE(back.isTraitsDirty());
    EXPECT_EQ(back.helixShapeType(), H::kOneDiameter);
}

TEST_F(HelixFixture, ListShowsTheGivenValuesOfItsDefinition)
{
    struct Case {
        H::HelixDefinitionType d;
        const char *a, *b;
        std::vector<std::string> shown, hidden;
    } cases[] = {
        {H::kPitchRevolutions,
         "2",
         "3",
         {"Revolutions: 3", "Pitch: 2", "Major diameter: 20", "Start angle: 0"},
         {"Height", "Minor"}},
        {H::kRevolutionsHeight, "3", "6", {"Revolutions: 3", "Height: 6"}, {"Pitch"}},
        {H::kPitchHeight, "2", "6", {"Pitch: 2", "Height: 6"}, {"Revolutions"}},
    };
    // The value that was derived is left out of the listing, so the user sees just the two that
    // were typed. Minor must be missing because these helices have one diameter.
    for (const Case& c : cases) {
        DbRef<TsFwPath3dFeat> f = make(traits(c.d, c.a, c.b));
        DbRef<TsFwPath3dFeat> path(f.id(), TsDb::kForRead);
        // The output is shared between tests and cases; without clearing it, a hidden word printed
        // for the case before would be found here.
        TsRnOutput::instance().clear();
        path->list();
        const std::string text = TsRnOutput::instance().text();
        for (const std::string& s : c.shown)
            EXPECT_NE(text.find(s), std::string::npos) << s << " in" << text;
        for (const std::string& s : c.hidden)
            EXPECT_EQ(text.find(s), std::string::npos) << s << " in" << text;
        EXPECT_NE(text.find("Helix"), std::string::npos) << text;
    }
}

TEST(HelixSampling, StepsAreCappedAndTheLastPointIsTheEnd)
{
    struct Case {
        const char* name;
        double revolutions, deviation;
        size_t count; // 0: at most the cap
    } cases[] = {
        {"3 turns at 15 degrees", 3, 0, 73},        {"1e300 turns at deviation 0", 1e300, 0, 8193},
        {"400 turns at deviation 0", 400, 0, 8193}, {"1000 turns within 0.001", 1000, 0.001, 8193},
        {"1 turn within 0.1", 1, 0.1, 0},
    };
    // The count is limited to 8192 steps, or 8193 points. At 15 degrees 3 turns need 72 steps,
    // while 400 turns would need 9600 and meet the limit. A tolerance of 0.001 on a radius of 10
    // asks for over 200 steps per turn, so 1000 turns meet it too.
    for (const Case& c : cases) {
        std::vector<TsGePoint3d> pts;
        ASSERT_EQ(TsFwHelixPath3d::getPtsOnHelix(pts, vector(1, 0, 0), vector(0, 0, 1), 20, 20, position(0, 0, 0), 0, 0,
                                                 2, 2 * c.revolutions, c.revolutions, 0, 0, c.deviation),
                  Fw::eOk)
            << c.name;
        if (c.count != 0)
            EXPECT_EQ(pts.size(), c.count) << c.name;
        EXPECT_LE(pts.size(), 8193u) << c.name;
        // For 1e300 turns the end angle is far too large for a double to tell where in the turn it
        // lies, so the position is compared for the smaller cases alone.
        if (c.revolutions < 1e6) {
            const double end = c.revolutions * 2 * kPi;
            expectAt(at(pts.back()), position(10 * std::cos(end), 10 * std::sin(end), 2 * c.revolutions), 1e-9, c.name);
            // Even steps up to the end: the last one is no longer than the first.
            const size_t n = pts.size();
            // If the limit cut the path short and the true end were merely added, the last chord
            // would be much longer than the first. Comparing the two shows that the steps are
            // spread over the whole path.
            EXPECT_LE((at(pts[n - 1]) - at(pts[n - 2])).len(), (at(pts[1]) - at(pts[0])).len() * (1 + 1e-9)) << c.name;
        }
    }
    std::vector<TsGePoint3d> pts;
    const double nan = std::nan("");
    // Diameters of zero leave no helix to sample, and a pitch that is not a number would spoil
    // each height. Both are refused before a point is stored, which the check for an empty list
    // confirms.
    EXPECT_EQ(TsFwHelixPath3d::getPtsOnHelix(pts, vector(1, 0, 0), vector(0, 0, 1), 0, 0, position(0, 0, 0), 0, 0, 2, 6,
                                             3, 0, 0, 0),
              Fw::eGenericError);
    EXPECT_EQ(TsFwHelixPath3d::getPtsOnHelix(pts, vector(1, 0, 0), vector(0, 0, 1), 20, 20, position(0, 0, 0), 0, 0,
                                             nan, 6, 3, 0, 0, 0),
              Fw::eGenericError);
    EXPECT_TRUE(pts.empty());
}

TEST(HelixValidity, TaperAndInwardSpiralKeepTheRadiusPositive)
{
    // height, pitch, revolutions, major, minor, taper, flip
    EXPECT_EQ(TsFwHelixPath3d::isValidDefinition(6, 2, 3, 20, 20, 0, 0), 1);
    EXPECT_EQ(TsFwHelixPath3d::isValidDefinition(6, 2, 3, 20, 20, -45, 0), 1);  // radius 10 - 6 = 4 at the end
    EXPECT_EQ(TsFwHelixPath3d::isValidDefinition(12, 2, 6, 20, 20, -45, 0), 0); // radius reaches 0 first
    EXPECT_EQ(TsFwHelixPath3d::isValidDefinition(0, 2, 3, 20, 20, 0, 1), 1);    // 6 < 10
    EXPECT_EQ(TsFwHelixPath3d::isValidDefinition(0, 2, 6, 20, 20, 0, 1), 0);    // 12 > 10
    EXPECT_EQ(TsFwHelixPath3d::isValidDefinition(6, 2, 3, 0, 20, 0, 0), 0);
}

TEST_F(HelixFixture, EditsKeepAxisAndPlaneAndAKindChangeThatFailsKeepsThePath)
{
    DbRef<TsFwPath3dFeat> f = make(traits(H::kPitchRevolutions, "2", "3"));
    // Opens the feature afresh for reading at every call, so the start seen is the one stored now
    // and the object is closed again before the next edit.
    auto startOf = [&] {
        DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForRead);
        position s;
        EXPECT_EQ(p->getPathStart(s), Fw::eOk);
        return s;
    };
    // A new diameter is applied in place.
    H t = traits(H::kPitchRevolutions, "2", "3", "30");
    {
        // The write-open ends with this block, before update() has to work on the same feature.
        DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForWrite);
        EXPECT_EQ(p->applyTraits(t), Fw::eOk);
    }
    EXPECT_EQ(update(), Fw::eOk);
    EXPECT_NEAR(startOf().x(), 15, 1e-9);
    // Another axis: refused, nothing moves.
    t.setAxis(makeAxis(position(5, 0, 0), unit_vector(0, 0, 1)));
    {
        DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForWrite);
        // The axis of an existing helix cannot be exchanged by an edit. The traits still hold the
        // diameter of 30, so a start that stays at x = 15 shows that the refusal did not disturb
        // the earlier edit.
        EXPECT_EQ(p->applyTraits(t), Fw::eGenericError);
    }
    EXPECT_NEAR(startOf().x(), 15, 1e-9);
    // A spline or polyline without its input is refused; the helix stays with its
    // parameters.
    for (auto [kind, want] : {std::pair{TsFwPath3dTraits::kSpline, Fw::eGenericError},
                              std::pair{TsFwPath3dTraits::kPolyline, Fw::eGenericError}}) {
        TsFwPath3dTraits other(DbRef__TsFwPart(part), 0);
        other.setPathType(kind);
        DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForWrite);
        // The new kind has to be checked before the old path is dropped; otherwise a refused
        // change would leave the feature with no path at all.
        EXPECT_EQ(p->applyTraits(other), want);
        EXPECT_EQ(p->pathType(), TsFwPath3dTraits::kHelix);
    }
    EXPECT_NEAR(startOf().x(), 15, 1e-9);
    // A new helix whose input fails (no sketch plane) is not made.
    H bad = traits(H::kPitchRevolutions, "2", "3");
    bad.setSketchPlane(DbRef<TsFwDatumOrientedPlane>());
    // The number of features is compared because a failed make must also take back what it had
    // already added to the part.
    const size_t before = features().size();
    DbRef<TsFwPath3dFeat> none;
    EXPECT_EQ(TsFwPath3dFeat::make(bad, none), Fw::eGenericError);
    EXPECT_TRUE(none.isNull());
    EXPECT_EQ(features().size(), before);
}

TEST_F(HelixFixture, OneDiameterAgainErasesTheMinorParameter)
{
    H t = traits(H::kPitchRevolutions, "2", "3");
    t.setHelixShapeType(H::kTwoDiameters);
    t.setHelixMinorDiam("10");
    DbRef<TsFwPath3dFeat> f = make(t);
    TsDbObjectId minor;
    {
        DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForRead);
        // The id is kept as a plain value and the feature closed again, so that after the edit the
        // parameter can still be asked whether it was erased.
        minor = static_cast<const TsFwHelixPath3d*>(p->path())->minorDiameterParameter().id();
    }
    ASSERT_FALSE(minor.isNull());
    t.setHelixShapeType(H::kOneDiameter);
    DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForWrite);
    ASSERT_EQ(p->applyTraits(t), Fw::eOk);
    EXPECT_TRUE(static_cast<const TsFwHelixPath3d*>(p->path())->minorDiameterParameter().isNull());
    // Clearing the helix's reference is not enough: the parameter itself has to go, or the part
    // would keep a value that no feature uses.
    EXPECT_TRUE(minor.isErased());
}

TEST_F(HelixFixture, RecordsReadBackThroughFileAndUndoFilers)
{
    // Clockwise and a start angle of 30 are chosen because they differ from the usual values, so a
    // field lost in filing changes the result.
    H t = traits(H::kPitchHeight, "2", "6");
    t.setClockWise(1);
    t.setStartAngle("30");
    DbRef<TsFwPath3dFeat> f = make(t);
    DbRef<TsFwPath3dFeat> path(f.id(), TsDb::kForRead);
    position start;
    ASSERT_EQ(path->getPathStart(start), Fw::eOk);
    for (TsDb::FilerType kind : {TsDb::kFileFiler, TsDb::kUndoFiler}) {
        TsDbDwgFiler out(kind, db);
        ASSERT_EQ(path->dwgOutFields(&out), Tsrn::eOk);
        TsDbDwgFiler in(kind, db);
        in.setBuffer(out.buffer());
        TsFwPath3dFeat back;
        ASSERT_EQ(back.dwgInFields(&in), Tsrn::eOk);
        // Reading must use up the record exactly. Bytes left over would mean that writer and
        // reader disagree about the fields, even when the values look right.
        EXPECT_TRUE(in.atEnd());
        ASSERT_EQ(back.pathType(), TsFwPath3dTraits::kHelix);
        const auto* helix = static_cast<const TsFwHelixPath3d*>(back.path());
        EXPECT_EQ(helix->definitionType(), H::kPitchHeight);
        position again;
        ASSERT_EQ(back.getPathStart(again), Fw::eOk);
        expectAt(again, start, 1e-12, "start read back");
        std::vector<TsGePoint3d> a, b;
        ASSERT_EQ(back.getPtsOnPath(a, -1), Fw::eOk);
        ASSERT_EQ(path->getPtsOnPath(b, -1), Fw::eOk);
        ASSERT_EQ(a.size(), b.size());
        // Sample 3 is 45 degrees from the start. If the direction were lost it would land on the
        // other side of the start, although the start itself still matched.
        expectAt(at(a[3]), at(b[3]), 1e-12, "clockwise kept");
    }
}

TEST_F(HelixFixture, DamagedRecordsReadWithoutAPathOrFailTheirQueries)
{
    DbRef<TsFwPath3dFeat> f = make(traits(H::kPitchRevolutions, "2", "3"));
    DbRef<TsFwPath3dFeat> path(f.id(), TsDb::kForRead);
    // The record of the feature core, then what follows it as the case writes it.
    auto record = [&](const std::function<void(TsDbDwgFiler&)>& rest) {
        TsDbDwgFiler out(TsDb::kFileFiler, db);
        // The qualified call writes the base class's fields alone. The path's own part of the
        // record is left to rest, so a case can put anything in its place.
        EXPECT_EQ(path->TsFwFeature::dwgOutFields(&out), Tsrn::eOk);
        rest(out);
        return out.buffer();
    };
    // Writes a helix record field by field, in the order the reader expects: class name, feature,
    // axis, plane, two flags, definition, the six parameters and one more id, left null. If the
    // filed layout of the helix changes, this list has to change with it, or the cases fail for
    // another reason than the one they name.
    auto helixRecord = [&](bool nullAxis, std::uint8_t definition) {
        return record([&](TsDbDwgFiler& out) {
            out.writeString("TsFwHelixPath3d");
            out.writeSoftPointerId(f.id());
            out.writeSoftPointerId(nullAxis ? TsDbObjectId() : axis.id());
            out.writeSoftPointerId(plane.id());
            out.writeBool(false);
            out.writeBool(false);
            out.writeUInt8(definition);
            const auto* h = static_cast<const TsFwHelixPath3d*>(path->path());
            for (const DbRef<TsFwParam>* p :
                 {&h->firstParameter(), &h->secondParameter(), &h->startAngleParameter(), &h->majorDiameterParameter(),
                  &h->minorDiameterParameter(), &h->taperAngleParameter()})
                out.writeSoftPointerId(p->id());
            out.writeSoftPointerId(TsDbObjectId());
        });
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int pathType;
        const char* why; // what the helix's compute says; null when there is no helix
    } cases[] = {
        {"unknown class name", record([](TsDbDwgFiler& out) { out.writeString("TsFwNoSuchPath3d"); }),
         TsFwPath3dTraits::kNone, nullptr},
        {"no path", record([](TsDbDwgFiler& out) { out.writeString("/*MSG0*/kDefaultFeat"); }), TsFwPath3dTraits::kNone,
         nullptr},
        {"null axis", helixRecord(true, 0), TsFwPath3dTraits::kHelix, "record is damaged (no axis)"},
        {"definition type 9", helixRecord(false, 9), TsFwPath3dTraits::kHelix,
         "record is damaged (no helix definition)"},
    };
    for (const Case& c : cases) {
        TsDbDwgFiler in(TsDb::kFileFiler, db);
        in.setBuffer(c.bytes);
        TsFwPath3dFeat back;
        // The read succeeds even for a damaged record, so that the drawing around it still opens.
        // The damage comes out later, when the path is asked for its start, points or law.
        EXPECT_EQ(back.dwgInFields(&in), Tsrn::eOk) << c.name;
        EXPECT_EQ(back.pathType(), c.pathType) << c.name;
        position start;
        EXPECT_NE(back.getPathStart(start), Fw::eOk) << c.name;
        std::vector<TsGePoint3d> pts;
        EXPECT_NE(back.getPtsOnPath(pts, 0), Fw::eOk) << c.name;
        law* l = nullptr;
        EXPECT_NE(back.getPathLaw(l), Fw::eOk) << c.name;
        // A failed query leaves the law null, so the caller has nothing to release.
        EXPECT_EQ(l, nullptr) << c.name;
        if (c.why != nullptr) {
            TsRnOutput::instance().clear();
            // path() hands out a const pointer, while compute() changes the path; the cast is
            // needed to ask this copy for its message without a full update.
            EXPECT_EQ(const_cast<TsFwSpecificPath3d*>(back.path())->compute(), Fw::eGenericError) << c.name;
            EXPECT_NE(TsRnOutput::instance().text().find(c.why), std::string::npos) << TsRnOutput::instance().text();
        }
    }
}

// A drawing whose path record names a kind no class answers opens whole; the
// path's update fails and says which kind, and the helix's axis still computes.
TEST_F(HelixFixture, ADrawingWithAnUnknownPathKindOpensAndTheUpdateSaysWhy)
{
    DbRef<TsFwPath3dFeat> f = make(traits(H::kPitchRevolutions, "2", "3"));
    ASSERT_EQ(update(), Fw::eOk);
    // Object ids belong to one open database, while handles are filed with the drawing. The
    // handles are what finds the same path and axis again in the copy read back.
    const TsDbHandle pathHandle = f.id().handle();
    const TsDbHandle axisHandle = axis.id().handle();
    const std::string file = tempDir() + "/path_unknown_kind.dwg";
    ASSERT_EQ(db->saveAs(file.c_str()), Tsrn::eOk);
    damageRow(file, pathHandle, [](std::string& data) {
        const std::size_t at = data.find("TsFwHelixPath3d");
        ASSERT_NE(at, std::string::npos);
        // The new name is also 15 characters long, so the string keeps its length and the fields
        // behind it do not shift; the kind is all that changes.
        data.replace(at, 15, "TsFwHelixPath3x");
    });
    GraphFixture g(file);
    ASSERT_NE(g.db, nullptr);
    EXPECT_TRUE(g.db->loadProblems().empty()) << g.db->loadProblems().front().message;
    TsDbObjectId pathId, axisId;
    g.db->getTsDbObjectId(pathId, false, pathHandle);
    g.db->getTsDbObjectId(axisId, false, axisHandle);
    {
        DbRef<TsFwPath3dFeat> back(pathId, TsDb::kForRead);
        ASSERT_TRUE(back.isOpen());
        EXPECT_EQ(back->pathType(), TsFwPath3dTraits::kNone);
    }
    {
        DbRef<TsFwPath3dFeat> back(pathId, TsDb::kForWrite);
        // Marking the path as edited makes the update compute it; without that the bad record
        // could go unmentioned.
        back->setFeatureEdited(true);
    }
    TsRnOutput::instance().clear();
    g.withMgr([&](TsFwDepMgr* m) { m->updateModel(1, 1, nullptr); });
    // The message has to carry the name as it was filed, so that a user can tell which kind is
    // missing.
    EXPECT_NE(TsRnOutput::instance().text().find("names a path kind that does not exist (TsFwHelixPath3x)"),
              std::string::npos)
        << TsRnOutput::instance().text();
    DbRef<TsFwDatumAxis> a(axisId, TsDb::kForRead);
    straight line;
    ASSERT_TRUE(a.isOpen());
    EXPECT_TRUE(a->getAxis(line));
}

} // namespace

namespace {

TEST_F(HelixFixture, ItsDisplayIsPickedAsThePathAndFollowsConsumption)
{
    DbRef<TsFwPath3dFeat> f = make(traits(H::kPitchRevolutions, "2", "3"));
    TsDbObjectId display;
    {
        DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForRead);
        display = p->displayId();
        EXPECT_TRUE(p->isVisible());
    }
    ASSERT_FALSE(display.isNull());
    {
        DbRef<TsFwPath3dDisplay> d(display, TsDb::kForRead);
        ASSERT_TRUE(d.isOpen());
        ASSERT_GE(d->points().size(), 2u);
        expectAt(at(d->points().front()), position(10, 0, 0), 1e-9, "display start");
        expectAt(at(d->points().back()), position(10, 0, 6), 1e-9, "display end");
    }
    TsFwPickList picks;
    TsFwPickInfo record;
    // The pick names the display entity, as a click on the screen would, and the lookup has to
    // lead from there to the feature that owns it.
    record.entity = display;
    picks.records.push_back(record);
    DbRef__TsFwFeature found;
    TsFwPartInstance instance;
    ASSERT_EQ(getPath3dFeatFromPick(picks, found, instance, 0), Fw::eOk);
    EXPECT_EQ(found.id(), f.id());
    {
        DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForWrite);
        p->consume();
        // Consuming hides the display and unconsume() shows it again, on the same feature opened
        // for write, so no update is needed in between.
        EXPECT_TRUE(p->isConsumed());
        EXPECT_FALSE(p->isVisible());
        p->unconsume();
        EXPECT_TRUE(p->isVisible());
    }
    // Erasing the path takes its display with it.
    {
        DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForWrite);
        ASSERT_EQ(p->erase(), Tsrn::eOk);
    }
    EXPECT_TRUE(display.isErased());
}

} // namespace

namespace {

TEST_F(HelixFixture, PathBoundPlaneAndPointFollowAnEditedHelix)
{
    DbRef<TsFwPath3dFeat> f = make(traits(H::kPitchRevolutions, "2", "3"));
    const TsDbObjectId plane = addFeature(new TsFwDatumPlanePath3dNormal(DbRef__TsFwPart(part), f, 0, 0), "WorkPlane1");
    const TsDbObjectId point = addFeature(new TsFwDatumPointPath3dStart(DbRef__TsFwPart(part), f, 0, 0), nullptr);
    // The plane and the point are connected to the path before the first update. The later edit of
    // the helix reaches them through the update alone, with no further call on either.
    EXPECT_EQ(with<TsFwDatumPlanePath3dNormal>(plane, [](auto* p) { return p->connectToPath(); }), Fw::eOk);
    EXPECT_EQ(with<TsFwDatumPointPath3dStart>(point, [](auto* p) { return p->connectToPath(); }), Fw::eOk);
    ASSERT_EQ(update(), Fw::eOk);
    auto check = [&](const position& root, const vector& normal, const char* what) {
        DbRef<TsFwDatumPlanePath3dNormal> p(plane, TsDb::kForRead);
        ::plane pl;
        // The type is written ::plane because the local id and the fixture's member of the same
        // name hide the kernel's plane here.
        ASSERT_TRUE(p->getPlane(pl)) << what;
        expectAt(pl.root_point, root, 1e-9, what);
        // Both vectors are turned into points to reuse expectAt. The tolerance is 1e-5 because the
        // expected normals are written with five decimals.
        expectAt(position(0, 0, 0) + pl.normal, position(0, 0, 0) + normal, 1e-5, what);
        DbRef<TsFwDatumPointPath3dStart> q(point, TsDb::kForRead);
        position at;
        ASSERT_TRUE(q->getPoint(at)) << what;
        expectAt(at, root, 1e-9, what);
    };
    // The normal is the start tangent (0, 10, 2 / (2 pi)) brought to unit length: 10 / 10.00507 =
    // 0.99949 and 0.31831 / 10.00507 = 0.03181. Starting at 90 degrees turns it to (-0.99949, 0,
    // 0.03181), with the rise unchanged.
    check(position(10, 0, 0), vector(0, 0.99949, 0.03181), "first");
    H t = traits(H::kPitchRevolutions, "2", "3");
    t.setStartAngle("90");
    {
        DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForWrite);
        ASSERT_EQ(p->applyTraits(t), Fw::eOk);
    }
    ASSERT_EQ(update(), Fw::eOk);
    check(position(0, 10, 0), vector(-0.99949, 0, 0.03181), "start angle 90");
    // The record keeps the path.
    DbRef<TsFwDatumPlanePath3dNormal> p(plane, TsDb::kForRead);
    TsDbDwgFiler out(TsDb::kFileFiler, db);
    ASSERT_EQ(p->dwgOutFields(&out), Tsrn::eOk);
    TsDbDwgFiler in(TsDb::kFileFiler, db);
    in.setBuffer(out.buffer());
    TsFwDatumPlanePath3dNormal back;
    ASSERT_EQ(back.dwgInFields(&in), Tsrn::eOk);
    EXPECT_EQ(back.rPath().id(), f.id());
}

} // namespace

namespace {

// A sketch on the path's work plane follows an edit of the path made after the
// drawing was read from a file (the plane files where it stood) or after an undo,
// before the next update.
TEST_F(HelixFixture, ASketchOnThePathPlaneFollowsAnEditAfterAFileReadOrAnUndo)
{
    // The profile class has to be described before the hierarchy is built, and the comma operator
    // keeps that order. As a static, it runs once per process however often the test is repeated.
    static const bool registered = (TsFwClosedProfile2d::desc(), tsrxBuildClassHierarchy(), true);
    (void)registered;
    {
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
        ASSERT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
        appl->setActivePart(TsFwPartInstance(DbRef__TsFwPart(part)), 0);
    }
    for (TsDb::FilerType kind : {TsDb::kUndoFiler, TsDb::kFileFiler}) {
        SCOPED_TRACE(kind == TsDb::kFileFiler ? "file" : "undo");
        // Each kind of filer gets a helix, plane and sketch of its own, so the second pass does
        // not start from what the first one edited.
        DbRef<TsFwPath3dFeat> f = make(traits(H::kPitchRevolutions, "2", "3"));
        const TsDbObjectId wp = addFeature(new TsFwDatumPlanePath3dNormal(DbRef__TsFwPart(part), f, 0, 0), nullptr);
        EXPECT_EQ(with<TsFwDatumPlanePath3dNormal>(wp, [](auto* p) { return p->connectToPath(); }), Fw::eOk);
        ASSERT_EQ(update(), Fw::eOk);
        // A square whose first corner is the drawing's origin: it lands on the plane's root.
        const TsGePoint3d c[] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
        std::vector<TsDbObjectId> lines;
        for (int k = 0; k < 4; ++k) {
            TsDbBlockTableRecord* ms = nullptr;
            ASSERT_EQ(tsdbOpenObject(ms, db->modelSpaceId(), TsDb::kForWrite), Tsrn::eOk);
            // The index wraps with % 4, so the fourth line ends at the first corner and the square
            // is closed, as a closed profile needs.
            auto* line = new TsDbLine(c[k], c[(k + 1) % 4]);
            TsDbObjectId id;
            ms->appendTsDbEntity(id, line);
            // The line and the model space are closed before the next pass, which opens the model
            // space for write again.
            line->close();
            ms->close();
            lines.push_back(id);
        }
        DbRef<TsFwClosedProfile2d> sketch;
        ASSERT_EQ(makeSketchFromCurves(lines, sketch, nullptr, wp), Fw::eOk);
        ASSERT_EQ(update(), Fw::eOk);
        // Opens the line anew at each call, since the update moves it; a point read earlier would
        // still show the old place.
        auto firstCorner = [&] {
            DbRef<TsDbLine> line(lines[0], TsDb::kForRead);
            return at(line->startPoint());
        };
        expectAt(firstCorner(), position(10, 0, 0), 1e-9, "on the plane");
        TsDbObjectId sketchPlane;
        {
            DbRef<TsFwClosedProfile2d> p(sketch.id(), TsDb::kForRead);
            sketchPlane = p->sketchPlane();
        }
        // Each filed and read back, as an undo or an open does.
        for (const TsDbObjectId& id : {wp, sketchPlane})
            with(id, [&](TsFwFeature* feature) {
                TsDbDwgFiler filer(kind, db);
                ASSERT_EQ(feature->dwgOutFields(&filer), Tsrn::eOk);
                // The record is read back into the very object that wrote it. Whatever the plane
                // does not file is then no longer backed by the record, and the edit below has to
                // reach the sketch all the same.
                ASSERT_EQ(filer.seek(0), Tsrn::eOk);
                ASSERT_EQ(feature->dwgInFields(&filer), Tsrn::eOk);
            });
        H t = traits(H::kPitchRevolutions, "2", "3");
        t.setStartAngle("90");
        {
            DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForWrite);
            ASSERT_EQ(p->applyTraits(t), Fw::eOk);
        }
        ASSERT_EQ(update(), Fw::eOk);
        // The path now starts at 90 degrees, so its plane's root moves from (10, 0, 0) to (0, 10,
        // 0) and the corner has to go with it. A sketch left where it was filed would still show
        // (10, 0, 0).
        expectAt(firstCorner(), position(0, 10, 0), 1e-9, "after the edit");
    }
}

TEST_F(HelixFixture, SuppressedVisibilityComesBackOnlyWhenItHidTheDisplay)
{
    DbRef<TsFwPath3dFeat> f = make(traits(H::kPitchRevolutions, "2", "3"));
    DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForWrite);
    p->suppressVisibility();
    EXPECT_FALSE(p->isVisible());
    p->restoreSuppressedVisibility();
    EXPECT_TRUE(p->isVisible());
    // A display already hidden (the path is consumed) stays hidden.
    p->consume();
    // The display is hidden by the consumption already, so this call has nothing to hide and must
    // not claim it. If it set the flag, the restore would show a path that is still consumed.
    p->suppressVisibility();
    p->restoreSuppressedVisibility();
    EXPECT_FALSE(p->isVisible());
    EXPECT_FALSE(p->isFlagBitOn(TsFwPath3dFeat::kHiddenBySuppression));
}

} // namespace

namespace {

// Each value is a parameter of the part with the scope's next name, on which the path
// depends; an empty text is refused.
TEST_F(HelixFixture, ValuesAreParametersThePathDependsOn)
{
    DbRef<TsFwPath3dFeat> f = make(traits(H::kPitchRevolutions, "2", "3"));
    TsDbObjectId pitch;
    {
        DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForRead);
        // For pitch and revolutions the first parameter holds the revolutions and the second the
        // pitch, so this one is expected to read 2.
        pitch = static_cast<const TsFwHelixPath3d*>(p->path())->secondParameter().id();
    }
    DbRef<TsFwParam> param(pitch, TsDb::kForRead);
    ASSERT_TRUE(param.isOpen());
    EXPECT_EQ(param->valueString(), "2");
    EXPECT_TRUE(TsFwParam::internallyDefinedName(param->name())) << param->name();
    // The path must be among the parameter's successors; without that link a changed value would
    // not lead the update to the path.
    bool depends = false;
    for (const TsMeDGrConnection& c : param->successorConnections())
        depends = depends || c.node == f.id();
    EXPECT_TRUE(depends);
    // The parameter was open for reading. It is let go here so that the edit below can open it for
    // write if it needs to.
    param.release();
    H empty = traits(H::kPitchRevolutions, "", "3");
    DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForWrite);
    EXPECT_EQ(p->applyTraits(empty), Fw::eBadInput);
}

} // namespace
