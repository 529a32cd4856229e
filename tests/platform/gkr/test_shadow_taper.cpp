// Shadow tapers on real geometry: volumes worked out by hand, the draft faces made, the
// order of the hooks and the entities they get, and every refusal leaving the body as it was.
#include <gkr/api.h>
#include <gkr/hooks.h>
#include <gkr/primitives.h>
#include <gkr/taper.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double kDeg = 0.017453292519943295;
const position kZero(0, 0, 0);
const unit_vector kUp(0, 0, 1);

double volumeOf(BODY* body)
{
    mass_props m;
    EXPECT_TRUE(api_body_mass_pr(body, m).ok());
    return m.volume;
}

BODY* cuboidAt(double x, double y, double z, const vector& at)
{
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_cuboid(x, y, z, b).ok());
    EXPECT_TRUE(api_apply_transf(b, translate_transf(at)).ok());
    return b;
}

// The first face of the body on a surface of the type.
FACE* faceOfType(BODY* body, int type)
{
    for (ENTITY* e : body->entities(GK_FACE))
        if (static_cast<FACE*>(e)->geometry()->equation().type() == type)
            return static_cast<FACE*>(e);
    return nullptr;
}

// A 60 x 40 x 10 plate (z from 0 to 10) joined with a cylinder of radius 5 lying along x,
// its axis at y = 20, z = 14: 24000 + 60 (25 pi - (25 acos 0.8 - 12)).
BODY* plateWithLyingCylinder()
{
    BODY* plate = cuboidAt(60, 40, 10, {30, 20, 5});
    BODY* cyl = nullptr;
    EXPECT_TRUE(make_cylinder(60, 5, 5, cyl).ok());
    EXPECT_TRUE(api_apply_transf(cyl, rotate_transf(M_PI / 2, {0, 1, 0})).ok());
    EXPECT_TRUE(api_apply_transf(cyl, translate_transf({30, 20, 14})).ok());
    EXPECT_TRUE(api_unite(cyl, plate).ok());
    EXPECT_TRUE(api_change_body_trans(plate, nullptr).ok());
    return plate;
}

// A ball of radius 5 at the origin on a 20 x 20 x 2 plate whose top is z = -3.
BODY* ballOnPlate()
{
    BODY* plate = cuboidAt(20, 20, 2, {0, 0, -4});
    BODY* ball = nullptr;
    EXPECT_TRUE(api_make_sphere(5, ball).ok());
    EXPECT_TRUE(api_unite(ball, plate).ok());
    EXPECT_TRUE(api_change_body_trans(plate, nullptr).ok());
    return plate;
}

outcome shadow(BODY* body, FACE* face, double degrees, const unit_vector& pull = kUp)
{
    FACE* faces[] = {face};
    return api_shadow_taper_faces(1, faces, pull, degrees * kDeg, kZero, kZero);
}

// Planar faces of the body leaning by the angle from the pull direction (the draft faces).
std::vector<FACE*> planesLeaning(BODY* body, double degrees)
{
    std::vector<FACE*> out;
    for (ENTITY* e : body->entities(GK_FACE)) {
        const surface& s = static_cast<FACE*>(e)->geometry()->equation();
        if (s.type() != plane_type)
            continue;
        const double along = std::fabs(static_cast<const plane&>(s).normal % kUp);
        if (std::fabs(along - std::sin(degrees * kDeg)) < 1e-9)
            out.push_back(static_cast<FACE*>(e));
    }
    return out;
}

} // namespace

TEST(ShadowTaper, LyingCylinderOnAPlate)
{
    // 24000 + 60 (12.5 pi + 4 (10 + 10 + 8 tan a) / 2): the upper half kept, two planes
    // from the parting lines at z = 14 down to the plate.
    for (auto [degrees, want] : {std::pair{5.0, 28840.1836}, std::pair{10.0, 28925.4684}}) {
        SCOPED_TRACE(degrees);
        BODY* body = plateWithLyingCylinder();
        EXPECT_NEAR(volumeOf(body), 28467.1373, 1e-4);
        FACE* cyl = faceOfType(body, cone_type);
        ASSERT_NE(cyl, nullptr);
        ASSERT_TRUE(shadow(body, cyl, degrees).ok());
        EXPECT_NEAR(volumeOf(body), want, 1e-4);
        // The lit half keeps the face: it now lies wholly above the parting lines.
        EXPECT_FALSE(cyl->is_deleted());
        EXPECT_EQ(cyl->body(), body);
        EXPECT_NEAR(cyl->bound().low().z(), 14, 1e-6);
        const std::vector<FACE*> drafts = planesLeaning(body, degrees);
        ASSERT_EQ(drafts.size(), 2u);
        // Width at the plate's top: 10 + 8 tan a.
        const double low = std::min(drafts[0]->bound().low().y(), drafts[1]->bound().low().y());
        const double high = std::max(drafts[0]->bound().high().y(), drafts[1]->bound().high().y());
        EXPECT_NEAR(high - low, 10 + 8 * std::tan(degrees * kDeg), 1e-6);
        api_del_entity(body);
    }
}

