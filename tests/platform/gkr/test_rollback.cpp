// Bulletin boards roll a failed run back exactly; delta states roll a body back and forward.
#include <gtest/gtest.h>

#include <gkr/api.h>
#include <gkr/empty_body.h>
#include <gkr/hooks.h>

#include "test_attribs.h"
#include "test_bodies.h"

namespace {
double volume(BODY* b) {
    mass_props m;
    api_body_mass_pr(b, m);
    return m.volume;
}
// Everything observable about a body: its entities per kind, their attributes and tags.
struct Snapshot {
    // Entities are kept as pointers in list order, so equality means the very same objects came
    // back, not a rebuilt body of the same shape. Comparing reads only the pointer values, so a
    // snapshot can still be compared after its entities have been freed.
    std::vector<ENTITY*> ents[GK_COUNT];
    std::vector<std::pair<ATTRIB*, int>> attribs;
    std::vector<std::vector<COEDGE*>> loops;
    double vol = 0;
    explicit Snapshot(BODY* b) {
        for (int k = 0; k < GK_COUNT; ++k) ents[k] = b->entities((gkr_kind)k);
        // Walks each entity's attribute chain in order. The type is tested before the cast to
        // REC_ATTRIB; other attributes get -1, so for them only presence and order are compared.
        for (int k = 0; k < GK_COUNT; ++k)
            for (ENTITY* e : ents[k])
                for (ATTRIB* a = e->attrib(); a; a = a->next())
                    attribs.push_back({a, a->identity(2) == REC_ATTRIB_TYPE ? static_cast<REC_ATTRIB*>(a)->tag() : -1});
        // The coedge order of each loop is kept as well, so a loop wired differently through the
        // same entities shows up as a change.
        for (ENTITY* l : ents[GK_LOOP])
            if (auto* lp = dynamic_cast<LOOP*>(l)) loops.push_back(lp->coedges());
        vol = volume(b);
    }
    bool operator==(const Snapshot& o) const {
        for (int k = 0; k < GK_COUNT; ++k)
            if (ents[k] != o.ents[k]) return false;
        return attribs == o.attribs && loops == o.loops && std::fabs(vol - o.vol) < 1e-9;
    }
};
// Every entity the body lists names the body as its own.
bool bound_to(BODY* b) {
    for (int k = 0; k < GK_COUNT; ++k)
        for (ENTITY* e : b->entities((gkr_kind)k)) {
            // Starts as `b`, so an entity that matches none of the casts below counts as bound.
            BODY* named = b;
            if (auto* t = dynamic_cast<gkr_topology*>(e)) named = t->body();
            else if (auto* c = dynamic_cast<COEDGE*>(e)) named = c->body();
            else if (auto* s = dynamic_cast<SURFACE*>(e)) named = s->body();
            else if (auto* cu = dynamic_cast<CURVE*>(e)) named = cu->body();
            if (named != b) return false;
        }
    return true;
}
int g_polls = 0;
// A nonzero return asks the running operation to stop, here at the first poll. The counter lets
// the test tell that the poll was really called.
int break_at_once() {
    ++g_polls;
    return 1;
}
}  // namespace

TEST(GkrRollback, FailedRunRestoresBodyEntitiesAndAttributes) {
    BODY* b = block(-5, -5, -5, 5, 5, 5);
    int tag = 0;
    for (ENTITY* f : b->entities(GK_FACE)) new REC_ATTRIB(f, ++tag);
    new VAL_ATTRIB(b->entities(GK_EDGE)[0], 1.5);
    // Taken after the attributes are attached, so the roll-back has to bring back tags 1 to 6 and
    // the edge's value attribute as well as the shape.
    Snapshot before(b);
    BODY* slot = block(-1, -10, 4, 1, 10, 6);
    // Read before the subtraction, which consumes the tool.
    std::vector<ENTITY*> slot_faces = slot->entities(GK_FACE);

    api_bb_begin();
    ASSERT_TRUE(api_subtract(slot, b).ok());
    // Together with the next two lines this covers three kinds of attribute edit: a changed value,
    // an addition and a loss. Each has to be undone.
    static_cast<REC_ATTRIB*>(find_attrib(b->entities(GK_FACE)[0], REC_ATTRIB_TYPE))->set_tag(99);
    new REC_ATTRIB(b->entities(GK_FACE)[1], 100);
    find_attrib(b->entities(GK_EDGE)[0], REC_ATTRIB_TYPE)->lose();
    BODY* extra = nullptr;
    api_make_sphere(1, extra);  // created in the run: freed by the roll-back
    // Shows that the run really changed the body; otherwise the equality after the roll-back would
    // prove nothing.
    EXPECT_FALSE(Snapshot(b) == before);
    // The outcome handed to api_bb_end decides the fate of the run: one with an error rolls it
    // back, a good one keeps it.
    outcome failed(GKR_CHECK_FAILED);
    api_bb_end(failed);

    EXPECT_TRUE(Snapshot(b) == before);
    EXPECT_FALSE(slot->is_deleted());  // the consumed tool comes back
    EXPECT_EQ(slot->entities(GK_FACE), slot_faces);
    for (ENTITY* f : b->entities(GK_FACE)) EXPECT_FALSE(f->is_deleted());
    // the body still works after the roll-back
    ASSERT_TRUE(api_subtract(slot, b).ok());
    // The slot is 2 wide in x, overruns the block's 10 in y and reaches from z = 4 up through the
    // top at 5, so it removes 2 * 10 * 1 = 20. It is consumed this time, which leaves only `b` to
    // delete.
    EXPECT_NEAR(volume(b), 1000 - 2 * 10 * 1, 1e-9);
    api_del_entity(b);
}

