/*
 * Grows, rolls, prunes, saves and prints a tree of states. From the start state the active path
 * follows mpNextActive, and mpPrevious leads back; a state rolled off the path moves into its
 * predecessor's mBranches. New boards are appended at the current state, and changeState() travels
 * one state at a time through rollBackward() and rollForward(). mIndexMap finds states by index:
 * enterState() fills it, and a dying state removes itself through forgetState().
 */
#include "history/TsFwHistoryStream.h"

#include "history/ATTRIB_FW_HISTORY.h"
#include "history/TsFwHistoryState.h"

#include "depid/ATTRIB_STAG.h"
#include "part/TsFwPart.h"

#include <gkr/bulletin.h>
#include <gkr/geometry.h>
#include <gkr/savres.h>
#include <gkr/topology.h>

#include <algorithm>
#include <cstdio>

float TsFwHistoryStream::mTotalSize = 0.0f;
// Either listener may be null; both are tested before they are called.
TsFwHistoryStream::ChangeStateListener TsFwHistoryStream::mChangeStateListener = &TsFwPart::notifyStreamChange;
TsFwHistoryStream::LostListener TsFwHistoryStream::mLostListener = &TsFwPart::notifyStreamDestroyed;

// The counter stays at -1 until restore() reads the saved one.
TsFwHistoryStream::TsFwHistoryStream() : mNextIndex(-1) {}

TsFwHistoryStream::TsFwHistoryStream(BODY* body, int persistent) : mPersistent(persistent != 0)
{
    auto* start = new TsFwHistoryState(this, nullptr, nullptr);
    // The index must be set before enterState(), which files the state under it. The start state
    // takes 0, so the first board acquired later becomes state 1.
    start->mIndex = mNextIndex++;
    enterState(start);
    mpStartState = mpCurrentState = start;
    attach(body);
}

// The carrier is not copied: the attribute goes on carrying the original, and the copy's
// destructor returns before it touches states, carrier or listener.
TsFwHistoryStream::TsFwHistoryStream(const TsFwHistoryStream& other)
    : mpStartState(other.mpStartState), mpCurrentState(other.mpCurrentState), mNextIndex(other.mNextIndex),
      mPersistent(other.mPersistent), mIndexMap(other.mIndexMap), mOwnsStates(false)
{
}

TsFwHistoryStream& TsFwHistoryStream::operator=(const TsFwHistoryStream& other)
{
    if (this != &other) {
        mpStartState = other.mpStartState;
        mpCurrentState = other.mpCurrentState;
        mNextIndex = other.mNextIndex;
        mPersistent = other.mPersistent;
        mIndexMap = other.mIndexMap;
        mOwnsStates = false;
    }
    return *this;
}

TsFwHistoryStream::~TsFwHistoryStream()
{
    if (!mOwnsStates)
        return;
    // Both links to the attribute are cut before any state dies, so it no longer refers to a
    // stream being torn down. The local pointer is needed because setCarrier(nullptr) clears
    // mpCarrier.
    if (ATTRIB_FW_HISTORY* c = mpCarrier) {
        setCarrier(nullptr);
        if (c->stream() == this)
            c->setStream(nullptr);
    }
    if (mLostListener)
        mLostListener(this);
    // Newest first: the last state of the active path, with its redo branches.
    while (mpStartState) {
        // With a path 0, 1, 2 the passes delete 2, then 1, then 0. Clearing the predecessor's link
        // makes the next walk stop one state earlier instead of running into the deleted one.
        TsFwHistoryState* last = mpStartState;
        while (last->mpNextActive)
            last = last->mpNextActive;
        if (last->mpPrevious)
            last->mpPrevious->mpNextActive = nullptr;
        if (last == mpStartState)
            mpStartState = nullptr;
        deleteBranch(last);
    }
    mpCurrentState = nullptr;
    mIndexMap.clear();
}

void TsFwHistoryStream::attach(BODY* body)
{
    if (body)
        new ATTRIB_FW_HISTORY(body, this);
}

