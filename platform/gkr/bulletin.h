#pragma once
#include <vector>

#include <gkr/entity.h>
#pragma GCC visibility push(default)

class BULLETIN_BOARD;
class DELTA_STATE;
class HISTORY_STREAM;

// One recorded change: creation (new only), deletion (old only) or change
// (new = the live entity, old = its backup). Rolling a bulletin undoes it and
// turns it into its own inverse, so rolling twice re-applies it.
class BULLETIN {
public:
    BULLETIN(ENTITY* old_e, ENTITY* new_e);
    ~BULLETIN();  // frees the entity the bulletin alone keeps (a backup or a deleted entity)
    BULLETIN_TYPE type() const;
    ENTITY* old_entity_ptr() const { return old_; }
    ENTITY* new_entity_ptr() const { return new_; }
    void set_old_entity_ptr(ENTITY* e) { old_ = e; }
    void set_new_entity_ptr(ENTITY* e) { new_ = e; }
    BULLETIN* next() const { return next_; }
    BULLETIN* previous() const { return previous_; }
    BULLETIN_BOARD* bulletin_board() const { return bb_; }
    void roll();
    // Save of a bulletin inside a history stream: type and entity references.
    void save(ENTITY_LIST& list) const;
    static BULLETIN* restore(BULLETIN* previous);
    void fix_pointers(ENTITY* array[]);

private:
    friend class BULLETIN_BOARD;
    ENTITY* old_ = nullptr;
    ENTITY* new_ = nullptr;
    BULLETIN* next_ = nullptr;
    BULLETIN* previous_ = nullptr;
    BULLETIN_BOARD* bb_ = nullptr;
};

enum BB_STATUS { bb_mainline = 0, bb_stacked = 1, bb_succeeded = 2, bb_failed = 3 };

// The bulletins of one operation. Boards of the current delta state are chained
// from the newest to the oldest through next().
class BULLETIN_BOARD {
public:
    BULLETIN_BOARD();
    ~BULLETIN_BOARD();  // deletes its bulletins
    BULLETIN* start_b() const { return start_; }
    BULLETIN* end_b() const { return end_; }
    BULLETIN_BOARD* next() const { return next_; }
    void set_next(BULLETIN_BOARD* b) { next_ = b; }
    BB_STATUS status() const { return status_; }
    void set_status(BB_STATUS s) { status_ = s; }
    bool is_open() const { return status_ == bb_mainline || status_ == bb_stacked; }
    const char* status_name() const;
    void add(BULLETIN* b);     // appended at the end (its links cleared first)
    void detach(BULLETIN* b);  // removed, not deleted
    int count() const;
    bool empty() const { return start_ == nullptr; }
    // Undo (or, after a roll, redo) every bulletin, newest first.
    void roll();
    // Drop the entities' roll-back pointers into this board.
    void clear_bb_rollback_ptrs();
    DELTA_STATE* delta_state() const { return ds_; }

private:
    friend class DELTA_STATE;
    BULLETIN* start_ = nullptr;
    BULLETIN* end_ = nullptr;
    BULLETIN_BOARD* next_ = nullptr;
    BB_STATUS status_ = bb_mainline;
    DELTA_STATE* ds_ = nullptr;
};

// The boards between two noted states of the model.
class DELTA_STATE {
public:
    DELTA_STATE();
    ~DELTA_STATE();
    BULLETIN_BOARD* bb() const { return newest_; }  // newest board (chain by next())
    void add(BULLETIN_BOARD* b);  // becomes the newest
    void remove(BULLETIN_BOARD* b);
    bool empty() const;
    // Rolls every board (newest first); rolling again re-applies them.
    void roll();
    bool rolled_back() const { return rolled_; }
    DELTA_STATE* next() const { return next_; }
    DELTA_STATE* prev() const { return prev_; }

private:
    friend class HISTORY_STREAM;
    BULLETIN_BOARD* newest_ = nullptr;
    bool rolled_ = false;
    DELTA_STATE* next_ = nullptr;
    DELTA_STATE* prev_ = nullptr;
    HISTORY_STREAM* stream_ = nullptr;
};

// A linear sequence of delta states; the model can be rolled along it.
class HISTORY_STREAM {
public:
    HISTORY_STREAM() = default;
    ~HISTORY_STREAM();
    DELTA_STATE* current_delta_state() { return &current_; }
    DELTA_STATE* active_ds() const { return active_; }  // last noted state the model is at
    DELTA_STATE* first_ds() const { return first_; }
    // Closes the current delta state into a noted state (null when it was empty).
    DELTA_STATE* note_state();
    // Rolls n noted states back (n > 0) or forward (n < 0); returns how many were rolled.
    int roll_n_states(int n);
    // Deletes every noted state after the active one (redo states).
    void prune_forward();
    void clear();

private:
    DELTA_STATE current_;
    DELTA_STATE* first_ = nullptr;
    DELTA_STATE* last_ = nullptr;
    DELTA_STATE* active_ = nullptr;
};

// Bracketing of kernel work. api_bb_end with a failed outcome rolls back and deletes
// the board; a success keeps it (nested boards merge into their parent).
void api_bb_begin(logical linear = 0);
void api_bb_end(outcome& result, logical linear = 0, logical delete_stacked_bb = 1);
BULLETIN_BOARD* current_bb();   // the newest board of the current delta state
BULLETIN_BOARD* open_bb();      // the innermost open board, or null
HISTORY_STREAM* get_default_stream();
// Deletes every board of the current delta state (their changes stay; deleted entities are freed).
void clear_current_delta_state();
outcome api_note_state(DELTA_STATE*& ds);
outcome api_change_state(DELTA_STATE* ds);
outcome api_roll_n_states(HISTORY_STREAM* hs, int n, int& rolled);

// Logging: with logging off, a successful outermost board is discarded at once.
logical logging_opt_on();
void set_logging(logical on);

// Internal recording (used by entity code): creation and deletion of an entity.
void gkr_note_created(ENTITY* e);
void gkr_note_deleted(ENTITY* e);
void gkr_note_changed(ENTITY* e);  // backup copy (ENTITY::backup checks for one in the board)
// A number that moves on whenever any entity is made, changed (every backup call, not
// only the first of a board), deleted or rolled, or a body takes new shapes: a lookup
// built over a body stays true while the number stands.
unsigned long gkr_model_serial();
void gkr_note_model_change();
// Runs f inside its own board; a kernel error (status or pending sys_error) rolls it back.
template <class F>
outcome gkr_api_block(F&& f) {
    api_bb_begin();
    outcome r = f();
    if (r.ok() && pending_error()) r = outcome(pending_error());
    api_bb_end(r);
    return r;
}
#pragma GCC visibility pop
