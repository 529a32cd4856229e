/*
 * Turns error codes into text and keeps a shared record of warnings and of the first pending
 * error. Text comes from the built-in switch first and then from registered ranges, so a
 * registered range cannot reword a built-in code. sys_error writes to both records and sys_warning
 * to the list alone; each record lasts until its own clear call.
 */
#include <gkr/message_module.h>
#include <gkr/outcome.h>

namespace {
std::vector<err_mess_type> g_warnings;
err_mess_type g_pending = 0;
struct message_module_entry {
    err_mess_type first, last;
    const char* (*text)(err_mess_type);
};
// The list is built on first use, so a registration made while static objects are being
// initialised finds it ready.
std::vector<message_module_entry>& message_modules() {
    static std::vector<message_module_entry> modules;
    return modules;
}
}

void register_message_module(err_mess_type first, err_mess_type last, const char* (*text)(err_mess_type)) {
    for (message_module_entry& m : message_modules())
        if (m.first == first) {
            // The first code of a range is its key. Registering it again replaces the entry, and a
            // null text silences it, since find_err_mess skips such entries.
            m = {first, last, text};
            return;
        }
    if (text != nullptr && first <= last) message_modules().push_back({first, last, text});
}

const char* find_err_mess(err_mess_type e) {
    switch (e) {
    case GKR_OK: return "no error";
    case GKR_NULL_ARGUMENT: return "null argument";
    case GKR_WRONG_TYPE: return "wrong type of entity";
    case GKR_CHECK_FAILED: return "run-time check failed";
    case GKR_BAD_ARGUMENT: return "invalid argument";
    case GKR_NOT_IN_BODY: return "entity does not belong to a body";
    case GKR_NO_BULLETIN_BOARD: return "no open bulletin board";
    case GKR_BOARD_MISMATCH: return "bulletin board mismatch";
    case GKR_INTERRUPT: return "operation interrupted by the user";
    case GKR_BOOLEAN_FAILED: return "boolean operation failed";
    case GKR_GEOMETRY_FAILED: return "geometry computation failed";
    case GKR_INVALID_RESULT: return "operation produced an invalid body";
    case GKR_SWEEP_FAILED: return "sweep failed";
    case GKR_COVER_FAILED: return "covering of wires failed";
    case GKR_RESTORE_FAILED: return "restore failed: damaged or unknown data";
    case GKR_SAVE_FAILED: return "save failed";
    case GKR_NOT_SUPPORTED: return "operation not supported by this kernel";
    case GKR_KERNEL_EXCEPTION: return "geometry engine exception";
    case GKR_SIGNAL: return "geometry engine fault (signal)";
    case GKR_EMPTY_RESULT: return "operation produced an empty result";
    case GKR_NO_STATE: return "no such delta state";
    default: break;
    }
    // Ranges may overlap: a module that answers null passes the code on to the next match.
    for (const message_module_entry& m : message_modules())
        if (e >= m.first && e <= m.last && m.text != nullptr)
            if (const char* t = m.text(e)) return t;
    return "unknown error";
}
void sys_error(err_mess_type e) {
    // The earliest error wins: after codes 5 and 7, 5 is pending and both are in the warnings.
    if (!g_pending) g_pending = e;
    sys_warning(e);
}
void sys_warning(err_mess_type e) { g_warnings.push_back(e); }
const std::vector<err_mess_type>& get_warnings() { return g_warnings; }
void clear_warnings() { g_warnings.clear(); }
err_mess_type pending_error() { return g_pending; }
void clear_pending_error() { g_pending = 0; }
