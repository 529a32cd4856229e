#pragma once
// Running the host program on a script for the benchmarks: wall time, processor
// time and peak resident size of one run, or the best of several.
#include <string>
#include <vector>

struct HostRun {
    double seconds = 0;
    double cpuSeconds = 0; // user and system: what a loaded machine does not blur
    double peakKb = 0;
    bool ok = false; // the host ran and exited with 0
};

// Runs args[0] with the other arguments, its output thrown away.
HostRun runHost(const std::vector<std::string>& args);
// The best of k runs, each figure on its own; stops at the first failed run.
HostRun bestOf(int k, const std::vector<std::string>& args);
// A new folder of our own in the temporary folder, named after prefix; empty
// when none can be made.
std::string makeBenchFolder(const char* prefix);
