// Runs scripts of N LINE commands through the host program and prints the time and the
// peak memory per entity for each N, against the smallest N: the figures per entity
// stay the same as the drawing grows when a command costs the same at any size.
// Wall time is also given as processor time, which a busy machine does not blur.
//
//   bench_tsrn_lines [N...]        (default 10000 100000; best of 3 runs each)
#include "HostRun.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string writeScript(const fs::path& folder, int lines)
{
    const fs::path path = folder / ("lines" + std::to_string(lines) + ".scr");
    std::ofstream out(path);
    for (int i = 0; i < lines; ++i)
        out << "LINE " << i << ",0 " << i << ",1 \n\n";
    return path.string();
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {10000, 100000};
    const std::string host = (fs::canonical("/proc/self/exe").parent_path() / "tsrn").string();
    const std::string made = makeBenchFolder("bench_tsrn_lines");
    if (made.empty())
        return 1;
    const fs::path folder = made;
    auto script = [&](int lines) { return std::vector<std::string>{host, "--script", writeScript(folder, lines)}; };
    constexpr int kRuns = 3;

    // The host's own footprint, measured on an empty script, is not the drawing's.
    const HostRun empty = bestOf(kRuns, script(0));
    if (!empty.ok) {
        std::fprintf(stderr, "the host failed on an empty script\n");
        return 1;
    }
    std::printf("%8s | %-22s | %12s | %12s | %6s\n", "N", "case", "ours", "reference", "ratio");
    double refTime = 0, refCpu = 0, refMem = 0;
    int status = 0;
    for (int n : sizes) {
        const HostRun r = bestOf(kRuns, script(n));
        if (!r.ok || n <= 0) {
            std::fprintf(stderr, "the host failed on %d lines\n", n);
            status = 1;
            continue;
        }
        const double usPerEntity = (r.seconds - empty.seconds) * 1e6 / n;
        const double cpuPerEntity = (r.cpuSeconds - empty.cpuSeconds) * 1e6 / n;
        const double bytesPerEntity = (r.peakKb - empty.peakKb) * 1024.0 / n;
        if (refTime == 0) {
            refTime = usPerEntity;
            refCpu = cpuPerEntity;
            refMem = bytesPerEntity;
        }
        std::printf("%8d | %-22s | %12.3f | %12.3f | %6.2f\n", n, "time per entity (us)", usPerEntity, refTime,
                    usPerEntity / refTime);
        std::printf("%8d | %-22s | %12.3f | %12.3f | %6.2f\n", n, "cpu per entity (us)", cpuPerEntity, refCpu,
                    cpuPerEntity / refCpu);
        std::printf("%8d | %-22s | %12.0f | %12.0f | %6.2f\n", n, "peak memory per entity", bytesPerEntity,
                    refMem, bytesPerEntity / refMem);
        std::printf("%8d | %-22s | %12.3f | %12s | %6s\n", n, "total time (s)", r.seconds, "", "");
    }
    fs::remove_all(folder);
    return status;
}