void TsFwHistoryStream::setCarrier(ATTRIB_FW_HISTORY* carrier)
{
    // Keeps mpCarrier and mpCarried pointing at each other. If attribute A carries stream S and is
    // handed to stream T, S first loses its carrier, then T drops its own former one, and only
    // then are T and A linked.
    if (carrier && carrier->mpCarried && carrier->mpCarried != this)
        carrier->mpCarried->setCarrier(nullptr);
    if (mpCarrier)
        mpCarrier->mpCarried = nullptr;
    mpCarrier = carrier;
    if (carrier)
        carrier->mpCarried = this;
}

void TsFwHistoryStream::enterState(TsFwHistoryState* s) { mIndexMap[s->mIndex] = s; }

void TsFwHistoryStream::forgetState(TsFwHistoryState* s)
{
    auto it = mIndexMap.find(s->mIndex);
    // enterState() overwrites the entry when an index repeats, so the entry is dropped only if it
    // still points to this state and not to a later one.
    if (it != mIndexMap.end() && it->second == s)
        mIndexMap.erase(it);
}

TsFwHistoryState* TsFwHistoryStream::getHistoryState(std::int32_t index) const
{
    auto it = mIndexMap.find(index);
    return it == mIndexMap.end() ? nullptr : it->second;
}

int TsFwHistoryStream::inActivePath(const TsFwHistoryState* state) const
{
    // The walk ends at null without comparing it, so a null state gives 0.
    for (const TsFwHistoryState* s = mpCurrentState; s; s = s->mpPrevious)
        if (s == state)
            return 1;
    return 0;
}

TsFwHistoryState* TsFwHistoryStream::acquireBulletinBoard(BULLETIN_BOARD* board)
{
    board->clear_bb_rollback_ptrs();
    // The new state takes over the board and deletes it when it is destroyed. Redo branches of the
    // current state are left alone and stay beside the new successor.
    auto* s = new TsFwHistoryState(this, mpCurrentState, board);
    s->mIndex = mNextIndex++;
    enterState(s);
    if (mpCurrentState)
        mpCurrentState->mpNextActive = s;
    mpCurrentState = s;
    if (!mpStartState)
        mpStartState = s;
    return s;
}

void TsFwHistoryStream::notifyParts(TsFwHistoryState* target, int prune, bool before)
{
    if (mChangeStateListener)
        mChangeStateListener(this, target, prune, before);
}

namespace {
// True when the target is the state or lies in its redo branches.
bool reaches(const TsFwHistoryState* s, const TsFwHistoryState* target)
{
    if (s == target)
        return true;
    // Following branches alone is enough for states that were rolled back: going from 3 to 1 on a
    // path 0, 1, 2, 3 puts 3 into the branches of 2, and 2 into those of 1.
    for (const TsFwHistoryState* b : s->branches())
        if (reaches(b, target))
            return true;
    return false;
}
} // namespace

int TsFwHistoryStream::rollBackward()
{
    // The start state is never rolled back, which also ensures that a state leaving the path has a
    // predecessor to hang from.
    if (!mpStartState || mpCurrentState == mpStartState || !mpCurrentState)
        return 0;
    TsFwHistoryState* s = mpCurrentState;
    // One board serves both directions: rolling it here undoes the step, and rollForward() rolls
    // the same board again to redo it.
    if (s->mpBB)
        s->mpBB->roll();
    s->mFlags &= static_cast<std::uint8_t>(~TsFwHistoryState::kActive);
    TsFwHistoryState* prev = s->mpPrevious;
    prev->mpNextActive = nullptr;
    prev->mBranches.push_back(s);
    mpCurrentState = prev;
    return 1;
}

int TsFwHistoryStream::rollForward(TsFwHistoryState* branch)
{
    // A null branch is how changeState() reports that no branch leads to the target; the 0
    // returned here ends its loop.
    if (!mpStartState || !branch)
        return 0;
    if (branch->mpBB)
        branch->mpBB->roll();
    // The branch must hang from the current state, since its board applies to the body as that
    // state left it.
    auto& br = mpCurrentState->mBranches;
    br.erase(std::remove(br.begin(), br.end(), branch), br.end());
    mpCurrentState->mpNextActive = branch;
    branch->mFlags |= TsFwHistoryState::kActive;
    mpCurrentState = branch;
    return 1;
}

