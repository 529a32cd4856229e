#pragma once
#pragma GCC visibility push(default)
// Hooks that the kernel bridge installs: entity callbacks run on each top-level entity
// before it is saved and after it is restored, and the progress poll that long
// operations call (a non-zero answer, or sys_error(GKR_INTERRUPT), breaks them off).
class ENTITY;

typedef int (*gkr_entity_callback)(ENTITY*);
typedef int (*gkr_poll_fn)();

void gkr_add_save_hook(gkr_entity_callback f);
void gkr_remove_save_hook(gkr_entity_callback f);
void gkr_add_restore_hook(gkr_entity_callback f);
void gkr_remove_restore_hook(gkr_entity_callback f);
void gkr_run_save_hooks(ENTITY* e);
void gkr_run_restore_hooks(ENTITY* e);

void gkr_set_progress_poll(gkr_poll_fn f);
gkr_poll_fn gkr_progress_poll();
#pragma GCC visibility pop
