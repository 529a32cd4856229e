// Shelling a block: volumes worked out by hand, the faces that live on, the walls told
// to the callback, and refusals that leave the body as it was.
#include "test_attribs.h"
#include "test_bodies.h"

#include <gkr/api.h>
#include <gkr/geom_queries.h>
#include <gkr/hollow.h>
#include <gkr/options.h>
#include <gkr/primitives.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

double volume(BODY* b)
{
    mass_props m;
    EXPECT_TRUE(api_body_mass_pr(b, m).ok());
    return m.volume;
}

// The planar face of the block whose outward normal is n.
FACE* faceFacing(BODY* b, const vector& n)
{
    for (ENTITY* e : b->entities(GK_FACE)) {
        unit_vector fn;
        auto* f = static_cast<FACE*>(e);
        if (planar_face_normal(f, fn) && (fn - n).len() < 1e-9) return f;
    }
    return nullptr;
}

std::vector<std::pair<ENTITY*, ENTITY*>> g_walls;
void recordWall(ENTITY* original, ENTITY* made) { g_walls.push_back({original, made}); }

struct HollowCase {
    const char* name;
    double x, y, z;
    double inner, outer;
    double bottom;  // the bottom face's own offset, 0 for none
    double volume;
};

// Top face open in every case.
TEST(Hollow, BlockVolumesByHand)
{
    const HollowCase cases[] = {
        {"inside 2", 40, 30, 20, -2, 0, 0, 24000 - 36 * 26 * 18},              // 7152
        {"inside 2, bottom 5", 40, 30, 20, -2, 0, -5, 24000 - 36 * 26 * 15},   // 9960
        {"across 4", 40, 30, 20, -2, 2, 0, 44 * 34 * 22 - 36 * 26 * 18},      // 16064: rim at the top
        {"outside 2", 40, 30, 20, 0, 2, 0, 44 * 34 * 22 - 24000},              // 8912
        {"plate inside 2", 100, 50, 20, -2, 0, 0, 100000 - 96 * 46 * 18},      // 20512
        {"plate outside 2", 100, 50, 20, 0, 2, 0, 104 * 54 * 22 - 100000},     // 23552
    };
    for (const HollowCase& c : cases) {
        BODY* b = block(0, 0, 0, c.x, c.y, c.z);
        FACE* top = faceFacing(b, vector(0, 0, 1));
        FACE* bottom = faceFacing(b, vector(0, 0, -1));
        ASSERT_TRUE(top && bottom) << c.name;
        FACE* own[] = {bottom};
        const double val[] = {c.bottom};
        const bool hasOwn = c.bottom != 0;
        outcome r = api_hollow_body_specific(b, 1, &top, c.inner, c.outer, hasOwn ? 1 : 0, hasOwn ? own : nullptr,
                                             hasOwn ? val : nullptr, 0, nullptr, nullptr, position(0, 0, 0),
                                             position(0, 0, 0));
        ASSERT_TRUE(r.ok()) << c.name << " error " << r.error_number();
        EXPECT_NEAR(volume(b), c.volume, 1e-6) << c.name;
        EXPECT_TRUE(api_check_entity(b).ok()) << c.name;
        api_del_entity(b);
    }
}

