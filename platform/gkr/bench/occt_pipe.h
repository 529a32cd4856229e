#pragma once
// The path sweep of the sweep benchmark made by the geometry engine alone, for the
// kernel-only column beside the modeller's update: no engine type shows here.

struct OcctPipeRun {
    double ms = 0;     // one sweep, the mean over the repeats
    double volume = 0; // of the last sweep
    bool ok = false;
};

// A path in the xy plane from the origin along +x of `pairs` line/arc pairs: a line of
// `line` along the present direction, then a quarter arc of `radius` turning left for
// even pairs and right for odd ones (a staircase that never meets itself; length
// pairs * (line + pi radius / 2)). A circle of `circle` about the origin across +x is
// swept along it `repeats` times, square to the path, the solid closed each time.
OcctPipeRun occtPipeSweeps(int pairs, double line, double radius, double circle, int repeats);
