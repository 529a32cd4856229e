#pragma once
// The staged boolean: what a boolean finds before it changes anything.
#include <gkr/api.h>

#pragma GCC visibility push(default)

// The first stage of a boolean: the curves where the two bodies' boundaries meet, found
// without changing either body, as a new wire body in model space (`graph`, the caller's to
// delete; `graph->wire()` is null when the bodies do not meet).
outcome bool_stage_one(BODY* tool, BODY* blank, BODY*& graph);

#pragma GCC visibility pop
