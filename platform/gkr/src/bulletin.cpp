/*
 * Records entity creations, changes and deletions as bulletins on boards, so that they can be
 * undone and redone. The gkr_note functions append to the innermost open board, or to an implicit
 * one when none is open. A nested board that succeeds merges into its parent, while a failed one
 * is rolled back and deleted. Outermost boards gather in the stream's current delta state until
 * note_state moves them into a new state linked after the active one. Rolling inverts each
 * bulletin and reverses the lists, so the same call serves both directions.
 */
#include <gkr/bulletin.h>
#include <gkr/savres.h>

#include <utility>
#include <vector>

namespace {
// Never destroyed: at process exit the classes of recorded attributes may live in
// modules that are already unloaded.
HISTORY_STREAM& stream() {
    static HISTORY_STREAM* s = new HISTORY_STREAM;
    return *s;
}
std::vector<BULLETIN_BOARD*> g_open;  // open boards, innermost last
BULLETIN_BOARD* g_implicit = nullptr;  // collects changes made outside any board
bool g_logging = true;

BULLETIN_BOARD* recording_board() {
    if (!g_open.empty()) return g_open.back();
    if (!g_implicit) {
        g_implicit = new BULLETIN_BOARD;
        g_implicit->set_status(bb_succeeded);
        stream().current_delta_state()->add(g_implicit);
    }
    return g_implicit;
}
// Runs before an outermost board opens and before a state is noted, so that loose changes keep
// their place in the order. A board worth keeping stays with the delta state, which owns it; only
// the global is reset.
void close_implicit() {
    if (!g_implicit) return;
    g_implicit->clear_bb_rollback_ptrs();
    if (!g_logging || g_implicit->empty()) {
        stream().current_delta_state()->remove(g_implicit);
        delete g_implicit;
    }
    g_implicit = nullptr;
}
}  // namespace

// ---- BULLETIN
BULLETIN::BULLETIN(ENTITY* o, ENTITY* n) : old_(o), new_(n) {}
BULLETIN::~BULLETIN() {
    // A change bulletin owns the backup; a deletion owns the deleted entity. The live
    // entity is not touched: a newer board may already have freed it, and boards clear
    // their roll-back pointers when they close.
    if (old_ && (new_ || old_->is_deleted())) delete old_;
}
BULLETIN_TYPE BULLETIN::type() const {
    if (old_ && new_) return CHANGE_BULLETIN;
    if (new_) return CREATE_BULLETIN;
    if (old_) return DELETE_BULLETIN;
    return NO_BULLETIN;
}
// Each roll leaves the bulletin ready for the opposite roll. A creation (null, e) becomes (e,
// null), which type() reads as a deletion, and rolling again restores (null, e). A change keeps
// its two pointers, as new_ must remain the live entity.
void BULLETIN::roll() {
    gkr_note_model_change();
    BULLETIN_TYPE t = type();
    switch (t) {
    case CHANGE_BULLETIN:
        new_->roll_swap(old_);
        new_->roll_notify(t, old_);
        break;
    case CREATE_BULLETIN:
        new_->set_deleted(true);
        new_->roll_notify(t, nullptr);
        // The swap also moves ownership: with old_ set and marked deleted, the destructor now
        // frees the entity.
        std::swap(old_, new_);
        break;
    case DELETE_BULLETIN:
        old_->set_deleted(false);
        old_->roll_notify(t, nullptr);
        std::swap(old_, new_);
        break;
    default: break;
    }
}
void BULLETIN::save(ENTITY_LIST& list) const {
    write_int((int)type());
    write_ptr(old_, list);
    write_ptr(new_, list);
}
// Reads in the order save() writes. The type is dropped because type() derives it from the
// pointers, which must not be followed until fix_pointers has mapped them through the array.
BULLETIN* BULLETIN::restore(BULLETIN*) {
    read_int();
    ENTITY* o = read_ptr();
    ENTITY* n = read_ptr();
    return new BULLETIN(o, n);
}
void BULLETIN::fix_pointers(ENTITY* array[]) {
    old_ = read_array(array, old_);
    new_ = read_array(array, new_);
}

