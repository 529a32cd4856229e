#pragma once
// The path sweep of the sweep benchmark made through the kernel's calls alone (the
// same staircase and circle as occt_pipe.h): the column between the modeller's update
// and the raw engine.
#include "occt_pipe.h"

// The staircase of occtPipeSweeps as a wire body of kernel edges and the circle as a
// sheet; api_sweep_with_options (annotations on, as the modeller sweeps) `repeats`
// times, each result deleted but the last, whose volume is reported. With `unite` each
// tube is also joined to a copy of a 40 x 40 x 10 plate well away from it, as the
// modeller's update does (the volume reported is the tube's).
OcctPipeRun kernelPipeSweeps(int pairs, double line, double radius, double circle, int repeats, bool unite);