namespace {

// A cylinder of radius r lying along x, centred at x = 30, its axis at y = 20 and height z.
BODY* lyingCylinder(double r, double z, double length = 60)
{
    BODY* cyl = nullptr;
    EXPECT_TRUE(make_cylinder(length, r, r, cyl).ok());
    EXPECT_TRUE(api_apply_transf(cyl, rotate_transf(M_PI / 2, {0, 1, 0})).ok());
    EXPECT_TRUE(api_apply_transf(cyl, translate_transf({30, 20, z})).ok());
    return cyl;
}

} // namespace

// A boss of radius 5 (axis z = 12) from x 0 to 60 sunk 3 into a base of radius 10 (axis
// z = 0), both lying along x; in a section across x (s = y - 20) the circles meet at
// z = 9.125. Drafted at 5 degrees the boss keeps its upper half and the lines
// s = +-(5 + (12 - z) t) run down to the base's circle, which they meet at z_m = 8.4747,
// s = 5.3084: on the base's face when the base is whole, past it when the base is cut to
// |s| <= 5.1 between x 0 and 60 (its surface is extended there; the base's whole ends,
// 80 long in all, keep the meeting inside the body's box). Cut to |s| <= 5.1 over its
// whole length the meeting lies outside the body's box: refused, the body as it was.
// By hand: the region R between the lines above the base's circle is
// 2 (5 (12 - z_m) + t (12 - z_m)^2 / 2) - 2 (F(10) - F(z_m)), F(z) = z sqrt(100 - z^2) / 2
// + 50 asin(z / 10): 25.3681; the cut base's section 2 (F(5.1) - F(-5.1)) = 194.7747;
// whole: 60 (100 pi + 12.5 pi + R) = 22727.8382 (before 60 (100 pi + 25 pi - lens) =
// 22541.3569, the lens the two circles share); cut between the ends: 2000 pi + 60 (cut
// section + 12.5 pi + R) = 21847.9524 (before 21661.4711).
TEST(ShadowTaper, ABossOnACurvedBaseRunsDownToTheBasesSurface)
{
    struct Case {
        const char* what;
        double length;  // of the base
        bool cut;
        double before, after;  // after < 0: refused
    };
    for (const Case& c : {Case{"whole base", 60, false, 22541.3569, 22727.8382},
                          Case{"base cut between its ends", 80, true, 21661.4711, 21847.9524},
                          Case{"base cut along its length", 60, true, 15378.2858, -1}}) {
        SCOPED_TRACE(c.what);
        BODY* base = lyingCylinder(10, 0, c.length);
        if (c.cut)
            for (double side : {-1.0, 1.0}) {
                BODY* beyond = cuboidAt(60, 20, 40, {30, 20 + side * (5.1 + 10), 0});
                ASSERT_TRUE(api_subtract(beyond, base).ok());
            }
        ASSERT_TRUE(api_unite(lyingCylinder(5, 12), base).ok());
        ASSERT_TRUE(api_change_body_trans(base, nullptr).ok());
        EXPECT_NEAR(volumeOf(base), c.before, 1e-4);
        FACE* boss = nullptr;
        for (ENTITY* e : base->entities(GK_FACE))
            if (static_cast<FACE*>(e)->geometry()->equation().type() == cone_type &&
                std::fabs(static_cast<FACE*>(e)->bound().high().z() - 17) < 1e-6)
                boss = static_cast<FACE*>(e);
        ASSERT_NE(boss, nullptr);
        const std::vector<ENTITY*> facesBefore = base->entities(GK_FACE);
        const outcome r = shadow(base, boss, 5);
        if (c.after < 0) {
            EXPECT_EQ(r.error_number(), GKR_NOT_SUPPORTED);
            EXPECT_EQ(gkr_last_shadow_refusal().reason, GKR_SHADOW_MEETS_NOTHING);
            EXPECT_NEAR(volumeOf(base), c.before, 1e-4);
            EXPECT_EQ(base->entities(GK_FACE), facesBefore);
            api_del_entity(base);
            continue;
        }
        ASSERT_TRUE(r.ok()) << r.error_number() << " reason " << gkr_last_shadow_refusal().reason;
        EXPECT_NEAR(volumeOf(base), c.after, 1e-4);
        EXPECT_TRUE(api_check_entity(base).ok());
        const std::vector<FACE*> drafts = planesLeaning(base, 5);
        ASSERT_EQ(drafts.size(), 2u);
        for (FACE* d : drafts)
            EXPECT_NEAR(d->bound().low().z(), 8.4747, 1e-4);
        api_del_entity(base);
    }
}

