#pragma once
// Message modules of clients: error numbers of their own whose texts the kernel's
// find_err_mess gives.
#include <gkr/outcome.h>
#pragma GCC visibility push(default)

// The module's error numbers first..last get their texts from the function (a
// text that lasts). Registering the same first number again replaces that entry.
void register_message_module(err_mess_type first, err_mess_type last, const char* (*text)(err_mess_type));

#pragma GCC visibility pop
