// History streams on real kernel work: states from the pending delta, rolling
// back and forward along the active path and redo branches, pruning, and the
// "history" attribute in the body's save stream.
#include "FeatureTestSupport.h"

#include "depid/ATTRIB_STAG.h"
#include "part/TsFwPart.h"
#include "history/ATTRIB_FW_HISTORY.h"
#include "history/FwCurrentHistoryMgr.h"
#include "history/TsFwHistoryMgr.h"
#include "history/TsFwHistoryState.h"
#include "history/TsFwHistoryStream.h"

#include <gkr/api.h>
#include <gkr/savres.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// The tests cut slots into a small block and check how its history stream follows. cut() leaves a
// pending delta in the kernel, acquireCurrentDelta turns it into the stream's next state, and
// changeState or rollAllTheWayForward moves the body between states, which shows in its volume,
// faces and attributes. The order matters: a delta left pending by setup work would end up in the
// next state, so it is cleared first. The change listener, the filer kind, the set of live states
// and the kernel's delta are shared by the whole process, so TearDown resets what the tests alter.
double volume(BODY* b)
{
    mass_props p;
    EXPECT_TRUE(api_body_mass_pr(b, p).ok());
    return p.volume;
}

std::vector<std::string> gNotes;
// Writes one note per call: changeState(s1, 0) gives "before 1" and then "after", and a prune
// request adds " prune" to the first. A null target would be noted as -1, but rolling back with
// changeState(nullptr, 0) is noted as "before 0", because the listener is given the start state
// itself.
void recordNotes(TsFwHistoryStream*, TsFwHistoryState* target, int prune, bool before)
{
    gNotes.push_back(before ? "before " + std::to_string(target ? target->index() : -1) + (prune ? " prune" : "")
                            : "after");
}

class HistoryStreams : public FeatureDbTest {
protected:
    void SetUp() override
    {
        FeatureDbTest::SetUp();
        clear_current_delta_state();
        body = block(-5, -5, -5, 5, 5, 5);
        stream = new TsFwHistoryStream(body, 1);
        mgr().clearCurrentDelta(); // the stream starts from the body as it is
        gNotes.clear();
        TsFwHistoryStream::mChangeStateListener = recordNotes;
    }
    void TearDown() override
    {
        // The listener is static and would outlive the fixture, so the part's own one goes back in
        // before the body is deleted.
        TsFwHistoryStream::mChangeStateListener = &TsFwPart::notifyStreamChange;
        TsFwPart::setFilerType(0);
        if (body)
            api_del_entity(body); // loses the history attribute, which destroys the stream
        // Comes after the deletion, so that whatever the deletion leaves pending does not reach
        // the next test.
        clear_current_delta_state();
        FeatureDbTest::TearDown();
    }
    static TsFwHistoryMgr& mgr() { return FwHistory::currentHistoryMgr(); }
    // One kernel operation recorded as the stream's next state.
    TsFwHistoryState* cut(double x0, double x1)
    {
        // The tool overshoots the block in y and above its top, so it cuts a clean slot between z
        // 3 and z 5. For example cut(-4, -2) removes 2 x 10 x 2 = 40 of the 1000 volume. Tests use
        // separate x ranges so that the slots do not overlap.
        EXPECT_TRUE(api_subtract(block(x0, -10, 3, x1, 10, 6), body).ok());
        return mgr().acquireCurrentDelta(stream, 1);
    }
    int faces() const { return static_cast<int>(body->entities(GK_FACE).size()); }

    BODY* body = nullptr;
    // Owned by the history attribute on the body, so no test deletes it. The pointer is dead once
    // the body is deleted or its history detached.
    TsFwHistoryStream* stream = nullptr;
};

TEST_F(HistoryStreams, EachDistributedDeltaBecomesTheNextStateWithANewIndex)
{
    EXPECT_EQ(mgr().getAttachedStream(body), stream);
    EXPECT_EQ(stream->startState(), stream->currentState());
    EXPECT_EQ(stream->startState()->index(), 0);
    EXPECT_EQ(mgr().acquireCurrentDelta(stream, 1), nullptr); // nothing pending
    TsFwHistoryState* s1 = cut(-4, -2);
    TsFwHistoryState* s2 = cut(2, 4);
    ASSERT_NE(s1, nullptr);
    ASSERT_NE(s2, nullptr);
    EXPECT_EQ(s1->index(), 1);
    EXPECT_EQ(s2->index(), 2);
    EXPECT_EQ(stream->currentState(), s2);
    EXPECT_EQ(stream->getHistoryState(1), s1);
    EXPECT_EQ(s1->previous(), stream->startState());
    EXPECT_EQ(s1->nextActive(), s2);
    EXPECT_TRUE(TsFwHistoryMgr::isBBEmpty(current_bb()));
}