// ---- BULLETIN_BOARD
BULLETIN_BOARD::BULLETIN_BOARD() = default;
BULLETIN_BOARD::~BULLETIN_BOARD() {
    for (BULLETIN* b = start_; b;) {
        BULLETIN* n = b->next_;
        delete b;
        b = n;
    }
}
const char* BULLETIN_BOARD::status_name() const {
    switch (status_) {
    case bb_mainline: return "mainline";
    case bb_stacked: return "stacked";
    case bb_succeeded: return "succeeded";
    default: return "failed";
    }
}
// Appends at the end, so start_ is the oldest bulletin. Both links are overwritten, so a bulletin
// must be detached from its former board first.
void BULLETIN_BOARD::add(BULLETIN* b) {
    b->next_ = nullptr;
    b->previous_ = end_;
    if (end_) end_->next_ = b;
    else start_ = b;
    end_ = b;
    b->bb_ = this;
}
void BULLETIN_BOARD::detach(BULLETIN* b) {
    if (!b || b->bb_ != this) return;
    if (b->previous_) b->previous_->next_ = b->next_;
    else start_ = b->next_;
    if (b->next_) b->next_->previous_ = b->previous_;
    else end_ = b->previous_;
    b->next_ = b->previous_ = nullptr;
    b->bb_ = nullptr;
}
int BULLETIN_BOARD::count() const {
    int n = 0;
    for (BULLETIN* b = start_; b; b = b->next_) ++n;
    return n;
}
void BULLETIN_BOARD::roll() {
    // Newest first: if an entity was created and then changed, the change is undone before the
    // creation.
    for (BULLETIN* b = end_; b; b = b->previous_) b->roll();
    // Reverse the order so that the next roll re-applies oldest first.
    BULLETIN* b = start_;
    while (b) {
        BULLETIN* n = b->next_;
        std::swap(b->next_, b->previous_);
        b = n;
    }
    std::swap(start_, end_);
}
// Clears a pointer only if it still names this bulletin, since a newer board may have replaced it.
// Once it is cleared, the next change to the entity takes a fresh backup.
void BULLETIN_BOARD::clear_bb_rollback_ptrs() {
    for (BULLETIN* b = start_; b; b = b->next_) {
        if (b->old_ && b->old_->rollback_ptr() == b) b->old_->set_rollback_ptr(nullptr);
        if (b->new_ && b->new_->rollback_ptr() == b) b->new_->set_rollback_ptr(nullptr);
    }
}

// ---- DELTA_STATE
DELTA_STATE::DELTA_STATE() = default;
DELTA_STATE::~DELTA_STATE() {
    // Oldest last: deleting newer boards first keeps deletions after their changes.
    while (newest_) {
        BULLETIN_BOARD* b = newest_;
        newest_ = b->next();
        delete b;
    }
}
void DELTA_STATE::add(BULLETIN_BOARD* b) {
    b->set_next(newest_);
    newest_ = b;
    b->ds_ = this;
}
void DELTA_STATE::remove(BULLETIN_BOARD* b) {
    if (newest_ == b) {
        newest_ = b->next();
    } else {
        for (BULLETIN_BOARD* p = newest_; p; p = p->next())
            if (p->next() == b) {
                p->set_next(b->next());
                break;
            }
    }
    // Only unlinks; the caller must then delete the board or add it elsewhere.
    b->set_next(nullptr);
    b->ds_ = nullptr;
}
bool DELTA_STATE::empty() const {
    for (BULLETIN_BOARD* b = newest_; b; b = b->next())
        if (!b->empty()) return false;
    return true;
}
// With boards A then B, the chain is B, A. Rolling undoes B then A and leaves the chain as A, B,
// so the redo starts with A.
void DELTA_STATE::roll() {
    std::vector<BULLETIN_BOARD*> v;
    for (BULLETIN_BOARD* b = newest_; b; b = b->next()) v.push_back(b);
    for (BULLETIN_BOARD* b : v) b->roll();
    // Reverse the chain: the next roll starts from the other end.
    newest_ = nullptr;
    for (BULLETIN_BOARD* b : v) {
        b->set_next(newest_);
        newest_ = b;
    }
    rolled_ = !rolled_;
}