TEST(GkrRollback, SwappedContentsNameTheirNewBodyAndARollBackNamesTheOldOne) {
    BODY* a = block(0, 0, 0, 1, 1, 1);
    BODY* b = block(0, 0, 0, 2, 3, 4);
    Snapshot beforeA(a), beforeB(b);

    api_bb_begin();
    ASSERT_TRUE(api_swap_body_contents(a, b).ok());
    // Volume 2 * 3 * 4 = 24 was `b`'s before the swap; `a` had 1. The BODY pointers stay put and
    // only what they hold changes places, so each moved entity must be told its new owner.
    EXPECT_NEAR(volume(a), 24, 1e-9);
    EXPECT_TRUE(bound_to(a));
    EXPECT_TRUE(bound_to(b));
    // A save of one body holds that body alone: its restored entities name it.
    ENTITY_LIST out, in;
    out.add(a);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(api_save_entity_list(bytes, out).ok());
    ASSERT_TRUE(api_restore_entity_list(bytes.data(), bytes.size(), in).ok());
    // If moved entities still named `b`, the save could drag that body in too; a count of one
    // rules this out.
    ASSERT_EQ(in.iteration_count(), 1);
    auto* restored = static_cast<BODY*>(in[0]);
    EXPECT_TRUE(bound_to(restored));
    EXPECT_NEAR(volume(restored), 24, 1e-9);
    api_del_entity(restored);
    outcome failed(GKR_CHECK_FAILED);
    api_bb_end(failed);

    EXPECT_TRUE(Snapshot(a) == beforeA);
    EXPECT_TRUE(Snapshot(b) == beforeB);
    // Snapshots don't record owners, so the return of the entities to their old bodies needs its
    // own check.
    EXPECT_TRUE(bound_to(a));
    EXPECT_TRUE(bound_to(b));
    api_del_entity(a);
    api_del_entity(b);
}

TEST(GkrRollback, InterruptFromTheProgressPollFailsAndRollsBack) {
    BODY* b = block(0, 0, 0, 10, 10, 10);
    Snapshot before(b);
    // Reaches 1 beyond the block at both ends, so it cuts a clean through hole of 2 * 2 * 10 = 40.
    BODY* tool = block(2, 2, -1, 4, 4, 11);
    g_polls = 0;
    gkr_set_progress_poll(break_at_once);
    // No board is opened by the test here: the call has to undo its own partial work when it
    // fails.
    outcome r = api_subtract(tool, b);
    // The poll is global, so it is removed at once, before any later call can be interrupted by
    // it.
    gkr_set_progress_poll(nullptr);
    EXPECT_EQ(r.error_number(), GKR_INTERRUPT);
    EXPECT_GT(g_polls, 0);
    EXPECT_TRUE(Snapshot(b) == before);
    EXPECT_FALSE(tool->is_deleted());
    bool warned = false;
    for (int w : get_warnings()) warned |= w == GKR_INTERRUPT;
    EXPECT_TRUE(warned);
    // without the poll the same call succeeds
    ASSERT_TRUE(api_subtract(tool, b).ok());
    EXPECT_NEAR(volume(b), 1000 - 40, 1e-9);
    api_del_entity(b);
}

TEST(GkrRollback, NestedBoardsAndLogging) {
    BODY* b = block(0, 0, 0, 1, 1, 1);
    Snapshot before(b);
    api_bb_begin();
    BODY* t = block(0, 0, 0.5, 1, 1, 2);
    api_bb_begin();
    ASSERT_TRUE(api_subtract(t, b).ok());
    outcome ok;
    // A good inner end doesn't make the subtraction final. Its changes pass to the outer run, and
    // the failed end below undoes them along with the making of `t`.
    api_bb_end(ok);  // joins the outer board
    outcome bad(GKR_CHECK_FAILED);
    api_bb_end(bad);
    EXPECT_TRUE(Snapshot(b) == before);  // t, made in the failed run, is gone
    outcome stray;
    // Both boards are closed by now. The outcome goes in good and comes back carrying the error,
    // so the argument is also a result.
    api_bb_end(stray);
    EXPECT_EQ(stray.error_number(), GKR_NO_BULLETIN_BOARD);
    EXPECT_EQ(logging_opt_on(), 1);
    set_logging(0);
    EXPECT_EQ(logging_opt_on(), 0);
    // Logging is a global switch, so it is put back on for whatever runs next.
    set_logging(1);
    api_del_entity(b);
}

