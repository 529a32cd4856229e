/*
 * Holds the bulletins of one history step, writes and reads them as a record, and disposes of them
 * with the state. Loading takes two passes: restore() reads object numbers and bulletins, then
 * fix_pointers() turns the numbers into pointers and enters the state in its stream. Every state
 * sits in one shared set from construction to destruction, which lets a dying state find bulletins
 * elsewhere that name entities its own board deleted.
 */
#include "history/TsFwHistoryState.h"

#include "history/TsFwHistoryStream.h"

#include <gkr/bulletin.h>
#include <gkr/savres.h>

#include <unordered_set>

namespace {
std::set<TsFwHistoryState*>& live()
{
    static std::set<TsFwHistoryState*> states;
    return states;
}
// No saved board holds more bulletins than this; a larger count is damage.
constexpr int kMaxBulletins = 1 << 24;
} // namespace

const std::set<TsFwHistoryState*>& TsFwHistoryState::liveStates() { return live(); }

TsFwHistoryState::TsFwHistoryState() { live().insert(this); }

TsFwHistoryState::TsFwHistoryState(TsFwHistoryStream* stream, TsFwHistoryState* previous, BULLETIN_BOARD* board)
    : mpStream(stream), mpPrevious(previous), mpBB(board), mFlags(kActive)
{
    live().insert(this);
}

TsFwHistoryState::~TsFwHistoryState()
{
    // The board goes while the state is still in the live set, so the sweep over live states
    // covers this board's own bulletins too.
    disposeBoard();
    if (mpStream)
        mpStream->forgetState(this);
    live().erase(this);
}

// Entities this board deleted may still be named by bulletins of other states:
// those bulletins go first, and each such entity is disposed of once.
void TsFwHistoryState::disposeBoard()
{
    if (!mpBB)
        return;
    std::unordered_set<ENTITY*> deleted;
    for (BULLETIN* b = mpBB->start_b(); b; b = b->next())
        if (b->type() == DELETE_BULLETIN)
            deleted.insert(b->old_entity_ptr());
    if (!deleted.empty()) {
        std::unordered_set<ENTITY*> detached;
        for (TsFwHistoryState* s : live())
            for (BULLETIN_BOARD* bb = s->mpBB; bb; bb = bb->next())
                for (BULLETIN* b = bb->start_b(); b;) {
                    BULLETIN* next = b->next();
                    ENTITY* o = b->old_entity_ptr();
                    if (deleted.count(o) || deleted.count(b->new_entity_ptr())) {
                        bb->detach(b);
                        // A bulletin that still held its old entity could free it on deletion;
                        // clearing the pointer leaves that to the single disposal below.
                        b->set_old_entity_ptr(nullptr);
                        if (o)
                            detached.insert(o);
                        delete b;
                    }
                    b = next;
                }
        for (ENTITY* e : detached) {
            e->set_deleted(true);
            delete new BULLETIN(e, nullptr); // the kernel's way of freeing a deleted entity
        }
    }
    try {
        delete mpBB;
    } catch (...) {
        // A kernel error while freeing the board is of no further concern.
    }
    mpBB = nullptr;
}

int TsFwHistoryState::save(ENTITY_LIST& list, const std::vector<TsFwHistoryObject*>& objects) const
{
    write_int(kState);
    write_int(numberOf(mpStream, objects));
    write_int(numberOf(mpPrevious, objects));
    write_int(numberOf(mpNextActive, objects));
    write_int(mFlags & kActive);
    write_int(mIndex);
    // A missing board and an empty one both write 0, and restore() leaves mpBB null for either.
    write_int(mpBB ? mpBB->count() : 0);
    if (mpBB)
        for (BULLETIN* b = mpBB->start_b(); b; b = b->next())
            b->save(list);
    return 1;
}

bool TsFwHistoryState::restore()
{
    for (int& n : mSaved)
        n = read_int();
    mFlags = static_cast<std::uint8_t>(read_int() & kActive);
    mIndex = read_int();
    const int m = read_int();
    if (restore_failed() || m < 0 || m > kMaxBulletins)
        return false;
    BULLETIN* previous = nullptr;
    for (int i = 0; i < m && !restore_failed(); ++i) {
        BULLETIN* b = BULLETIN::restore(previous);
        if (!b)
            return false;
        if (!mpBB)
            mpBB = new BULLETIN_BOARD;
        // Each bulletin joins the board as soon as it is read, so if the third fails, the first
        // two are still reachable for forgetUnlinkedBulletins().
        mpBB->add(b);
        previous = b;
    }
    return !restore_failed();
}

int TsFwHistoryState::fix_pointers(ENTITY* array[], const std::vector<TsFwHistoryObject*>& objects)
{
    // A number that is out of range or belongs to the stream gives null here, not a wrongly typed
    // pointer.
    auto state = [&](int n) { return dynamic_cast<TsFwHistoryState*>(objectOf(n, objects)); };
    mpStream = dynamic_cast<TsFwHistoryStream*>(objectOf(mSaved[0], objects));
    mpPrevious = state(mSaved[1]);
    mpNextActive = state(mSaved[2]);
    if (mpBB)
        for (BULLETIN* b = mpBB->start_b(); b; b = b->next())
            b->fix_pointers(array);
    if (mpStream)
        mpStream->enterState(this);
    return 1;
}

// Must run before such a state is destroyed, because disposeBoard() would otherwise use the saved
// numbers as entity addresses.
void TsFwHistoryState::forgetUnlinkedBulletins()
{
    if (mpBB)
        for (BULLETIN* b = mpBB->start_b(); b; b = b->next()) {
            b->set_old_entity_ptr(nullptr);
            b->set_new_entity_ptr(nullptr);
        }
}
