#pragma once
// A body with nothing in it, for callers that park contents or attributes on
// it. Its making is recorded in the open board like any other kernel
// creation, so a board that fails frees it even after it was lost inside the
// board; a body made with a bare `new` is known to no board, and a failed
// board that rolls back its loss leaves it allocated with nobody holding it.
class BODY;

#pragma GCC visibility push(default)

BODY* gkr_make_empty_body();

#pragma GCC visibility pop
