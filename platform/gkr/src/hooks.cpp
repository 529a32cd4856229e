/*
 * Keeps two lists of callbacks, one run on save and one on restore, each called in the order of
 * registration. Null and already registered callbacks are ignored.
 */
#include <gkr/hooks.h>

#include <algorithm>
#include <vector>

namespace {
std::vector<gkr_entity_callback>& save_hooks() {
    static std::vector<gkr_entity_callback> v;
    return v;
}
std::vector<gkr_entity_callback>& restore_hooks() {
    static std::vector<gkr_entity_callback> v;
    return v;
}
void add(std::vector<gkr_entity_callback>& v, gkr_entity_callback f) {
    if (f && std::find(v.begin(), v.end(), f) == v.end()) v.push_back(f);
}
void remove(std::vector<gkr_entity_callback>& v, gkr_entity_callback f) { v.erase(std::remove(v.begin(), v.end(), f), v.end()); }
}  // namespace

void gkr_add_save_hook(gkr_entity_callback f) { add(save_hooks(), f); }
void gkr_remove_save_hook(gkr_entity_callback f) { remove(save_hooks(), f); }
void gkr_add_restore_hook(gkr_entity_callback f) { add(restore_hooks(), f); }
void gkr_remove_restore_hook(gkr_entity_callback f) { remove(restore_hooks(), f); }
void gkr_run_save_hooks(ENTITY* e) {
    // The loop runs over a copy, so a hook may add or remove hooks while it runs; such changes
    // take effect from the next run.
    for (gkr_entity_callback f : std::vector<gkr_entity_callback>(save_hooks())) f(e);
}
void gkr_run_restore_hooks(ENTITY* e) {
    for (gkr_entity_callback f : std::vector<gkr_entity_callback>(restore_hooks())) f(e);
}
