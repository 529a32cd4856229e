// A body keeps its mass properties with its shapes: every change of a body answers its
// new ones, asked once before the change and once after; a subtraction says from its
// history whether it removed anything.
#include <gtest/gtest.h>

#include <gkr/api.h>
#include <gkr/cut_effect.h>

#include <functional>

#include "test_bodies.h"

namespace {
// A failed ASSERT returns from this helper only, before m is compared; the calling test goes on.
// The name tells which case failed.
void expect_mass(BODY* b, double volume, position centroid, const char* name)
{
    mass_props m;
    ASSERT_TRUE(api_body_mass_pr(b, m).ok()) << name;
    EXPECT_NEAR(m.volume, volume, 1e-6) << name;
    EXPECT_NEAR(m.centroid.x(), centroid.x(), 1e-6) << name;
    EXPECT_NEAR(m.centroid.y(), centroid.y(), 1e-6) << name;
    EXPECT_NEAR(m.centroid.z(), centroid.z(), 1e-6) << name;
}
} // namespace

TEST(GkrBodyMass, EveryChangeOfABodyAnswersItsNewMassProperties)
{
    struct Case {
        const char* name;
        // The pointer is passed by reference because a case may put another body in b; the loop
        // then checks and deletes that one.
        std::function<void(BODY*&)> change;
        double volume;
        position centroid;
    };
    // The expected values follow from the 10 cube. Scaling by 2 about the origin gives 1000 x 8 =
    // 8000 and takes the centroid from 5 to 10; the cut leaves x 0..5, so 5 x 10 x 10 = 500 with
    // its centroid at x = 2.5.
    const Case cases[] = {
        {"moved", [](BODY*& b) { ASSERT_TRUE(api_apply_transf(b, translate_transf(vector(5, 0, 0))).ok()); }, 1000,
         position(10, 5, 5)},
        {"scaled into the shape", [](BODY*& b) { ASSERT_TRUE(api_apply_transf(b, scale_transf(2)).ok()); }, 8000,
         position(10, 10, 10)},
        {"united", [](BODY*& b) { ASSERT_TRUE(api_unite(block(10, 0, 0, 20, 10, 10), b).ok()); }, 2000,
         position(10, 5, 5)},
        {"cut", [](BODY*& b) { ASSERT_TRUE(api_subtract(block(5, -1, -1, 11, 11, 11), b).ok()); }, 500,
         position(2.5, 5, 5)},
        {"contents swapped",
         [](BODY*& b) {
             BODY* other = block(0, 0, 0, 1, 2, 3);
             ASSERT_TRUE(api_swap_body_contents(b, other).ok());
             api_del_entity(other);
         },
         6, position(0.5, 1, 1.5)},
        {"copied and the copy moved",
         [](BODY*& b) {
             BODY* copy = nullptr;
             ASSERT_TRUE(api_copy_body(b, copy).ok());
             // Asked before the copy moves, so that the copy too has earlier properties which the
             // move has to replace: its centroid goes from z = 5 to 8.
             expect_mass(copy, 1000, position(5, 5, 5), "the copy");
             ASSERT_TRUE(api_apply_transf(copy, translate_transf(vector(0, 0, 3))).ok());
             expect_mass(copy, 1000, position(5, 5, 8), "the copy moved");
             // The original goes first, so the loop's last check shows that the copy answers
             // without it. Handing the copy over in b leaves its deletion to the loop.
             api_del_entity(b);
             b = copy;
         },
         1000, position(5, 5, 8)},
        {"cut and moved, then rolled back",
         [](BODY*& b) {
             api_bb_begin();
             ASSERT_TRUE(api_subtract(block(5, -1, -1, 11, 11, 11), b).ok());
             ASSERT_TRUE(api_apply_transf(b, translate_transf(vector(0, 0, 7))).ok());
             // The centroid is at z = 5 + 7 = 12 only while the board is open; after the rollback
             // the full cube's 1000 and z = 5 must come back.
             expect_mass(b, 500, position(2.5, 5, 12), "inside the board");
             outcome failed(GKR_CHECK_FAILED);
             api_bb_end(failed);
         },
         1000, position(5, 5, 5)},
    };
    for (const Case& c : cases) {
        BODY* b = block(0, 0, 0, 10, 10, 10);
        expect_mass(b, 1000, position(5, 5, 5), c.name);
        c.change(b);
        expect_mass(b, c.volume, c.centroid, c.name);
        api_del_entity(b);
    }
}

