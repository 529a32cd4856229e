#pragma once
// The plate of the fillet benchmark made through the kernel's calls alone: a
// 200 x 100 x 20 plate with n drilled through holes, its four vertical outer edges
// rounded and its top outer edges chamfered, each step timed. The modeller's benchmark
// links it for its kernel-only column.

struct BlendPlateRun {
    double subtractMs = 0; // the holes, in one subtraction
    double roundMs = 0;    // the four vertical edges, graph by graph
    double chamferMs = 0;  // the top outer chain
    double volume = 0;     // of the result
    bool ok = false;
};

// Hole centres of the plate: a grid well inside the outer edges.
void blendPlateHoleCentre(int n, int i, double& x, double& y);
BlendPlateRun kernelBlendPlate(int holes, double holeRadius, double roundRadius, double chamferDistance);
// The volume worked out by hand.
double blendPlateExpectedVolume(int holes, double holeRadius, double roundRadius, double chamferDistance);
