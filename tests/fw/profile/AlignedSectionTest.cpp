// The aligned section on kernel bodies: which leg a point belongs to, the legs'
// tools (free ends run out to the box, one slab per leg, the isometric join with
// only live bodies left), the per-leg cut of a flange turned into the view plane,
// the kernel's chain and face-normal sweeps, and the refusals.
#include "app/TsFwAppl.h"
#include "drawing/sections/FwAlignedSymbol.h"
#include "profile/TsFwAlignedSection.h"

#include <gkr/api.h>
#include <gkr/geom_queries.h>
#include <gkr/hooks.h>
#include <gkr/primitives.h>
#include <gkr/sweep.h>
#include <gkr/sweep_vec.h>
#include <gkr/transf.h>
#include <kd/TsKdSectionCut.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

constexpr double kPi = 3.14159265358979323846;

BODY* cylinderAt(double x, double y, double radius, double height)
{
    BODY* b = nullptr;
    EXPECT_TRUE(make_cylinder(height, radius, radius, b).ok());
    EXPECT_TRUE(api_apply_transf(b, translate_transf(vector(x, y, 5))).ok());
    EXPECT_TRUE(api_change_body_trans(b, nullptr).ok());
    return b;
}

// A disc of radius 50, z 0..10, less holes of radius 5 at radius 30 at the angles.
BODY* flange(const std::vector<double>& holeDegrees)
{
    BODY* disc = cylinderAt(0, 0, 50, 10);
    for (double a : holeDegrees) {
        BODY* hole = cylinderAt(30 * std::cos(a * kPi / 180), 30 * std::sin(a * kPi / 180), 5, 20);
        EXPECT_TRUE(api_subtract(hole, disc).ok());
    }
    EXPECT_TRUE(api_change_body_trans(disc, nullptr).ok());
    return disc;
}

double volume(BODY* b)
{
    double v = 0, accy = 0;
    position c;
    tensor inertia;
    double pm[3];
    unit_vector pa[3];
    EXPECT_TRUE(api_body_mass_pr(b, position(0, 0, 0), unit_vector(0, 0, 1), 0, 1e-6, v, c, inertia, pm, pa, accy).ok());
    return v;
}

TsGePoint3d polar(double r, double degrees, double z = 10)
{
    return TsGePoint3d(r * std::cos(degrees * kPi / 180), r * std::sin(degrees * kPi / 180), z);
}

// Legs from beyond the rim on the 0-degree ray to the centre and out on the ray at `degrees`.
TsFwAlignedSection::Legs legsAt(double degrees, double reach = 60)
{
    TsFwAlignedSection::Legs legs;
    legs.start = polar(reach, 0);
    legs.bend = TsGePoint3d(0, 0, 10);
    legs.end = polar(reach, degrees);
    legs.straight[0] = legs.straight[1] = true;
    return legs;
}

// A top parent view; the section seen from the front (its viewer at -y).
TsFwAlignedSection::ToolFrame frontOf(BODY* blank, bool iso = false, TsGeVector3d viewZ = TsGeVector3d(0, -1, 0))
{
    TsFwAlignedSection::ToolFrame f;
    f.viewZ = viewZ;
    f.parentZ = TsGeVector3d(0, 0, 1);
    f.iso = iso;
    const box b = blank->bound();
    f.lo = TsGePoint3d(b.low().x() - 2, b.low().y() - 2, b.low().z() - 2);
    f.hi = TsGePoint3d(b.high().x() + 2, b.high().y() + 2, b.high().z() + 2);
    return f;
}

struct Cut {
    TsKdHatch hatch;
    double worstOffPlane = 0; // largest distance of a hatched face's vertex from the view plane
    int rc = -1;
};

// The blank cut in place by the section's tools; what faces the viewer, and how far
// the hatched faces stray from the view plane through the bend.
Cut cutAndHatch(const TsFwAlignedSection& section, const TsFwAlignedSection::Legs& legs, BODY* blank,
                const TsFwAlignedSection::ToolFrame& frame)
{
    Cut out;
    std::vector<BODY*> blanks{blank}, tools;
    std::string why;
    EXPECT_TRUE(section.createToolBodies(legs, blanks, tools, frame, why)) << why;
    out.rc = section.cutWithTools(blanks, tools, frame.iso, why);
    for (BODY* t : tools)
        api_del_entity(t);
    std::vector<FACE*> hatched;
    out.hatch = tskdHatchOf(blank, -frame.viewZ, &hatched);
    const TsGeVector3d z = frame.viewZ.normal();
    const double plane = (legs.bend - TsGePoint3d::kOrigin).dotProduct(z);
    for (FACE* f : hatched)
        for (LOOP* l = f->loop(); l != nullptr; l = l->next())
            for (COEDGE* c : l->coedges()) {
                const position p = c->edge()->start_pos();
                out.worstOffPlane =
                    std::max(out.worstOffPlane, std::fabs(p.x() * z.x + p.y() * z.y + p.z() * z.z - plane));
            }
    return out;
}

} // namespace

