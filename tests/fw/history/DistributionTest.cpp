// Distribution of the kernel's pending delta among the history streams of bodies.
#include "FeatureTestSupport.h"

#include "history/FwCurrentHistoryMgr.h"
#include "history/TsFwHistoryMgr.h"
#include "history/TsFwHistoryState.h"
#include "history/TsFwHistoryStream.h"

#include "depid/ATTRIB_FW_NAMED_INT.h"

#include <gkr/api.h>

#include <set>

namespace {

double volume(BODY* b)
{
    mass_props p;
    EXPECT_TRUE(api_body_mass_pr(b, p).ok());
    return p.volume;
}

// Each test starts and ends with an empty pending delta.
class PendingDelta : public ::testing::Test {
protected:
    void SetUp() override { clear_current_delta_state(); }
    void TearDown() override { clear_current_delta_state(); }
    TsFwHistoryMgr& mgr = FwHistory::currentHistoryMgr();
};

int states(const TsFwHistoryStream& s)
{
    int n = 0;
    for (const TsFwHistoryState* st = s.startState(); st; st = st->nextActive())
        ++n;
    return n;
}

TEST_F(PendingDelta, EachBodysBulletinsGoToItsOwnStreamBoardByBoard)
{
    BODY* a = block(0, 0, 0, 10, 10, 10);
    BODY* b = block(20, 0, 0, 30, 10, 10);
    BODY* c = block(40, 0, 0, 50, 10, 10); // a target without history: discarded
    BODY* d = block(60, 0, 0, 70, 10, 10); // not a target: left with the kernel
    auto* sa = new TsFwHistoryStream(a, 1);
    auto* sb = new TsFwHistoryStream(b, 1);
    BODY* tools[] = {block(2, 2, 5, 4, 4, 12),   block(22, 2, 5, 24, 4, 12), block(6, 6, 5, 8, 8, 12),
                     block(42, 2, 5, 44, 4, 12), block(62, 2, 5, 64, 4, 12), block(26, 6, 5, 28, 8, 12)};
    mgr.clearCurrentDelta();

    // Three kernel boards: a, then b, then a, b, c and d.
    ASSERT_TRUE(api_subtract(tools[0], a).ok());
    ASSERT_TRUE(api_subtract(tools[1], b).ok());
    api_bb_begin();
    ASSERT_TRUE(api_subtract(tools[2], a).ok());
    ASSERT_TRUE(api_subtract(tools[3], c).ok());
    ASSERT_TRUE(api_subtract(tools[4], d).ok());
    ASSERT_TRUE(api_subtract(tools[5], b).ok());
    outcome ok;
    api_bb_end(ok);
    const double va = volume(a), vb = volume(b), vd = volume(d);

    mgr.distributeCurrentDelta({{a, sa}, {b, sb}, {c, nullptr}});
    EXPECT_EQ(states(*sa), 3); // start, board 1, board 3
    EXPECT_EQ(states(*sb), 3); // start, board 2, board 3
    // The geometry went with its faces and edges.
    int geometry = 0;
    for (const BULLETIN* x = sa->currentState()->bb()->start_b(); x; x = x->next())
        geometry += dynamic_cast<SURFACE*>(TsFwHistoryMgr::findBulletinEntity(x)) != nullptr;
    EXPECT_GT(geometry, 0);
    // What is left with the kernel belongs to d alone.
    std::set<const ENTITY*> targets;
    for (BODY* x : {a, b, c}) {
        ENTITY_LIST l;
        get_entity_scan(x, l);
        for (ENTITY* e = l.first(); e; e = l.next())
            targets.insert(e);
    }
    int left = 0;
    for (BULLETIN_BOARD* k = current_bb(); k; k = k->next())
        for (const BULLETIN* x = k->start_b(); x; x = x->next(), ++left) {
            ENTITY* e = TsFwHistoryMgr::findBulletinEntity(x);
            if (auto* at = dynamic_cast<ATTRIB*>(e))
                e = at->owner();
            EXPECT_EQ(targets.count(e), 0u) << e->type_name();
        }
    EXPECT_GT(left, 0);
    clear_current_delta_state();

    // Each stream rolls its own body only.
    ASSERT_EQ(sa->changeState(nullptr, 0), 1);
    EXPECT_NEAR(volume(a), 1000.0, 1e-6);
    EXPECT_NEAR(volume(b), vb, 1e-6);
    ASSERT_EQ(sb->changeState(nullptr, 0), 1);
    EXPECT_NEAR(volume(b), 1000.0, 1e-6);
    ASSERT_EQ(sa->rollAllTheWayForward(), 0);
    ASSERT_EQ(sb->rollAllTheWayForward(), 0);
    EXPECT_NEAR(volume(a), va, 1e-6);
    EXPECT_NEAR(volume(b), vb, 1e-6);
    EXPECT_NEAR(volume(d), vd, 1e-6);
    for (BODY* x : {a, b, c, d})
        api_del_entity(x);
}

TEST_F(PendingDelta, NothingMovesWhileABoardIsOpenOrTheDeltaIsEmpty)
{
    BODY* a = block(0, 0, 0, 10, 10, 10);
    auto* sa = new TsFwHistoryStream(a, 1);
    BODY* tool = block(2, 2, 5, 4, 4, 12);
    mgr.clearCurrentDelta();
    mgr.distributeCurrentDelta({{a, sa}});
    EXPECT_EQ(states(*sa), 1);
    api_bb_begin();
    ASSERT_TRUE(api_subtract(tool, a).ok());
    mgr.distributeCurrentDelta({{a, sa}});
    mgr.clearCurrentDelta(); // refused too while the board is open
    EXPECT_EQ(states(*sa), 1);
    outcome ok;
    api_bb_end(ok);
    mgr.distributeCurrentDelta({{a, sa}});
    EXPECT_EQ(states(*sa), 2);
    api_del_entity(a);
}

// A boolean's tool, made and taken in within the delta, leaves backups in the body's
// history that still name it and what it held: it goes with them, so clearing the
// kernel's delta frees nothing the stream can roll back to.
TEST_F(PendingDelta, ABodyTakenInByABooleanTravelsWithTheStreamOfTheBodyThatTookIt)
{
    BODY* a = block(0, 0, 0, 10, 10, 10);
    auto* sa = new TsFwHistoryStream(a, 1);
    mgr.clearCurrentDelta();
    api_bb_begin();
    BODY* tool = block(5, 5, 5, 15, 15, 15);
    std::set<const ENTITY*> held;
    ENTITY_LIST l;
    get_entity_scan(tool, l);
    for (ENTITY* e = l.first(); e; e = l.next())
        held.insert(e);
    ASSERT_TRUE(api_unite(tool, a).ok());
    outcome ok;
    api_bb_end(ok);
    const double united = volume(a);
    ASSERT_NEAR(united, 1000.0 + 1000.0 - 125.0, 1e-6);

    mgr.distributeCurrentDelta({{a, sa}});
    for (BULLETIN_BOARD* k = current_bb(); k; k = k->next())
        for (const BULLETIN* x = k->start_b(); x; x = x->next())
            for (const ENTITY* e : {x->old_entity_ptr(), x->new_entity_ptr()})
                EXPECT_EQ(held.count(e), 0u) << e->type_name();
    clear_current_delta_state();

    ASSERT_EQ(sa->changeState(nullptr, 0), 1);
    EXPECT_NEAR(volume(a), 1000.0, 1e-6);
    ASSERT_EQ(sa->rollAllTheWayForward(), 0);
    EXPECT_NEAR(volume(a), united, 1e-6);
    api_del_entity(a);
}

// Two marks on one face, the second lost again within the delta: the first's backup
// still names the second as its neighbour, so the second travels with the stream
// (rolling back puts it in the chain again) instead of being freed with the kernel's
// delta.
TEST_F(PendingDelta, AnAttributeNamedByAKeptBackupTravelsWithTheStream)
{
    BODY* a = block(0, 0, 0, 10, 10, 10);
    auto* sa = new TsFwHistoryStream(a, 1);
    mgr.clearCurrentDelta();
    ENTITY_LIST faces;
    ASSERT_TRUE(api_get_faces(a, faces).ok());
    ENTITY* face = faces.first();
    api_bb_begin();
    auto* first = new ATTRIB_FW_NAMED_INT(face, "FIRST", 0);
    auto* second = new ATTRIB_FW_NAMED_INT(face, "SECOND", 0);
    outcome ok;
    api_bb_end(ok);
    api_bb_begin();
    second->lose();
    api_bb_end(ok);
    ASSERT_EQ(first->next(), nullptr);

    mgr.distributeCurrentDelta({{a, sa}});
    // The bulletin that frees the lost mark is the stream's now.
    for (BULLETIN_BOARD* k = current_bb(); k; k = k->next())
        for (const BULLETIN* x = k->start_b(); x; x = x->next())
            EXPECT_NE(x->old_entity_ptr(), second);
    clear_current_delta_state();

    // Back to the state with both marks, then forward again.
    ASSERT_EQ(sa->changeState(sa->startState()->nextActive(), 0), 1);
    ASSERT_EQ(first->next(), second);
    EXPECT_EQ(second->name(), "SECOND");
    ASSERT_EQ(sa->rollAllTheWayForward(), 0);
    EXPECT_EQ(first->next(), nullptr);
    api_del_entity(a);
}

} // namespace