int TsFwHistoryStream::changeState(TsFwHistoryState* target, int prune)
{
    if (target == mpCurrentState || !mpStartState)
        return 1;
    if (!target)
        target = mpStartState;
    if (target == mpCurrentState)
        return 1;
    notifyParts(target, prune, true);
    // A target off the path is reached through the nearest path state whose branches contain it.
    // With path 0, 1, 2 and state 3 in the branches of 1, going from 2 to 3 finds fork 1, rolls 2
    // back, then rolls 3 forward. The nested call to the fork sends the listener its own before
    // and after notices.
    if (!inActivePath(target)) {
        TsFwHistoryState* fork = nullptr;
        for (TsFwHistoryState* s = mpCurrentState; s && !fork; s = s->mpPrevious)
            for (TsFwHistoryState* b : s->mBranches)
                if (reaches(b, target)) {
                    fork = s;
                    break;
                }
        if (!fork)
            return 0;
        if (fork != mpCurrentState)
            changeState(fork, 0);
    }
    while (mpCurrentState != target) {
        // The active flag picks the direction: an active target lies behind the current state, any
        // other lies ahead in its branches, which are searched again after each step.
        if (target->isActive()) {
            if (!rollBackward())
                break;
            continue;
        }
        TsFwHistoryState* next = nullptr;
        for (TsFwHistoryState* b : mpCurrentState->mBranches)
            if (reaches(b, target)) {
                next = b;
                break;
            }
        if (!rollForward(next))
            break;
    }
    // Passing 1 for keepNext confines this to redo branches of the state reached, which after a
    // roll back include the states just undone.
    if (prune)
        pruneForwardBranch(mpCurrentState, 1);
    notifyParts(nullptr, 0, false);
    return 1;
}

int TsFwHistoryStream::rollAllTheWayForward()
{
    if (!mpStartState)
        return 0;
    TsFwHistoryState* s = mpStartState;
    while (s->mpNextActive)
        s = s->mpNextActive;
    // rollBackward() appends to the list, so the front is the branch that was rolled back
    // earliest.
    while (!s->mBranches.empty())
        s = s->mBranches.front();
    return changeState(s, 0) ? 0 : 5000;
}

void TsFwHistoryStream::deleteBranch(TsFwHistoryState* s)
{
    // The caller must already have cut the predecessor's mpNextActive, which would otherwise
    // dangle. The successor is read before the state is deleted.
    while (s) {
        TsFwHistoryState* next = s->mpNextActive;
        for (TsFwHistoryState* b : std::vector<TsFwHistoryState*>(s->mBranches))
            pruneBranch(b, 1);
        s->mBranches.clear();
        delete s;
        s = next;
    }
}

void TsFwHistoryStream::pruneBranch(TsFwHistoryState* s, int withSelf)
{
    std::vector<TsFwHistoryState*> gathered(s->mBranches);
    s->mBranches.clear();
    // The list grows while it is walked, so it is indexed, as an insert may invalidate iterators.
    // Branches 2 and 5, with 3 under 2, gather as 2, 5, 3. Emptying each branch list leaves no
    // pointers to states about to be deleted.
    for (std::size_t i = 0; i < gathered.size(); ++i) {
        TsFwHistoryState* g = gathered[i];
        gathered.insert(gathered.end(), g->mBranches.begin(), g->mBranches.end());
        g->mBranches.clear();
    }
    for (TsFwHistoryState* g : gathered)
        delete g;
    // The state is not removed from its predecessor's list here; that is left to the caller, as
    // deleteBranch() does by clearing the list.
    if (withSelf)
        delete s;
}

void TsFwHistoryStream::pruneForwardBranch(TsFwHistoryState* state, int keepNext)
{
    if (!state)
        return;
    // When the state has redo branches, only they are removed, whatever keepNext says; the chain
    // ahead is considered only for a state without branches.
    if (!state->mBranches.empty()) {
        pruneBranch(state, 0);
        return;
    }
    if (keepNext || !state->mpNextActive)
        return;
    // The current state goes with the chain: the body stays where it is, so the state
    // pruned from becomes current (its successors' changes are kept, not rolled).
    if (inActivePath(state) && state != mpCurrentState)
        mpCurrentState = state;
    TsFwHistoryState* chain = state->mpNextActive;
    // Unhooked before deletion, so the path already ends at this state while its successors are
    // destroyed.
    state->mpNextActive = nullptr;
    deleteBranch(chain);
}

