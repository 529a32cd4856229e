#pragma once
// The dimension display command: how sketch dimensions show their value (the
// drawing's KVDIMDISPMODE: 0 the number, 1 the parameter, 2 the equation).
// After a change every sketch still on screen rewrites its dimension texts.
void onKVDIMDSP();
