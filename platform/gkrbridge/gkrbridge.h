#pragma once
// Kernel bridge: registration of save, restore and progress-polling callbacks with the
// kernel, and clearing of the kernel's current delta state.
#include <gkr/outcome.h>
#pragma GCC visibility push(default)

class ENTITY;

typedef int (*save_restore_callback)(ENTITY*);
typedef int (*progress_polling_callback)();

// A callback runs on each top-level entity before it is saved (after it is restored).
// Registering one twice keeps one entry; removing an unknown one is an error.
outcome api_register_save_callback(save_restore_callback f);
outcome api_remove_save_callback(save_restore_callback f);
outcome api_register_restore_callback(save_restore_callback f);
outcome api_remove_restore_callback(save_restore_callback f);
// One poll at a time; it returns non-zero (or raises the interrupt error) to break off.
outcome api_register_progress_polling_callback(progress_polling_callback f);
outcome api_remove_progress_polling_callback(progress_polling_callback f);

// Drops every bulletin board of the kernel's current delta state (their changes stay).
void TsFw_clear_current_ds();

// Installs the host database's kernel hooks (done at load; callable again after a reset).
void gkrbridge_install_host_hooks();
#pragma GCC visibility pop