void TsFwHistoryStream::pruneInactiveBranches()
{
    for (TsFwHistoryState* s = mpCurrentState; s; s = s->mpPrevious)
        pruneForwardBranch(s, 1);
}

void TsFwHistoryStream::scanForSpecifiedEntityType(int level, int typeId, ENTITY_LIST& list, int includeNew) const
{
    for (TsFwHistoryState* s = mpStartState; s; s = s->mpNextActive) {
        if (!s->mpBB)
            continue;
        for (BULLETIN* b = s->mpBB->start_b(); b; b = b->next()) {
            // The old entity alone decides when there is one; the new entity is looked at only for
            // bulletins without an old one. States in redo branches are not visited.
            if (ENTITY* o = b->old_entity_ptr()) {
                if (o->identity(level) == typeId)
                    list.add(o);
            } else if (includeNew && b->new_entity_ptr() && b->new_entity_ptr()->identity(level) == typeId) {
                list.add(b->new_entity_ptr());
            }
        }
    }
}

void TsFwHistoryStream::scanForAttribStags(ENTITY_LIST& list, int includeNew) const
{
    scanForSpecifiedEntityType(3, get_ATTRIB_STAG_TYPE(), list, includeNew);
}

void TsFwHistoryStream::traverseBranch(TsFwHistoryState* s, std::vector<TsFwHistoryObject*>& objects,
                                       int activeOnly) const
{
    for (; s; s = s->mpNextActive) {
        objects.push_back(s);
        if (!activeOnly)
            for (TsFwHistoryState* b : s->mBranches)
                traverseBranch(b, objects, activeOnly);
    }
}

void TsFwHistoryStream::scan(std::vector<TsFwHistoryObject*>& objects, int activeOnly) const
{
    // In an empty list the stream gets number 0. A path 0, 1, 2 with state 5 branching from 1 then
    // follows as 0, 1, 5, 2. With activeOnly state 5 is left out, and a link to it would be saved
    // as -1.
    objects.push_back(const_cast<TsFwHistoryStream*>(this));
    traverseBranch(mpStartState, objects, activeOnly);
}

void TsFwHistoryStream::postRestoreFixup()
{
    // Needs the pointers fixed beforehand, since it follows state links and entity pointers that
    // are only numbers until then.
    for (TsFwHistoryState* s = mpStartState; s; s = s->mpNextActive)
        if (s->mpBB)
            for (BULLETIN* b = s->mpBB->start_b(); b; b = b->next())
                if (is_ATTRIB_FW_HISTORY(b->old_entity_ptr()))
                    static_cast<ATTRIB_FW_HISTORY*>(b->old_entity_ptr())->setStream(this);
}

int TsFwHistoryStream::save(ENTITY_LIST&, const std::vector<TsFwHistoryObject*>& objects) const
{
    // The field order must match restore(), which starts after the type.
    write_int(kStream);
    write_int(numberOf(mpStartState, objects));
    write_int(numberOf(mpCurrentState, objects));
    write_int(mPersistent ? 1 : 0);
    write_int(mNextIndex);
    return 1;
}

bool TsFwHistoryStream::restore()
{
    mSaved[0] = read_int();
    mSaved[1] = read_int();
    mPersistent = read_int() != 0;
    mNextIndex = read_int();
    return !restore_failed();
}

int TsFwHistoryStream::fix_pointers(ENTITY*[], const std::vector<TsFwHistoryObject*>& objects)
{
    // The index map is not filled here; each restored state enters itself from its own
    // fix_pointers().
    mpStartState = dynamic_cast<TsFwHistoryState*>(objectOf(mSaved[0], objects));
    mpCurrentState = dynamic_cast<TsFwHistoryState*>(objectOf(mSaved[1], objects));
    return 1;
}

