#pragma once
// The plate of the extrusion benchmark made by the geometry engine alone, for a
// third column beside the modeller and the kernel: no engine type shows here.
#include <vector>

struct OcctPlateRun {
    double ms = 0;     // sweeps and cuts, one at a time
    double volume = 0; // of the result
    bool ok = false;
};

// A w x h rectangle about the origin at z = 0 swept `depth` up, then each circle of
// `radius` centred at (xs[i], ys[i]) at z = 0 swept `toolLength` up and cut from it.
OcctPlateRun occtPlateCuts(double w, double h, double depth, double radius, const std::vector<double>& xs,
                           const std::vector<double>& ys, double toolLength);