TEST(GkrRollback, DeltaStatesRollBackAndForwardThreeSteps) {
    // Drops states left by earlier tests, so that the roll counts below cover only the ones noted
    // here.
    clear_current_delta_state();
    BODY* b = block(0, 0, 0, 10, 10, 10);
    new REC_ATTRIB(b->entities(GK_FACE)[0], 1);
    DELTA_STATE* ds = nullptr;
    api_note_state(ds);
    // Index 0 is the plain block, and `states` and `noted` grow in step: states[i] is the body as
    // it was when noted[i] was recorded.
    std::vector<Snapshot> states{Snapshot(b)};
    std::vector<DELTA_STATE*> noted{ds};
    for (int i = 0; i < 3; ++i) {
        // The holes start at x = 1, 4 and 7, so they never touch. Each takes 1 * 1 * 10 = 10 from
        // the block, which gives 970 after three.
        BODY* hole = block(1 + 3 * i, 1, -1, 2 + 3 * i, 2, 11);
        ASSERT_TRUE(api_subtract(hole, b).ok());
        // Adds an attribute as well, so each step has both a shape change and an attribute change
        // to undo and redo.
        new REC_ATTRIB(b->entities(GK_FACE).back(), 10 + i);
        ASSERT_TRUE(api_note_state(ds).ok());
        ASSERT_NE(ds, nullptr);
        noted.push_back(ds);
        states.push_back(Snapshot(b));
    }
    EXPECT_NEAR(states[3].vol, 1000 - 30, 1e-9);
    int rolled = 0;
    for (int i = 2; i >= 0; --i) {
        // A positive count rolls back and a negative one forward; `rolled` reports the steps taken
        // as a positive number.
        ASSERT_TRUE(api_roll_n_states(nullptr, 1, rolled).ok());
        EXPECT_EQ(rolled, 1);
        EXPECT_TRUE(Snapshot(b) == states[i]) << "back to state " << i;
    }
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(api_roll_n_states(nullptr, -1, rolled).ok());
        EXPECT_EQ(rolled, 1);
        EXPECT_TRUE(Snapshot(b) == states[i]) << "forward to state " << i;
    }
    // Three steps in one call must end in the same place as three single steps.
    ASSERT_TRUE(api_roll_n_states(nullptr, 3, rolled).ok());
    EXPECT_EQ(rolled, 3);
    EXPECT_TRUE(Snapshot(b) == states[0]);
    ASSERT_TRUE(api_roll_n_states(nullptr, -3, rolled).ok());
    EXPECT_TRUE(Snapshot(b) == states[3]);
    // straight to a noted state, backwards and forwards
    ASSERT_TRUE(api_change_state(noted[1]).ok());
    EXPECT_TRUE(Snapshot(b) == states[1]);
    ASSERT_TRUE(api_change_state(noted[3]).ok());
    EXPECT_TRUE(Snapshot(b) == states[3]);
    // Never noted, so it belongs to no stream; the request must be refused and the body left at
    // state 3.
    DELTA_STATE unknown;
    EXPECT_EQ(api_change_state(&unknown).error_number(), GKR_NO_STATE);
    EXPECT_TRUE(Snapshot(b) == states[3]);
    get_default_stream()->clear();
    api_del_entity(b);
}

TEST(GkrRollback, AnEmptyBodyLostInAFailedRunIsFreedWithTheRun) {
    // A body that parks contents is made and lost inside one run: when the run
    // fails, the roll-back must free it, which it can only do when its making
    // is recorded (the leak checker sees the rest).
    api_bb_begin();
    BODY* parked = gkr_make_empty_body();
    BULLETIN_BOARD* board = open_bb();
    ASSERT_NE(board, nullptr);
    ASSERT_NE(board->start_b(), nullptr);
    // Checked before lose(), while making the body is the only thing the run has done, so the
    // board's first bulletin must be the creation.
    EXPECT_EQ(board->start_b()->type(), CREATE_BULLETIN);
    EXPECT_EQ(board->start_b()->new_entity_ptr(), parked);
    parked->lose();
    outcome bad(GKR_CHECK_FAILED);
    // Frees `parked`, so the test neither deletes the body nor touches the pointer after this.
    api_bb_end(bad);
}