TEST(AlignedLegs, APointGoesToTheLegItIsNearestToAndATieToTheSecond)
{
    const TsFwAlignedSection::Legs legs = legsAt(90);
    struct Row {
        TsGePoint3d p;
        int leg;
    } rows[] = {
        {TsGePoint3d(30, 1, 10), 0},   // along the first leg
        {TsGePoint3d(1, 30, 10), 1},   // along the second
        {TsGePoint3d(5, 5, 10), 1},    // as far from each: the second
        {TsGePoint3d(5, 4, 10), 0},    // nearer the first
        {TsGePoint3d(0, 0, 10), 1},    // the bend itself
        {TsGePoint3d(-5, -5, 10), -1}, // beyond the bend of the first and before the second
    };
    for (const Row& r : rows) {
        TsGeVector3d along;
        EXPECT_EQ(TsFwAlignedSection::legAtPoint(legs, r.p, &along), r.leg) << r.p.x << "," << r.p.y;
        if (r.leg == 0)
            EXPECT_TRUE(along.isEqualTo(TsGeVector3d(-1, 0, 0)));
        if (r.leg == 1)
            EXPECT_TRUE(along.isEqualTo(TsGeVector3d(0, 1, 0)));
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(TsFwAlignedSection::legAtPoint(legs, TsGePoint3d(nan, 0, 0)), -1);
}

// Each leg's cut, turned about the bend, lies in the view plane (within 1e-9, not
// hidden by a tolerance) and the two meet at the bend: a whole disc cut along legs at
// 90, 120 and 150 degrees shows one region of 2 x 50 x 10.
TEST(AlignedCut, EachLegsCutIsTurnedIntoTheViewPlane)
{
    for (double degrees : {90.0, 120.0, 150.0}) {
        SCOPED_TRACE(degrees);
        auto section = std::make_unique<TsFwAlignedSection>();
        BODY* disc = flange({});
        const TsFwAlignedSection::Legs legs = legsAt(degrees, 30); // free ends inside: run out to the box
        const Cut cut = cutAndHatch(*section, legs, disc, frontOf(disc));
        EXPECT_EQ(cut.rc, TsKdSection::kCutOk);
        EXPECT_EQ(cut.hatch.regions, 1);
        EXPECT_NEAR(cut.hatch.area, 1000, 1e-6);
        EXPECT_LT(cut.worstOffPlane, 1e-9);
        EXPECT_TRUE(section->sectionRotationValid());
        // The first leg lies in the view plane: no turn; the second turns by its angle to it.
        EXPECT_TRUE(section->legRotation(0).isEqualTo(TsGeMatrix3d::kIdentity));
        const TsGeVector3d u2 = (legs.end - legs.bend).normal();
        const TsGeVector3d turned = section->legRotation(1) * u2;
        EXPECT_LT(std::fabs(turned.y), 1e-12);
        EXPECT_NEAR(turned.x, -1, 1e-12);
        api_del_entity(disc);
    }
}

// The flange of the drawing: each hole on a leg leaves a gap 10 wide.
TEST(AlignedCut, AFlangeCutThroughItsTwoHolesShowsThreeRegions)
{
    auto section = std::make_unique<TsFwAlignedSection>();
    BODY* f = flange({0, 120});
    const double before = volume(f);
    const Cut cut = cutAndHatch(*section, legsAt(120), f, frontOf(f));
    EXPECT_EQ(cut.rc, TsKdSection::kCutOk);
    EXPECT_EQ(cut.hatch.regions, 3);
    EXPECT_NEAR(cut.hatch.area, 2 * (50 - 10) * 10, 1e-6);
    EXPECT_LT(cut.worstOffPlane, 1e-9);
    // What is left is two quarters of the flange behind the cut, less no hole.
    EXPECT_LT(volume(f), before);
    EXPECT_NEAR(volume(f), 2 * (2500 * kPi * 10 / 4) - 2 * (25 * kPi * 10 / 2), 1e-3);
    api_del_entity(f);
}

// Legs in the isometric parent: joined into one tool (the consumed one not left
// in the list), or the box less it when the legs open toward the viewer's back.
TEST(AlignedTools, InAnIsometricParentTheLegsToolsAreJoinedIntoOneLiveBody)
{
    struct Row {
        double degrees;
        TsGeVector3d viewZ;
        const char* what;
    } rows[] = {
        {60, TsGeVector3d(1, 1, 1), "intersected"},
        {120, TsGeVector3d(1, 1, 1), "united"},
        {120, TsGeVector3d(-1, -1, 1), "box less the union"},
    };
    double volumes[3] = {};
    int i = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        auto section = std::make_unique<TsFwAlignedSection>();
        BODY* disc = flange({});
        std::vector<BODY*> blanks{disc}, tools;
        std::string why;
        ASSERT_TRUE(section->createToolBodies(legsAt(r.degrees), blanks, tools, frontOf(disc, true, r.viewZ), why))
            << why;
        ASSERT_EQ(tools.size(), 1u);
        EXPECT_FALSE(tools[0]->entities(GK_FACE).empty());
        volumes[i++] = volume(tools[0]);
        EXPECT_EQ(section->cutWithTools(blanks, tools, true, why), TsKdSection::kCutOk);
        EXPECT_LT(volume(disc), 2500 * kPi * 10 - 1);
        for (BODY* t : tools)
            api_del_entity(t);
        api_del_entity(disc);
    }
    // Legs closer than a right angle keep less than legs wider apart.
    EXPECT_LT(volumes[0], volumes[1]);
}