namespace {
const char* const kDashes26 = "--------------------------";

// Kernel size estimate of a bulletin: its entity, plus the equation of analytic geometry.
float bulletinSize(const BULLETIN* b)
{
    const ENTITY* e = b->old_entity_ptr() ? b->old_entity_ptr() : b->new_entity_ptr();
    // A plane whose size() is 80 counts as 16 + 80 + 136 = 232, and a bulletin without an entity
    // as 16.
    float size = 16.0f + (e ? static_cast<float>(e->size()) : 0.0f);
    if (!e)
        return size;
    switch (e->identity()) {
    case STRAIGHT_TYPE: size += 176; break;
    case ELLIPSE_TYPE: size += 200; break;
    case PLANE_TYPE: size += 136; break;
    case CONE_TYPE: size += 288; break;
    case SPHERE_TYPE: size += 144; break;
    case TORUS_TYPE: size += 152; break;
    case SPLINE_TYPE: size += 144; break;
    default: break;
    }
    return size;
}
} // namespace

void TsFwHistoryStream::dumpBulletin(FILE* fp, const BULLETIN* b, bool managerStyle)
{
    if (!fp || !b)
        return;
    // Indexed by the bulletin's type, so the order must follow the kernel's type values.
    static const char* const kTypes[] = {": null ", ": create ", ": change ", ": delete "};
    const ENTITY* e = b->old_entity_ptr() ? b->old_entity_ptr() : b->new_entity_ptr();
    // Only the low bits that fit an unsigned are printed, so on a 64-bit build the number serves
    // to match lines of a dump, not as a full address.
    std::fprintf(fp, "Bulletin %x", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(b)));
    std::fprintf(fp, "%s", kTypes[b->type()]);
    std::fprintf(fp, "%s ", e ? e->type_name() : "");
    if (b->old_entity_ptr())
        std::fprintf(fp, managerStyle ? "old_entity_ptr %x " : "old_entity_ptr() %x ",
                     static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(b->old_entity_ptr())));
    else
        std::fprintf(fp, managerStyle ? "old_entity_ptr NULL " : "old_entity_ptr() NULL ");
    if (b->new_entity_ptr())
        std::fprintf(fp, "new_entity_ptr %x ", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(b->new_entity_ptr())));
    else
        std::fprintf(fp, "new_entity_ptr is NULL ");
    std::fprintf(fp, " next  %x previous  %x\n", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(b->next())),
                 static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(b->previous())));
}

void TsFwHistoryStream::dumpBB(FILE* fp, const BULLETIN_BOARD* bb, bool managerStyle)
{
    if (!fp || !bb)
        return;
    std::fprintf(fp, "\nBulletin board: (%s)\n", bb->status_name());
    for (const BULLETIN* b = bb->start_b(); b; b = b->next())
        dumpBulletin(fp, b, managerStyle);
}

void TsFwHistoryStream::dump(FILE* fp) const
{
    if (!fp)
        return;
    std::fprintf(fp, "\n%s", "----------------------------------------------------------------");
    std::fprintf(fp, "\nTsFwHistoryStream :%x", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(this)));
    std::fprintf(fp, "\nmpStartState = %x", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(mpStartState)));
    std::fprintf(fp, "\nmpCurrentState = %x", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(mpCurrentState)));
    std::fprintf(fp, "\n--------------------------\n");
    for (const TsFwHistoryState* s = mpStartState; s; s = s->mpNextActive) {
        std::fprintf(fp, "\n%s\nTsFwHistoryState: %x\n%s", kDashes26,
                     static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(s)), kDashes26);
        std::fprintf(fp, "\nmpStream\t\t:%x", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(s->mpStream)));
        std::fprintf(fp, "\nmpPrevious\t\t:%x", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(s->mpPrevious)));
        std::fprintf(fp, "\nmpNextActive\t\t:%x", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(s->mpNextActive)));
        std::fprintf(fp, "\nmpBB\t\t:%x", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(s->mpBB)));
        // The total is shared by all streams and is not reset here, so dumping one stream twice
        // counts its bulletins twice.
        if (s->mpBB) {
            dumpBB(fp, s->mpBB);
            for (const BULLETIN* b = s->mpBB->start_b(); b; b = b->next())
                mTotalSize += bulletinSize(b);
        }
    }
}