// An x by y by 20 block with n round holes of radius 3 and depth d from the bottom,
// shelled inside by 2 with the top open. Each hole's wall moves into the material to
// radius 5, so a tube of radius 5 stands in the cavity from its floor (z = 2) to
// h = min(d + 2, 20): a through hole pierces the open face, a blind hole's ceiling
// moves up by 2. By hand:
//   V = (20 x y - n pi 3^2 d) - ((x - 4)(y - 4) 18 - n pi 5^2 (h - 2))
TEST(Hollow, HolesKeepTheirTubes)
{
    struct HoleCase {
        const char* name;
        double x, y;
        int n;         // holes at (10 + 12 k, 10) when spread, else the one at the centre
        double depth;  // from the bottom face up
        double volume;
    } cases[] = {
        {"through", 40, 30, 1, 20, 7152 + 270 * kPi},
        {"blind from below", 40, 30, 1, 10, 7152 + 160 * kPi},
        // Ten holes 12 apart in a 220 x 100 plate: 440000 - 180 pi n - (373248 - 450 pi n)
        {"ten through", 220, 100, 10, 20, 66752 + 10 * 270 * kPi},  // 75234.29
        {"ten blind", 220, 100, 10, 10, 66752 + 10 * 160 * kPi},    // 71778.47
    };
    for (const HoleCase& c : cases) {
        BODY* b = block(0, 0, 0, c.x, c.y, 20);
        for (int k = 0; k < c.n; ++k) {
            const position p = c.n == 1 ? position(c.x / 2, c.y / 2, 0) : position(10 + 12 * k, 10, 0);
            BODY* cyl = nullptr;
            // From 1 below the bottom up to the hole's top (past the top face when through).
            const double top = c.depth >= 20 ? 21 : c.depth;
            ASSERT_TRUE(make_cylinder(top + 1, 3, 3, cyl).ok()) << c.name;
            ASSERT_TRUE(api_apply_transf(cyl, translate_transf(vector(p.x(), p.y(), (top - 1) / 2))).ok());
            ASSERT_TRUE(api_subtract(cyl, b).ok()) << c.name;
        }
        FACE* top = faceFacing(b, vector(0, 0, 1));
        ASSERT_NE(top, nullptr) << c.name;
        ASSERT_TRUE(api_hollow_body_specific(b, 1, &top, -2, 0, 0, nullptr, nullptr, 0, nullptr, nullptr,
                                             position(0, 0, 0), position(0, 0, 0))
                        .ok())
            << c.name;
        EXPECT_NEAR(volume(b), c.volume, 1e-4) << c.name;
        EXPECT_TRUE(api_check_entity(b).ok()) << c.name;
        api_del_entity(b);
    }
}

// Inside with the top open: the five closed faces stay the outer skin (entities and
// attributes kept), each makes one inner wall told to the callback, the open face
// becomes the rim. Across the faces the outer wall takes the face's entity, and the
// inner walls and the inner half of the rim are told.
TEST(Hollow, WallsAreToldAndFacesLiveOn)
{
    struct Mode {
        const char* name;
        double inner, outer;
        size_t faces, walls;
    } modes[] = {{"inside", -2, 0, 11, 5}, {"across", -1, 1, 12, 6}};
    for (const Mode& m : modes) {
        BODY* b = block(0, 0, 0, 40, 30, 20);
        FACE* top = faceFacing(b, vector(0, 0, 1));
        FACE* side = faceFacing(b, vector(1, 0, 0));
        ASSERT_TRUE(top && side);
        new VAL_ATTRIB(side, 3.0);
        g_walls.clear();
        AcisSetNewHollowFaceAttribCopyCallbacks(recordWall);
        outcome r = api_hollow_body_specific(b, 1, &top, m.inner, m.outer, 0, nullptr, nullptr, 0, nullptr, nullptr,
                                             position(0, 0, 0), position(0, 0, 0));
        AcisResetNewHollowFaceAttribCopyCallbacks();
        ASSERT_TRUE(r.ok()) << m.name;
        // Across: the rim is two faces, the outer half the open face's own, the inner
        // half a wall made from it.
        EXPECT_EQ(b->entities(GK_FACE).size(), m.faces) << m.name;
        ASSERT_EQ(g_walls.size(), m.walls) << m.name;
        bool sideTold = false;
        for (auto& [from, made] : g_walls) {
            EXPECT_EQ(static_cast<FACE*>(from)->body(), b) << m.name;
            EXPECT_EQ(static_cast<FACE*>(made)->body(), b) << m.name;
            EXPECT_NE(from, made) << m.name;
            sideTold = sideTold || from == side;
        }
        EXPECT_TRUE(sideTold) << m.name;
        EXPECT_FALSE(side->is_deleted()) << m.name;
        EXPECT_NE(find_attrib(side, REC_ATTRIB_TYPE, VAL_ATTRIB_TYPE), nullptr) << m.name;
        EXPECT_FALSE(top->is_deleted()) << m.name;  // the rim
        // Without a callback the operation tells nobody.
        g_walls.clear();
        api_del_entity(b);
    }
    BODY* b = block(0, 0, 0, 40, 30, 20);
    FACE* top = faceFacing(b, vector(0, 0, 1));
    ASSERT_TRUE(api_hollow_body_specific(b, 1, &top, -2, 0, 0, nullptr, nullptr, 0, nullptr, nullptr,
                                         position(0, 0, 0), position(0, 0, 0))
                    .ok());
    EXPECT_TRUE(g_walls.empty());
    api_del_entity(b);
}

