#pragma once
// The solver's callbacks over the sketch nodes: a geometry node or a
// constraint node is the solver's object for its counterpart.
namespace sketchDcm {
// Registers the callbacks with the solver (once per load).
void ensureCallbacks();
// While updates are suspended (trial solves) the solver's moves change nothing.
void setUpdatesSuspended(bool suspended);
bool updatesSuspended();
} // namespace sketchDcm