TEST_F(HistoryStreams, RollingBackAndForwardRestoresTheSameEntitiesAndTags)
{
    DbRef__TsFwFeature f = feature("Cut1");
    const double v0 = volume(body);
    TsFwHistoryState* s1 = cut(-4, -2);
    // Rolling must bring back this very face, since its geometry carries the tag that is looked up
    // after each move.
    FACE* kept = static_cast<FACE*>(body->entities(GK_FACE).front());
    api_bb_begin();
    // The tag sits in a kernel board of its own that is still pending when the next cut is
    // acquired. State s2 therefore holds both the tag and the second slot, and rolling back to s1
    // removes both.
    new ATTRIB_STAG(kept->geometry(), TsFwParentFeatureIdList(), f, 9);
    outcome ok;
    api_bb_end(ok);
    TsFwHistoryState* s2 = cut(2, 4);
    ASSERT_NE(s2, nullptr);
    const double v2 = volume(body);
    // The tag's creation is recorded in the history: found only when new entities count.
    ENTITY_LIST recorded;
    stream->scanForAttribStags(recorded, 0);
    EXPECT_EQ(recorded.count(), 0);
    stream->scanForAttribStags(recorded, 1);
    EXPECT_EQ(recorded.count(), 1);
    const std::vector<ENTITY*> faces2 = body->entities(GK_FACE);

    EXPECT_EQ(stream->changeState(s1, 0), 1);
    EXPECT_EQ(stream->currentState(), s1);
    EXPECT_FALSE(s2->isActive());
    EXPECT_EQ(stream->startState()->nextActive(), s1);
    // A state rolled off the active path is kept as a redo branch of the state where the stream
    // now stands.
    EXPECT_EQ(s1->branches(), std::vector<TsFwHistoryState*>{s2});
    EXPECT_EQ(find_attrib(kept->geometry(), get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE()), nullptr);

    EXPECT_EQ(stream->changeState(nullptr, 0), 1); // the start state
    EXPECT_NEAR(volume(body), v0, 1e-6);
    EXPECT_EQ(faces(), 6);

    // Success is 0 here, whereas changeState reports it as 1.
    EXPECT_EQ(stream->rollAllTheWayForward(), 0);
    EXPECT_EQ(stream->currentState(), s2);
    EXPECT_NEAR(volume(body), v2, 1e-6);
    // Compares pointers, not shapes: rolling forward has to revive the same face entities in the
    // same order, not make equal ones.
    EXPECT_EQ(body->entities(GK_FACE), faces2);
    ATTRIB* t = find_attrib(kept->geometry(), get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(static_cast<ATTRIB_STAG*>(t)->featureId().surfaceId(), 9);
    EXPECT_EQ(gNotes, (std::vector<std::string>{"before 1", "after", "before 0", "after", "before 2", "after"}));
}

TEST_F(HistoryStreams, ATargetInARedoBranchIsReachedThroughItsFork)
{
    TsFwHistoryState* s1 = cut(-4, -3);
    TsFwHistoryState* s2 = cut(-2, -1);
    TsFwHistoryState* s3 = cut(0, 1);
    const double v3 = volume(body);
    ASSERT_EQ(stream->changeState(s1, 0), 1);
    TsFwHistoryState* s4 = cut(2, 3); // a new branch from s1
    // Indices count states ever made, not path length: s4 is the second step from the start but
    // gets 4, because 1 to 3 are taken.
    EXPECT_EQ(s4->index(), 4);
    EXPECT_EQ(s1->nextActive(), s4);
    EXPECT_EQ(s1->branches(), std::vector<TsFwHistoryState*>{s2});

    gNotes.clear();
    EXPECT_EQ(stream->changeState(s3, 0), 1);
    EXPECT_EQ(stream->currentState(), s3);
    EXPECT_NEAR(volume(body), v3, 1e-6);
    // The fork swaps its paths: s2 becomes active again and s4 takes its place among the redo
    // branches.
    EXPECT_EQ(s1->nextActive(), s2);
    EXPECT_EQ(s1->branches(), std::vector<TsFwHistoryState*>{s4});
    // The pairs are nested. Going from s4 to s3 first rolls back to the fork s1, and that inner
    // change reports its own before and after inside the outer one.
    EXPECT_EQ(gNotes, (std::vector<std::string>{"before 3", "before 1", "after", "after"}));

    // The current state again: nothing, not even a notification.
    gNotes.clear();
    EXPECT_EQ(stream->changeState(s3, 1), 1);
    EXPECT_TRUE(gNotes.empty());

    // Back to s1 with prune: only s1's redo branches go (s2 with s3, and s4).
    EXPECT_EQ(stream->changeState(s1, 1), 1);
    EXPECT_TRUE(s1->branches().empty());
    EXPECT_EQ(stream->getHistoryState(2), nullptr);
    EXPECT_EQ(stream->getHistoryState(4), nullptr);
    EXPECT_EQ(stream->getHistoryState(1), s1);
    // With no redo branch left there is nowhere to go, which still counts as success.
    EXPECT_EQ(stream->rollAllTheWayForward(), 0);
    EXPECT_EQ(stream->currentState(), s1);
}

TEST_F(HistoryStreams, AnUnreachableTargetFailsAfterTheFirstNotification)
{
    cut(-4, -3);
    // A stream without a body has a start state of its own, with index 0, that cannot be reached
    // from the fixture's stream.
    TsFwHistoryStream other(nullptr, 1);
    EXPECT_EQ(stream->changeState(other.startState(), 0), 0);
    // The listener is told before the search for a path fails, so a "before" may have no "after"
    // to match it.
    EXPECT_EQ(gNotes, std::vector<std::string>{"before 0"});
    // Rolling back at the start changes nothing.
    EXPECT_EQ(other.changeState(nullptr, 0), 1);
    EXPECT_EQ(other.currentState(), other.startState());
}

TEST_F(HistoryStreams, PruningInactiveBranchesDeletesEveryRedoBranch)
{
    TsFwHistoryState* s1 = cut(-4, -3);
    cut(-2, -1);
    // Going to the start and back only as far as s1 leaves the second cut as a redo branch of s1.
    ASSERT_EQ(stream->changeState(nullptr, 0), 1);
    ASSERT_EQ(stream->changeState(s1, 0), 1);
    const std::size_t live = TsFwHistoryState::liveStates().size();
    EXPECT_EQ(s1->branches().size(), 1u);
    stream->pruneInactiveBranches();
    EXPECT_TRUE(s1->branches().empty());
    EXPECT_EQ(TsFwHistoryState::liveStates().size(), live - 1);
    EXPECT_EQ(stream->rollAllTheWayForward(), 0);
    EXPECT_EQ(stream->currentState(), s1);
}

TEST_F(HistoryStreams, ABackupCopyNeverOwnsTheStream)
{
    auto* attr = static_cast<ATTRIB_FW_HISTORY*>(find_attrib(body, get_ATTRIB_FW_TYPE(), get_ATTRIB_FW_HISTORY_TYPE()));
    ASSERT_NE(attr, nullptr);
    EXPECT_EQ(attr->isCopy(), 0);
    cut(-4, -3);
    const std::size_t live = TsFwHistoryState::liveStates().size();
    // The copy refers to the same stream but is marked as a copy, so destroying it must leave the
    // stream alone.
    std::unique_ptr<ENTITY> copy(attr->make_copy());
    auto* backup = static_cast<ATTRIB_FW_HISTORY*>(copy.get());
    EXPECT_EQ(backup->isCopy(), 1);
    EXPECT_EQ(backup->stream(), stream);
    copy.reset();
    // A change rolled back by a failed operation leaves the body's attribute the owner.
    api_bb_begin();
    attr->backup();
    // A non-zero error makes api_bb_end roll the board back instead of keeping it.
    outcome failed(1);
    api_bb_end(failed);
    EXPECT_EQ(attr->isCopy(), 0);
    EXPECT_EQ(attr->stream(), stream);
    EXPECT_EQ(TsFwHistoryState::liveStates().size(), live);
    // The owner's loss destroys the stream and its states.
    mgr().detach(body);
    EXPECT_EQ(mgr().getAttachedStream(body), nullptr);
    // The two states are the start state and the one cut.
    EXPECT_EQ(TsFwHistoryState::liveStates().size(), live - 2);
}

// Saves the body under a filer kind and restores it.
BODY* saveAndRestore(BODY* b, int filer)
{
    // The kind stays set after the call, so a later save in the same test uses it too.
    TsFwPart::setFilerType(filer);
    return kernelRoundTrip(b);
}

TEST_F(HistoryStreams, AReloadedStreamHasItsActivePathIndicesAndNextIndex)
{
    TsFwHistoryState* s1 = cut(-4, -3);
    cut(-2, -1);
    cut(0, 1);
    ASSERT_EQ(stream->changeState(s1, 0), 1); // s2 and s3 become a redo branch
    const double v1 = volume(body);
    clear_current_delta_state();
    BODY* back = saveAndRestore(body, 2);
    ASSERT_NE(back, nullptr);
    TsFwHistoryStream* reloaded = mgr().getAttachedStream(back);
    ASSERT_NE(reloaded, nullptr);
    ASSERT_NE(reloaded, stream);
    EXPECT_FALSE(mgr().isHistoryStreamCorrupt());
    reloaded->postRestoreFixup();
    // Only states 0 and 1 come back, yet the next index is 4: the saved counter still allows for
    // the dropped states 2 and 3.
    EXPECT_EQ(reloaded->nextStateIndex(), 4);
    EXPECT_EQ(reloaded->currentState()->index(), 1);
    EXPECT_TRUE(reloaded->currentState()->branches().empty());
    EXPECT_EQ(reloaded->getHistoryState(2), nullptr);
    EXPECT_EQ(reloaded->startState()->nextActive(), reloaded->currentState());
    EXPECT_NEAR(volume(back), v1, 1e-6);

    // The reloaded history rolls the reloaded body back to the block.
    EXPECT_EQ(reloaded->changeState(nullptr, 0), 1);
    EXPECT_NEAR(volume(back), 1000.0, 1e-6);
    EXPECT_EQ(static_cast<int>(back->entities(GK_FACE).size()), 6);
    EXPECT_EQ(reloaded->changeState(reloaded->getHistoryState(1), 0), 1);
    EXPECT_NEAR(volume(back), v1, 1e-6);
    // New states never reuse an index.
    api_subtract(block(2, -10, 3, 3, 10, 6), back);
    EXPECT_EQ(mgr().acquireCurrentDelta(reloaded, 1)->index(), 4);
    api_del_entity(back);
}

TEST_F(HistoryStreams, ANonPersistentStreamIsLeftOutOfFileSavesOnly)
{
    cut(-4, -3);
    stream->makePersistent(0);
    clear_current_delta_state();
    BODY* fileCopy = saveAndRestore(body, 0);
    ASSERT_NE(fileCopy, nullptr);
    EXPECT_EQ(mgr().getAttachedStream(fileCopy), nullptr);
    // The attribute itself is still saved and restored; it just carries no stream.
    EXPECT_NE(find_attrib(fileCopy, get_ATTRIB_FW_TYPE(), get_ATTRIB_FW_HISTORY_TYPE()), nullptr);
    BODY* undoCopy = saveAndRestore(body, 2);
    ASSERT_NE(undoCopy, nullptr);
    EXPECT_NE(mgr().getAttachedStream(undoCopy), nullptr);
    // Kind 1 leaves the stream out as kind 0 does; of the three kinds tried, only 2 keeps it.
    BODY* otherCopy = saveAndRestore(body, 1);
    ASSERT_NE(otherCopy, nullptr);
    EXPECT_EQ(mgr().getAttachedStream(otherCopy), nullptr);
    for (BODY* b : {fileCopy, undoCopy, otherCopy})
        api_del_entity(b);
}

TEST_F(HistoryStreams, ADamagedSaveIsRefusedAndLeavesLaterRestoresClean)
{
    cut(-4, -3);
    cut(-2, -1);
    clear_current_delta_state();
    // Kind 2 puts the stream into the bytes, so the damage can hit history data as well as the
    // body.
    TsFwPart::setFilerType(2);
    ENTITY_LIST list;
    list.add(body);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(api_save_entity_list(bytes, list).ok());
    const std::size_t live = TsFwHistoryState::liveStates().size();
    // Every cut short stream and a run of flipped bytes: a clear refusal or a body, never a crash.
    std::vector<std::vector<uint8_t>> damages;
    // The step scales with the size to keep the run short: 9700 bytes give a step of 101 and 97
    // prefixes, the first of them empty.
    for (std::size_t n = 0; n < bytes.size(); n += 1 + bytes.size() / 97)
        damages.emplace_back(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    // The bound keeps all four overwritten bytes inside the buffer.
    for (std::size_t n = 0; n + 4 <= bytes.size(); n += 1 + bytes.size() / 211) {
        damages.push_back(bytes);
        for (std::size_t k = 0; k < 4; ++k)
            damages.back()[n + k] = 0x7f;
    }
    for (std::vector<uint8_t>& damaged : damages) {
        ENTITY_LIST back;
        // Damage may go unnoticed and still yield a body. Deleting what came back also removes any
        // stream it carries, which the count of live states below relies on.
        if (api_restore_entity_list(damaged.data(), damaged.size(), back).ok())
            for (ENTITY* e = back.first(); e; e = back.next())
                api_del_entity(e);
    }
    clear_current_delta_state();
    // A refused restore must also have destroyed the states it had already built.
    EXPECT_EQ(TsFwHistoryState::liveStates().size(), live);
    // A sound restore afterwards is not taken for a corrupt one.
    BODY* back = kernelRoundTrip(body);
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(mgr().isHistoryStreamCorrupt());
    // The filer kind is still 2 here, so the sound copy has to come back with its history.
    EXPECT_NE(mgr().getAttachedStream(back), nullptr);
    api_del_entity(back);
}

} // namespace