namespace {

box boxOf(BODY* b) { return get_body_box(b); }

TEST_F(PendingDelta, RollbackToAMarkUndoesOnlyWhatCameAfterIt)
{
    api_bb_begin();
    BODY* a = block(0, 0, 0, 1, 1, 1);
    BULLETIN_BOARD* board = nullptr;
    BULLETIN* mark = TsFwHistoryMgr::getLastBulletinInCurrentBB(board);
    ASSERT_NE(mark, nullptr);
    const int before = board->count();
    ASSERT_TRUE(api_apply_transf(a, translate_transf(vector(5, 0, 0))).ok());
    BODY* c = block(0, 0, 0, 2, 2, 2);
    EXPECT_NEAR(boxOf(a).low().x(), 5, 1e-9);

    mgr.rollbackToBulletin(mark);
    EXPECT_EQ(board->count(), before);
    EXPECT_EQ(board->end_b(), mark);
    EXPECT_NEAR(boxOf(a).low().x(), 0, 1e-9);
    // c was made after the mark: rolling back its creation frees it, so it is not touched.
    (void)c;
    EXPECT_FALSE(a->is_deleted());
    // A mark that is the last bulletin, or one of another board, changes nothing.
    mgr.rollbackToBulletin(mark);
    EXPECT_EQ(board->count(), before);
    BULLETIN stray(nullptr, nullptr);
    ASSERT_TRUE(api_apply_transf(a, translate_transf(vector(5, 0, 0))).ok());
    const int withMove = board->count();
    mgr.rollbackToBulletin(&stray);
    EXPECT_EQ(board->count(), withMove);
    EXPECT_NEAR(boxOf(a).low().x(), 5, 1e-9);

    // Deleting without undoing keeps the changes.
    mgr.deleteFromBulletin(mark);
    EXPECT_EQ(board->count(), before);
    EXPECT_NEAR(boxOf(a).low().x(), 5, 1e-9);
    outcome ok;
    api_bb_end(ok);
    api_del_entity(a);
}

TEST_F(PendingDelta, BodyBulletinsAndAllBulletinsOfAnEntityGo)
{
    BODY* a = block(0, 0, 0, 1, 1, 1);
    api_bb_begin();
    BODY* b = block(3, 0, 0, 4, 1, 1);
    BULLETIN_BOARD* board = nullptr;
    BULLETIN* mark = TsFwHistoryMgr::getLastBulletinInCurrentBB(board);
    BODY* c = block(6, 0, 0, 7, 1, 1);
    ASSERT_TRUE(api_apply_transf(b, translate_transf(vector(0, 5, 0))).ok());
    const int all = board->count();
    // Creations of c go; the change of b (not created after the mark) stays.
    mgr.deleteBodyBulletins(c, mark, false);
    const int afterC = board->count();
    EXPECT_LT(afterC, all);
    for (BULLETIN* x = board->start_b(); x; x = x->next())
        EXPECT_FALSE(x->type() == CREATE_BULLETIN && x->new_entity_ptr() == c);
    mgr.deleteBodyBulletins(b, mark, true);
    EXPECT_LT(board->count(), afterC);
    EXPECT_FALSE(c->is_deleted());
    outcome ok;
    api_bb_end(ok);

    // Every bulletin about a in the pending delta.
    ASSERT_TRUE(api_apply_transf(a, translate_transf(vector(0, 0, 5))).ok());
    mgr.deleteAllRelatedBulletins(a);
    for (BULLETIN_BOARD* k = current_bb(); k; k = k->next())
        for (BULLETIN* x = k->start_b(); x; x = x->next()) {
            EXPECT_NE(x->new_entity_ptr(), a);
            EXPECT_NE(x->old_entity_ptr(), a);
        }
    for (BODY* x : {a, b, c})
        api_del_entity(x);
}

} // namespace
