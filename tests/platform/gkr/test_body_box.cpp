// A body keeps its box until its shape or transform changes: every operation that
// changes a body answers the new box, asked once before the change and once after.
#include <gtest/gtest.h>

#include <gkr/api.h>
#include <gkr/geom_queries.h>

#include <functional>

#include "test_bodies.h"

namespace {
// Takes the first planar face whose normal has z above 0.5. On an axis-aligned block that is the
// top alone, since the sides have z 0 and the bottom -1. Null when no face qualifies.
FACE* face_facing_up(BODY* b)
{
    for (ENTITY* f : b->entities(GK_FACE)) {
        unit_vector n;
        if (planar_face_normal(static_cast<FACE*>(f), n) && n.z() > 0.5)
            return static_cast<FACE*>(f);
    }
    return nullptr;
}
// Bounds 0 to 2 in a failure message are the low x, y, z, and 3 to 5 the high ones.
void expect_box(const box& b, position lo, position hi, const char* name)
{
    const double got[] = {b.low().x(), b.low().y(), b.low().z(), b.high().x(), b.high().y(), b.high().z()};
    const double want[] = {lo.x(), lo.y(), lo.z(), hi.x(), hi.y(), hi.z()};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-6) << name << ", bound " << i;
}
} // namespace

TEST(GkrBodyBox, EveryChangeOfABodyAnswersItsNewBox)
{
    struct Case {
        const char* name;
        std::function<void(BODY*&)> change;
        position lo, hi;
    };
    // In api_unite and api_subtract the first body is the tool and the second the one that
    // changes, so each case ends with its result in b.
    const Case cases[] = {
        {"moved", [](BODY*& b) { ASSERT_TRUE(api_apply_transf(b, translate_transf(vector(5, 0, 0))).ok()); },
         position(5, 0, 0), position(15, 10, 10)},
        {"scaled into the shape", [](BODY*& b) { ASSERT_TRUE(api_apply_transf(b, scale_transf(2)).ok()); },
         position(0, 0, 0), position(20, 20, 20)},
        {"united", [](BODY*& b) { ASSERT_TRUE(api_unite(block(10, 0, 0, 20, 10, 10), b).ok()); }, position(0, 0, 0),
         position(20, 10, 10)},
        {"cut", [](BODY*& b) { ASSERT_TRUE(api_subtract(block(5, -1, -1, 11, 11, 11), b).ok()); }, position(0, 0, 0),
         position(5, 10, 10)},
        {"contents swapped",
         [](BODY*& b) {
             // After the swap b holds the 1 x 2 x 3 shape and other the 10 cube, which goes with
             // it.
             BODY* other = block(0, 0, 0, 1, 2, 3);
             ASSERT_TRUE(api_swap_body_contents(b, other).ok());
             api_del_entity(other);
         },
         position(0, 0, 0), position(1, 2, 3)},
        {"its top face swept up",
         [](BODY*& b) {
             sweep_options opts;
             BODY* made = nullptr;
             // The swept face belongs to b, so b itself grows from z = 10 to 15; made is not
             // looked at.
             ASSERT_TRUE(api_sweep_with_options(face_facing_up(b), vector(0, 0, 5), &opts, made).ok());
         },
         position(0, 0, 0), position(10, 10, 15)},
        {"cut and moved, then rolled back",
         [](BODY*& b) {
             api_bb_begin();
             ASSERT_TRUE(api_subtract(block(5, -1, -1, 11, 11, 11), b).ok());
             ASSERT_TRUE(api_apply_transf(b, translate_transf(vector(0, 0, 7))).ok());
             // Asking here makes the body answer a box for the state in between, 0..5 in x and
             // 7..17 in z, which must not survive the rollback.
             expect_box(b->bound(), position(0, 0, 7), position(5, 10, 17), "inside the board");
             // Ending the board with a failed outcome is what rolls back both the cut and the
             // move.
             outcome failed(GKR_CHECK_FAILED);
             api_bb_end(failed);
         },
         position(0, 0, 0), position(10, 10, 10)},
    };
    for (const Case& c : cases) {
        BODY* b = block(0, 0, 0, 10, 10, 10);
        // Without this first request there would be no earlier box that could wrongly be answered
        // after the change.
        expect_box(b->bound(), position(0, 0, 0), position(10, 10, 10), c.name);
        // A failed ASSERT in a case leaves only its lambda, so the check and the delete below
        // still run.
        c.change(b);
        expect_box(b->bound(), c.lo, c.hi, c.name);
        api_del_entity(b);
    }
}

TEST(GkrBodyBox, UndoAndRedoOfNotedStatesAnswerTheirBoxes)
{
    BODY* b = block(0, 0, 0, 10, 10, 10);
    DELTA_STATE* ds = nullptr;
    // Noting a state here separates the making of the block from the cut, so that rolling one
    // state undoes the cut alone.
    ASSERT_TRUE(api_note_state(ds).ok());
    ASSERT_TRUE(api_subtract(block(5, -1, -1, 11, 11, 11), b).ok());
    ASSERT_TRUE(api_note_state(ds).ok());
    expect_box(b->bound(), position(0, 0, 0), position(5, 10, 10), "cut");
    int rolled = 0;
    ASSERT_TRUE(api_roll_n_states(nullptr, 1, rolled).ok());
    expect_box(b->bound(), position(0, 0, 0), position(10, 10, 10), "undone");
    // A positive count rolls back and a negative one forward again.
    ASSERT_TRUE(api_roll_n_states(nullptr, -1, rolled).ok());
    expect_box(b->bound(), position(0, 0, 0), position(5, 10, 10), "redone");
    get_default_stream()->clear();
    api_del_entity(b);
}
