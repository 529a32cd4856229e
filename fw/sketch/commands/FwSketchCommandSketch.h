#pragma once
// The sketch a constraint display command works on: the active part's only
// sketch of interest, or the one the user picks.
#include <tsdb/TsDbObjectId.h>

enum class FwCommandSketch {
    Found,
    NoSketch, // message 2695 said
    NoInput   // the user entered nothing at the pick
};
// With several sketches the user is asked with `prompt`.
FwCommandSketch findCommandSketch(const char* prompt, TsDbObjectId& sketch);
