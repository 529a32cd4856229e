#pragma once
#include <vector>
#pragma GCC visibility push(default)

typedef int err_mess_type;

// Error numbers of the kernel. 0 is success.
enum gkr_error_number : err_mess_type {
    GKR_OK = 0,
    GKR_NULL_ARGUMENT = 1,
    GKR_WRONG_TYPE = 2,
    GKR_CHECK_FAILED = 3,       // run-time check error
    GKR_BAD_ARGUMENT = 4,
    GKR_NOT_IN_BODY = 5,
    GKR_NO_BULLETIN_BOARD = 6,
    GKR_BOARD_MISMATCH = 7,
    GKR_INTERRUPT = 12,         // user break raised through the progress poll
    GKR_BOOLEAN_FAILED = 20,
    GKR_GEOMETRY_FAILED = 21,
    GKR_INVALID_RESULT = 22,
    GKR_SWEEP_FAILED = 23,
    GKR_COVER_FAILED = 24,
    GKR_RESTORE_FAILED = 25,
    GKR_SAVE_FAILED = 26,
    GKR_NOT_SUPPORTED = 27,
    GKR_KERNEL_EXCEPTION = 28,
    GKR_SIGNAL = 29,
    GKR_EMPTY_RESULT = 30,
    GKR_NO_STATE = 31,
};

// Result of a kernel API call.
class outcome {
public:
    outcome(err_mess_type e = 0) : err_(e) {}
    bool ok() const { return err_ == 0; }
    err_mess_type error_number() const { return err_; }
    bool encountered_errors() const { return err_ != 0; }
    void set_error(err_mess_type e) { err_ = e; }

private:
    err_mess_type err_ = 0;
};

// Message text of an error number ("unknown error" for numbers it does not know).
const char* find_err_mess(err_mess_type e);

// Raise an error from inside a kernel callback (for example the progress poll):
// the running kernel operation stops at its next check and fails with it.
void sys_error(err_mess_type e);
void sys_warning(err_mess_type e);
// Warnings raised since the last clear_warnings (the kernel clears them at each outermost board).
const std::vector<err_mess_type>& get_warnings();
void clear_warnings();
// The error raised through sys_error and not yet consumed by an operation (0 for none).
err_mess_type pending_error();
void clear_pending_error();
// The message code of a base error module number (the identity mapping here).
inline err_mess_type message_code(int n) { return n; }
#pragma GCC visibility pop