TEST(ShadowTaper, BallOnAPlateGetsACone)
{
    // 800 + 500 pi / 3 - 52 pi / 3, then the frustum pi h (R1^2 + R1 R2 + R2^2) / 3 with
    // h = 3, R1 = 5 + 3 tan 5, R2 = 5 in place of the ball's zone 66 pi / 3 ... 66 pi.
    BODY* body = ballOnPlate();
    EXPECT_NEAR(volumeOf(body), 1269.1445, 1e-4);
    FACE* ball = faceOfType(body, sphere_type);
    ASSERT_NE(ball, nullptr);
    ASSERT_TRUE(shadow(body, ball, 5).ok());
    EXPECT_NEAR(volumeOf(body), 1310.0037, 1e-4);
    EXPECT_NEAR(ball->bound().low().z(), 0, 1e-6);
    FACE* cone = faceOfType(body, cone_type);
    ASSERT_NE(cone, nullptr);
    EXPECT_NEAR(cone->bound().high().z(), 0, 1e-6);
    EXPECT_NEAR(cone->bound().low().z(), -3, 1e-6);
    api_del_entity(body);
}

namespace {

struct Recorder {
    std::vector<std::string> calls;
    std::vector<FACE*> splitOff, drafts;
    BODY* body = nullptr;
    bool foreign = false;
    int answer = 1;
    void note(const char* what, std::initializer_list<ENTITY*> ents)
    {
        calls.push_back(what);
        for (ENTITY* e : ents) {
            auto* f = static_cast<FACE*>(e);
            if (f == nullptr || f->is_deleted() || f->body() != body)
                foreign = true;
        }
    }
};
Recorder* g_rec = nullptr;

int onSplit(FACE* face, FACE* off)
{
    g_rec->note("split", {face, off});
    g_rec->splitOff.push_back(off);
    return 1;
}
int onSource(FACE* source, FACE* draft)
{
    g_rec->note("source", {source, draft});
    g_rec->drafts.push_back(draft);
    return 1;
}
int onClassTwo(ENTITY* e, FACE* f)
{
    g_rec->note("class2", {e, f});
    return 1;
}
int onClassThree(ENTITY*, FACE*)
{
    g_rec->calls.push_back("class3");
    return 0;
}
int onSurfaces(int count, FACE* faces[])
{
    g_rec->calls.push_back("surfaces " + std::to_string(count));
    for (int i = 0; i < count; ++i)
        if (faces[i] != g_rec->drafts[static_cast<size_t>(i)])
            g_rec->foreign = true;
    return g_rec->answer;
}
int onComplete(BODY* b)
{
    g_rec->calls.push_back(b == g_rec->body ? "complete" : "complete elsewhere");
    return 1;
}

struct HookScope {
    explicit HookScope(Recorder& r)
    {
        g_rec = &r;
        AcisSetFaceInShadowSplit(onSplit);
        AcisSetShadowFaceOnOriginalFace(onSource);
        AcisSetClassTwoShadowData(onClassTwo);
        AcisSetClassThreeShadowData(onClassThree);
        AcisSetShadowSurfaceCreation(onSurfaces);
        AcisSetOnCompletionOfTweak(onComplete);
    }
    ~HookScope()
    {
        AcisResetFaceInShadowSplit();
        AcisResetShadowFaceOnOriginalFace();
        AcisResetClassTwoShadowData();
        AcisResetClassThreeShadowData();
        AcisResetShadowSurfaceCreation();
        AcisResetOnCompletionOfTweak();
        g_rec = nullptr;
    }
};

} // namespace

TEST(ShadowTaper, HooksInTheirOrderWithFacesOfTheBody)
{
    BODY* body = plateWithLyingCylinder();
    FACE* cyl = faceOfType(body, cone_type);
    Recorder rec;
    rec.body = body;
    {
        HookScope hooks(rec);
        EXPECT_EQ(gkr_shadow_hooks_set(), 5);
        ASSERT_TRUE(shadow(body, cyl, 5).ok());
    }
    EXPECT_EQ(gkr_shadow_hooks_set(), 0);
    // The two shadowed halves split off, two draft planes, the class-three hook (which
    // answers 0) never called.
    const std::vector<std::string> want = {"split", "split", "source", "source", "class2", "surfaces 2", "complete"};
    EXPECT_EQ(rec.calls, want);
    EXPECT_FALSE(rec.foreign);
    // Split-off halves were replaced by the draft faces; the drafts are the leaning planes.
    for (FACE* f : rec.splitOff)
        EXPECT_TRUE(f->is_deleted() || f->body() != body);
    EXPECT_EQ(rec.drafts, planesLeaning(body, 5));
    api_del_entity(body);
}