TEST(AlignedCut, MoreToolsThanLegsAreRefusedAndTheBlankKept)
{
    auto section = std::make_unique<TsFwAlignedSection>();
    BODY* disc = flange({});
    std::vector<BODY*> blanks{disc}, tools;
    for (int i = 0; i < 3; ++i)
        tools.push_back(cylinderAt(10 * i, 0, 2, 20));
    std::string why;
    EXPECT_EQ(section->cutWithTools(blanks, tools, false, why), TsKdSection::kCutFailed);
    EXPECT_NE(why.find("3"), std::string::npos);
    EXPECT_NEAR(volume(disc), 2500 * kPi * 10, 1e-3);
    std::vector<BODY*> none;
    EXPECT_EQ(section->cutWithTools(blanks, none, false, why), TsKdSection::kCutFailed);
    EXPECT_FALSE(section->createToolBodies(legsAt(90), {}, none, frontOf(disc), why));
    // A box or direction that is not a number makes no tool.
    TsFwAlignedSection::ToolFrame bad = frontOf(disc);
    bad.lo.x = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(section->createToolBodies(legsAt(90), blanks, none, bad, why));
    bad = frontOf(disc);
    bad.viewZ = TsGeVector3d();
    EXPECT_FALSE(section->createToolBodies(legsAt(90), blanks, none, bad, why));
    EXPECT_TRUE(none.empty());
    for (BODY* t : tools)
        api_del_entity(t);
    api_del_entity(disc);
}

// A leg whose intersection the kernel breaks off (its progress poll asks it to stop)
// tells both messages, the kernel's words in the second; the leg stays empty and,
// with no leg left, the cut fails with the blank whole.
TEST(AlignedCut, ALegTheKernelCannotIntersectTellsWhyAndKeepsTheBlank)
{
    auto section = std::make_unique<TsFwAlignedSection>();
    BODY* disc = flange({0, 120});
    const double before = volume(disc);
    std::vector<BODY*> blanks{disc}, tools;
    std::string why;
    ASSERT_TRUE(section->createToolBodies(legsAt(120), blanks, tools, frontOf(disc), why)) << why;
    // The module's own texts, as a session shows them.
    ASSERT_TRUE(TsFwAppl::loadResource());
    TsRnOutput::instance().clear();
    gkr_set_progress_poll([] { return 1; });
    const int rc = section->cutWithTools(blanks, tools, false, why);
    gkr_set_progress_poll(nullptr);
    TsFwAppl::freeResource();
    EXPECT_EQ(rc, TsKdSection::kCutFailed);
    // Each message on a line of its own: the leg's, then the kernel's words filled in.
    const std::string said = TsRnOutput::instance().text();
    const std::string kernel = find_err_mess(GKR_INTERRUPT);
    const std::size_t leg = said.find("leg"), words = said.find(kernel);
    ASSERT_NE(leg, std::string::npos) << said;
    ASSERT_NE(words, std::string::npos) << said;
    EXPECT_LT(leg, words);
    EXPECT_NE(said.find('\n', leg), std::string::npos);
    EXPECT_EQ(said.find("%s"), std::string::npos) << said;
    EXPECT_EQ(said.find("\n\n"), std::string::npos) << said;
    EXPECT_NEAR(volume(disc), before, 1e-6);
    // The kernel cuts again once it is let go on.
    EXPECT_EQ(section->cutWithTools(blanks, tools, false, why), TsKdSection::kCutOk) << why;
    for (BODY* t : tools)
        api_del_entity(t);
    api_del_entity(disc);
}