// Each case subtracts a tool from a blank and compares the effect told with the volume measured
// afterwards. With CUT_EFFECT_MEASURE the caller has to compare volumes itself: 1000 before and
// after means nothing went, while 212 before and 200 after means the boss did.
TEST(GkrCutEffect, ASubtractionTellsWhatItRemovedWhereItsHistorySaysSo)
{
    struct Case {
        const char* name;
        BODY* (*blank)();
        BODY* (*tool)();
        cut_effect effect;
        double before; // the volume told with CUT_EFFECT_MEASURE
        double after;
    };
    // The slot takes 2 x 10 x 5 = 100 from 1000, as only z 5..10 of the tool lies inside. The
    // plate with its boss has 200 + 2 x 2 x 3 = 212.
    const Case cases[] = {
        {"a tool beside the blank", [] { return block(0, 0, 0, 10, 10, 10); },
         [] { return block(20, 0, 0, 30, 10, 10); }, CUT_EFFECT_NOTHING, 0, 1000},
        {"a slot through it", [] { return block(0, 0, 0, 10, 10, 10); }, [] { return block(4, -1, 5, 6, 11, 11); },
         CUT_EFFECT_MATERIAL, 0, 900},
        {"a tool standing on part of its top", [] { return block(0, 0, 0, 10, 10, 10); },
         [] { return block(5, 5, 10, 15, 15, 20); }, CUT_EFFECT_MEASURE, 1000, 1000},
        // The tool's floor merges with the plate's top round the boss it takes away.
        {"a boss cut off flush",
         [] {
             BODY* b = block(0, 0, 0, 10, 10, 2);
             EXPECT_TRUE(api_unite(block(4, 4, 2, 6, 6, 5), b).ok());
             return b;
         },
         [] { return block(3, 3, 2, 7, 7, 6); }, CUT_EFFECT_MEASURE, 212, 200},
    };
    for (const Case& c : cases) {
        BODY* b = c.blank();
        ASSERT_TRUE(api_subtract(c.tool(), b).ok()) << c.name;
        // No case expects CUT_EFFECT_NONE or -1, so values left unwritten by the call would show.
        cut_effect effect = CUT_EFFECT_NONE;
        double before = -1;
        ASSERT_TRUE(api_cut_effect(b, effect, before).ok()) << c.name;
        EXPECT_EQ(effect, c.effect) << c.name;
        EXPECT_NEAR(before, c.before, 1e-6) << c.name;
        mass_props m;
        ASSERT_TRUE(api_body_mass_pr(b, m).ok()) << c.name;
        EXPECT_NEAR(m.volume, c.after, 1e-6) << c.name;
        // Any later change of the shapes is no longer that subtraction's.
        ASSERT_TRUE(api_unite(block(-5, 0, 0, -1, 1, 1), b).ok()) << c.name;
        // The united block lies at x -5..-1, clear of the blank, and even so the subtraction's
        // answer is dropped.
        ASSERT_TRUE(api_cut_effect(b, effect, before).ok()) << c.name;
        EXPECT_EQ(effect, CUT_EFFECT_NONE) << c.name;
        api_del_entity(b);
    }
    // Starts at another value than CUT_EFFECT_NONE, to show that the refused call still resets it.
    cut_effect effect = CUT_EFFECT_MATERIAL;
    double before = 0;
    EXPECT_EQ(api_cut_effect(nullptr, effect, before).error_number(), GKR_NULL_ARGUMENT);
    EXPECT_EQ(effect, CUT_EFFECT_NONE);
}