TEST(ShadowTaper, AHookAnsweringZeroRollsBack)
{
    BODY* body = plateWithLyingCylinder();
    FACE* cyl = faceOfType(body, cone_type);
    const std::vector<ENTITY*> facesBefore = body->entities(GK_FACE);
    Recorder rec;
    rec.body = body;
    rec.answer = 0;
    {
        HookScope hooks(rec);
        EXPECT_EQ(shadow(body, cyl, 5).error_number(), GKR_CHECK_FAILED);
    }
    EXPECT_NEAR(volumeOf(body), 28467.1373, 1e-4);
    EXPECT_EQ(body->entities(GK_FACE), facesBefore);
    EXPECT_FALSE(cyl->is_deleted());
    api_del_entity(body);
}

namespace {
int askToStop() { return 1; }
} // namespace

TEST(ShadowTaper, TheInterruptLeavesTheBody)
{
    BODY* body = ballOnPlate();
    FACE* ball = faceOfType(body, sphere_type);
    gkr_set_progress_poll(askToStop);
    EXPECT_EQ(shadow(body, ball, 5).error_number(), GKR_INTERRUPT);
    gkr_set_progress_poll(nullptr);
    EXPECT_NEAR(volumeOf(body), 1269.1445, 1e-4);
    EXPECT_TRUE(shadow(body, ball, 5).ok());
    api_del_entity(body);
}

TEST(ShadowTaper, RefusedFacesLeaveTheBodyAsItWas)
{
    struct Case {
        const char* what;
        BODY* (*make)();
        int faceType;
        gkr_shadow_reason reason;
    };
    const Case cases[] = {
        {"plane", plateWithLyingCylinder, plane_type, GKR_SHADOW_PLANAR},
        // A cylinder standing along the pull shows no outline.
        {"standing cylinder",
         [] {
             BODY* b = nullptr;
             EXPECT_TRUE(make_cylinder(10, 5, 5, b).ok());
             return b;
         },
         cone_type, GKR_SHADOW_NO_OUTLINE},
        // A dome on a plate faces the pull everywhere.
        {"dome",
         [] {
             BODY* plate = cuboidAt(20, 20, 12, {0, 0, -6});
             BODY* ball = nullptr;
             EXPECT_TRUE(api_make_sphere(5, ball).ok());
             EXPECT_TRUE(api_unite(ball, plate).ok());
             return plate;
         },
         sphere_type, GKR_SHADOW_NOTHING_IN_SHADOW},
        // A ball alone: its draft cone runs down and meets nothing.
        {"lone ball",
         [] {
             BODY* b = nullptr;
             EXPECT_TRUE(api_make_sphere(5, b).ok());
             return b;
         },
         sphere_type, GKR_SHADOW_MEETS_NOTHING},
        // A slot across the top of the lying cylinder parts its lit half in two.
        {"slotted cylinder",
         [] {
             BODY* b = plateWithLyingCylinder();
             BODY* slot = cuboidAt(10, 40, 10, {30, 20, 18});
             EXPECT_TRUE(api_subtract(slot, b).ok());
             return b;
         },
         cone_type, GKR_SHADOW_LIT_IN_PIECES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BODY* body = c.make();
        const double volume = volumeOf(body);
        const std::vector<ENTITY*> facesBefore = body->entities(GK_FACE);
        FACE* face = faceOfType(body, c.faceType);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(shadow(body, face, 5).error_number(), GKR_NOT_SUPPORTED);
        EXPECT_EQ(gkr_last_shadow_refusal().face, 0);
        EXPECT_EQ(gkr_last_shadow_refusal().reason, c.reason);
        EXPECT_EQ(body->entities(GK_FACE), facesBefore);
        EXPECT_NEAR(volumeOf(body), volume, 1e-6);
        api_del_entity(body);
    }
}

TEST(ShadowTaper, BadNumbersAreRefused)
{
    BODY* body = ballOnPlate();
    FACE* ball = faceOfType(body, sphere_type);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double degrees : {0.0, 90.0, -90.0, nan, 1e300})
        EXPECT_EQ(shadow(body, ball, degrees).error_number(), GKR_BAD_ARGUMENT) << degrees;
    for (const unit_vector& pull : {unit_vector(0, 0, 0), unit_vector(nan, 0, 1)})
        EXPECT_EQ(shadow(body, ball, 5, pull).error_number(), GKR_BAD_ARGUMENT);
    FACE* twice[] = {ball, ball};
    EXPECT_EQ(api_shadow_taper_faces(2, twice, kUp, 5 * kDeg, kZero, kZero).error_number(), GKR_BAD_ARGUMENT);
    EXPECT_NEAR(volumeOf(body), 1269.1445, 1e-4);
    api_del_entity(body);
}