// Refusals and engine failures leave the body whole.
TEST(Hollow, RefusalsLeaveTheBody)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    BODY* other = block(100, 0, 0, 110, 10, 10);
    FACE* foreign = faceFacing(other, vector(0, 0, 1));
    struct Bad {
        const char* name;
        double inner, outer;
        bool foreignOpen;
        double own;  // bottom's own offset on the inner side, 0 for none
        int error;
    } bad[] = {
        {"cavity vanishes", -15, 0, false, 0, -1},  // the engine's failure or an invalid result
        {"nothing to do", 0, 0, false, 0, GKR_BAD_ARGUMENT},
        {"inner positive", 2, 0, false, 0, GKR_BAD_ARGUMENT},
        {"outer negative", 0, -2, false, 0, GKR_BAD_ARGUMENT},
        {"NaN", nan, 0, false, 0, GKR_BAD_ARGUMENT},
        {"infinite", -inf, 0, false, 0, GKR_BAD_ARGUMENT},
        {"foreign open face", -2, 0, true, 0, GKR_BAD_ARGUMENT},
        {"own offset NaN", -2, 0, false, nan, GKR_BAD_ARGUMENT},
        {"own offset outwards", -2, 0, false, 3, GKR_BAD_ARGUMENT},
        {"own offsets across", -2, 2, false, -3, GKR_NOT_SUPPORTED},
    };
    for (const Bad& c : bad) {
        BODY* b = block(0, 0, 0, 40, 30, 20);
        FACE* top = c.foreignOpen ? foreign : faceFacing(b, vector(0, 0, 1));
        FACE* bottom = faceFacing(b, vector(0, 0, -1));
        const size_t faces = b->entities(GK_FACE).size();
        const bool own = c.own != 0;
        outcome r = api_hollow_body_specific(b, 1, &top, c.inner, c.outer, own ? 1 : 0, own ? &bottom : nullptr,
                                             own ? &c.own : nullptr, 0, nullptr, nullptr, position(0, 0, 0),
                                             position(0, 0, 0));
        if (c.error < 0)
            EXPECT_TRUE(r.error_number() == GKR_GEOMETRY_FAILED || r.error_number() == GKR_INVALID_RESULT)
                << c.name << " " << r.error_number();
        else
            EXPECT_EQ(r.error_number(), c.error) << c.name;
        EXPECT_NEAR(volume(b), 24000, 1e-6) << c.name;
        EXPECT_EQ(b->entities(GK_FACE).size(), faces) << c.name;
        api_del_entity(b);
    }
    EXPECT_EQ(api_hollow_body_specific(nullptr, 0, nullptr, -2, 0, 0, nullptr, nullptr, 0, nullptr, nullptr,
                                       position(0, 0, 0), position(0, 0, 0))
                  .error_number(),
              GKR_NULL_ARGUMENT);
    api_del_entity(other);
}

TEST(Hollow, LocalOperationOptionsAreKnown)
{
    for (const char* name : {"lop_repair_self_int", "lop_check_invert", "rbi_remove_inv_face"}) {
        option_header* o = find_option(name);
        ASSERT_NE(o, nullptr) << name;
        const int before = o->count();
        ASSERT_TRUE(o->push(before + 1));
        EXPECT_EQ(o->count(), before + 1);
        o->pop();
        EXPECT_EQ(o->count(), before);
    }
}

}  // namespace