// ---- HISTORY_STREAM
HISTORY_STREAM::~HISTORY_STREAM() { clear(); }
// Returns null when nothing was recorded, and then leaves undone states in place for a later redo.
// Otherwise those states are discarded, because the new state takes their place after the active
// one.
DELTA_STATE* HISTORY_STREAM::note_state() {
    close_implicit();
    if (current_.empty()) return nullptr;
    prune_forward();
    auto* ds = new DELTA_STATE;
    // Move the boards, oldest first, so that the chain keeps its order.
    std::vector<BULLETIN_BOARD*> v;
    for (BULLETIN_BOARD* b = current_.bb(); b; b = b->next()) v.push_back(b);
    // The boards now belong to v alone; each add() below relinks one and hands it to ds.
    current_.newest_ = nullptr;
    for (auto it = v.rbegin(); it != v.rend(); ++it) {
        (*it)->clear_bb_rollback_ptrs();
        ds->add(*it);
    }
    ds->stream_ = this;
    ds->prev_ = last_;
    if (last_) last_->next_ = ds;
    else first_ = ds;
    last_ = active_ = ds;
    return ds;
}
// Positive n undoes, negative n redoes, and the result counts the states really rolled. With three
// states and the last active, n = 2 leaves the first active; n = -5 then redoes two and returns 2.
int HISTORY_STREAM::roll_n_states(int n) {
    int done = 0;
    while (n > 0 && active_) {
        active_->roll();
        active_ = active_->prev_;
        --n;
        ++done;
    }
    while (n < 0) {
        // A null active_ means the model is before the first state, so redo starts at first_.
        DELTA_STATE* nx = active_ ? active_->next_ : first_;
        if (!nx) break;
        nx->roll();
        active_ = nx;
        ++n;
        ++done;
    }
    return done;
}
void HISTORY_STREAM::prune_forward() {
    DELTA_STATE* d = active_ ? active_->next_ : first_;
    while (d) {
        DELTA_STATE* n = d->next_;
        delete d;
        d = n;
    }
    if (active_) active_->next_ = nullptr;
    else first_ = nullptr;
    last_ = active_;
}
void HISTORY_STREAM::clear() {
    for (DELTA_STATE* d = first_; d;) {
        DELTA_STATE* n = d->next_;
        delete d;
        d = n;
    }
    first_ = last_ = active_ = nullptr;
}

// ---- boards and logging
void api_bb_begin(logical) {
    if (g_open.empty()) {
        // Closing the implicit board first keeps earlier loose changes on an older board than the
        // one opened here.
        close_implicit();
        clear_warnings();
        clear_pending_error();
    }
    auto* b = new BULLETIN_BOARD;
    b->set_status(g_open.empty() ? bb_mainline : bb_stacked);
    // Only the outermost board joins the delta state; a nested one is held by g_open alone until
    // it ends.
    if (g_open.empty()) stream().current_delta_state()->add(b);
    g_open.push_back(b);
}

void api_bb_end(outcome& result, logical, logical) {
    if (g_open.empty()) {
        // An unmatched end is reported only if there is no earlier error to preserve.
        if (result.ok()) result = outcome(GKR_NO_BULLETIN_BOARD);
        return;
    }
    BULLETIN_BOARD* b = g_open.back();
    g_open.pop_back();
    if (!result.ok()) {
        // Rolling must precede the delete: it turns creations into deletions, so deleting the
        // board frees the entities made on it, while entities it had deleted are live again and
        // survive.
        b->roll();
        b->set_status(bb_failed);
        b->clear_bb_rollback_ptrs();
        if (b->delta_state()) b->delta_state()->remove(b);
        delete b;
        return;
    }
    b->clear_bb_rollback_ptrs();
    if (!g_open.empty()) {
        // A nested success joins its parent board.
        BULLETIN_BOARD* parent = g_open.back();
        // Taking from the front and appending keeps the bulletins in time order. They must leave b
        // before it is deleted, or its destructor would free them.
        while (BULLETIN* x = b->start_b()) {
            b->detach(x);
            parent->add(x);
        }
        delete b;
        return;
    }
    b->set_status(bb_succeeded);
    // Even with logging off the board is recorded up to this point, because a failure needs it for
    // the roll back.
    if (!g_logging) {
        stream().current_delta_state()->remove(b);
        delete b;
    }
}