// Legs whose tools reach no body (the bend moved off the part) cut nothing: the
// blank stays whole and the view shows it uncut.
TEST(AlignedCut, LegsThatMissThePartLeaveTheBlankWhole)
{
    auto section = std::make_unique<TsFwAlignedSection>();
    BODY* disc = flange({});
    TsFwAlignedSection::Legs legs = legsAt(120);
    for (TsGePoint3d* p : {&legs.start, &legs.bend, &legs.end})
        *p += TsGeVector3d(200, 0, 0);
    TsFwAlignedSection::ToolFrame frame = frontOf(disc);
    frame.hi.x += 250; // the box holds the legs; the tools lie beside the disc
    std::vector<BODY*> blanks{disc}, tools;
    std::string why;
    ASSERT_TRUE(section->createToolBodies(legs, blanks, tools, frame, why)) << why;
    EXPECT_EQ(section->cutWithTools(blanks, tools, false, why), TsKdSection::kCutFailed);
    EXPECT_NEAR(volume(disc), 2500 * kPi * 10, 1e-3);
    for (BODY* t : tools)
        api_del_entity(t);
    api_del_entity(disc);
}

TEST(AlignedSymbol, AnExistingSymbolKeepsItsPointsWhileTheLegsKeepTheirDirections)
{
    const std::vector<TsGePoint3d> old{{0, 0, 0}, {10, 0, 0}, {15, 8, 0}};
    const std::vector<TsGePoint3d> along{{2, 1, 0}, {12, 1, 0}, {17, 9, 0}};
    const std::vector<TsGePoint3d> turned{{0, 0, 0}, {10, 0, 0}, {10, 8, 0}};
    EXPECT_EQ(FwSections::alignedSymbolKeep(old, along), old);
    EXPECT_EQ(FwSections::alignedSymbolKeep(old, turned), turned);
    EXPECT_EQ(FwSections::alignedSymbolKeep({}, along), along);
}

TEST(KernelSweeps, AChainSweepsIntoASheetAndAFaceAlongItsNormalIntoASolid)
{
    const position pts[3] = {position(0, 0, 0), position(10, 0, 0), position(10, 5, 0)};
    BODY* wire = nullptr;
    ASSERT_TRUE(api_make_wire(nullptr, 3, pts, wire).ok());
    BODY* sheet = nullptr;
    ASSERT_TRUE(api_sw_chain_vec(wire->wire()->coedge(), vector(0, 0, 4), sheet).ok());
    EXPECT_EQ(sheet, wire);
    EXPECT_EQ(wire->entities(GK_FACE).size(), 2u);
    api_del_entity(wire);

    const position square[5] = {position(0, 0, 0), position(4, 0, 0), position(4, 4, 0), position(0, 4, 0),
                                position(0, 0, 0)};
    BODY* s = nullptr;
    ASSERT_TRUE(api_make_wire(nullptr, 5, square, s).ok());
    ASSERT_TRUE(api_cover_wires(s).ok());
    auto* face = static_cast<FACE*>(s->entities(GK_FACE).front());
    unit_vector n;
    ASSERT_TRUE(planar_face_normal(face, n));
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    for (double bad : {0.0, -1.0, inf, nan})
        EXPECT_FALSE(api_sw_face_norm(face, false, bad, 0, 0).ok()) << bad;
    EXPECT_FALSE(api_sw_face_norm(face, true, 3, 0, 0).ok());
    EXPECT_FALSE(api_sw_face_norm(face, false, 3, 0.1, 0).ok());
    ASSERT_TRUE(api_sw_face_norm(face, false, 3, 0, 0).ok());
    EXPECT_NEAR(volume(s), 48, 1e-9);
    // The solid lies on the side the face's normal points to.
    const box b = s->bound();
    EXPECT_NEAR(n.z() > 0 ? b.high().z() : -b.low().z(), 3, 1e-9);
    api_del_entity(s);
}
