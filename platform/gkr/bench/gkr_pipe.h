#pragma once
// The path sweep of the sweep benchmark made through the kernel's calls alone (the
// same staircase and circle as occt_pipe.h): the column between the modeller's update
// and the raw engine.
#include "occt_pipe.h"

// The staircase of occtPipeSweeps as a wire body of kernel edges and the circle as a
// sheet; api_sweep_with_options (annotations on, as the modeller sweeps) `repeats`
// times, each result deleted but the last, whose volume is reported.
OcctPipeRun kernelPipeSweeps(int pairs, double line, double radius, double circle, int repeats);