BULLETIN_BOARD* current_bb() { return stream().current_delta_state()->bb(); }
BULLETIN_BOARD* open_bb() { return g_open.empty() ? nullptr : g_open.back(); }
HISTORY_STREAM* get_default_stream() { return &stream(); }

void clear_current_delta_state() {
    // Does nothing while a board is open, since that board is still recording into this state.
    if (!g_open.empty()) return;
    close_implicit();
    DELTA_STATE* cur = stream().current_delta_state();
    // All pointers first: deleting a board frees entities that older boards mention.
    for (BULLETIN_BOARD* b = cur->bb(); b; b = b->next()) b->clear_bb_rollback_ptrs();
    while (BULLETIN_BOARD* b = cur->bb()) {
        cur->remove(b);
        delete b;
    }
}

outcome api_note_state(DELTA_STATE*& ds) {
    if (!g_open.empty()) return outcome(GKR_BOARD_MISMATCH);
    ds = stream().note_state();
    return outcome();
}
outcome api_roll_n_states(HISTORY_STREAM* hs, int n, int& rolled) {
    if (!hs) hs = &stream();
    if (!g_open.empty()) return outcome(GKR_BOARD_MISMATCH);
    // Changes not yet noted are noted first so that they can be rolled too.
    hs->note_state();
    rolled = hs->roll_n_states(n);
    return outcome();
}
outcome api_change_state(DELTA_STATE* ds) {
    HISTORY_STREAM& s = stream();
    if (!g_open.empty()) return outcome(GKR_BOARD_MISMATCH);
    s.note_state();
    // Find the direction: ds is either before or after the active state.
    int back = 0;
    // Here back counts the states after ds, which itself stays applied. With S1, S2, S3 and S3
    // active, asking for S1 gives back = 2 and undoes S3 and S2.
    for (DELTA_STATE* d = s.active_ds(); d; d = d->prev(), ++back)
        if (d == ds) {
            s.roll_n_states(back);
            return outcome();
        }
    int fwd = 0;
    for (DELTA_STATE* d = s.active_ds() ? s.active_ds()->next() : s.first_ds(); d; d = d->next()) {
        // Counted before the test because ds itself must be redone too.
        ++fwd;
        if (d == ds) {
            s.roll_n_states(-fwd);
            return outcome();
        }
    }
    if (!ds) {  // the state before the first
        // The first loop found no match, so back equals the number of applied states and all are
        // undone.
        s.roll_n_states(back);
        return outcome();
    }
    return outcome(GKR_NO_STATE);
}

logical logging_opt_on() { return g_logging ? 1 : 0; }
void set_logging(logical on) { g_logging = on != 0; }

namespace {
// Undoing raises this as well, so a roll back does not bring back an earlier value.
unsigned long g_model_serial = 0;
}
unsigned long gkr_model_serial() { return g_model_serial; }
void gkr_note_model_change() { ++g_model_serial; }

void gkr_note_created(ENTITY* e) {
    gkr_note_model_change();
    BULLETIN_BOARD* b = recording_board();
    auto* x = new BULLETIN(nullptr, e);
    b->add(x);
    // With this set, later changes on the same board need no backup, as undoing the creation
    // removes the entity whole.
    e->set_rollback_ptr(x);
}
// The entity is only marked, and its memory stays until the bulletin is destroyed, so a roll can
// revive it.
void gkr_note_deleted(ENTITY* e) {
    gkr_note_model_change();
    e->set_deleted(true);
    BULLETIN_BOARD* b = recording_board();
    auto* x = new BULLETIN(e, nullptr);
    b->add(x);
    e->set_rollback_ptr(x);
}
// Must be called before the entity is modified, as the copy taken here is what a roll restores.
void gkr_note_changed(ENTITY* e) {
    BULLETIN_BOARD* b = recording_board();
    // One backup per entity and board is enough: three changes on one board make one bulletin,
    // holding the state before the first.
    if (e->rollback_ptr() && e->rollback_ptr()->bulletin_board() == b) return;
    ENTITY* copy = e->make_copy();
    copy->set_backup(true);
    copy->set_rollback_ptr(nullptr);
    auto* x = new BULLETIN(copy, e);
    b->add(x);
    e->set_rollback_ptr(x);
}
