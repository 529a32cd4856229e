/*
 * Keeps a list of the registered save callbacks and one of the restore callbacks, so that a
 * removal can be checked before it reaches the kernel's hook; the single progress poll has no list
 * and is compared with the one the kernel holds.
 */
#include <gkrbridge/gkrbridge.h>

#include <gkr/bulletin.h>
#include <gkr/hooks.h>

#include <algorithm>
#include <vector>

namespace {
std::vector<save_restore_callback> g_save, g_restore;

outcome add(std::vector<save_restore_callback>& v, save_restore_callback f, void (*hook)(gkr_entity_callback)) {
    if (!f) return outcome(GKR_NULL_ARGUMENT);
    if (std::find(v.begin(), v.end(), f) == v.end()) v.push_back(f);
    hook(f);
    return outcome();
}
outcome remove(std::vector<save_restore_callback>& v, save_restore_callback f, void (*hook)(gkr_entity_callback)) {
    auto it = std::find(v.begin(), v.end(), f);
    // Null or a callback not in the list is refused before the kernel is called.
    if (!f || it == v.end()) return outcome(GKR_BAD_ARGUMENT);
    v.erase(it);
    hook(f);
    return outcome();
}
}  // namespace

outcome api_register_save_callback(save_restore_callback f) { return add(g_save, f, gkr_add_save_hook); }
outcome api_remove_save_callback(save_restore_callback f) { return remove(g_save, f, gkr_remove_save_hook); }
outcome api_register_restore_callback(save_restore_callback f) { return add(g_restore, f, gkr_add_restore_hook); }
outcome api_remove_restore_callback(save_restore_callback f) { return remove(g_restore, f, gkr_remove_restore_hook); }

outcome api_register_progress_polling_callback(progress_polling_callback f) {
    if (!f) return outcome(GKR_NULL_ARGUMENT);
    gkr_set_progress_poll(f);
    return outcome();
}
outcome api_remove_progress_polling_callback(progress_polling_callback f) {
    // Only the poll now in force can be removed, so a caller whose poll was replaced cannot clear
    // its successor.
    if (!f || gkr_progress_poll() != f) return outcome(GKR_BAD_ARGUMENT);
    gkr_set_progress_poll(nullptr);
    return outcome();
}

void TsFw_clear_current_ds() { clear_current_delta_state(); }
