// Runs scripts of N LINE commands through the host program and prints the time and the
// peak memory per entity for each N, against the smallest N: the figures per entity
// stay the same as the drawing grows when a command costs the same at any size.
// Wall time is also given as processor time, which a busy machine does not blur.
//
//   bench_tsrn_lines [N...]        (default 10000 100000; best of 3 runs each)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Run {
    double seconds = 0;
    double cpuSeconds = 0; // user and system: what a loaded machine does not blur
    double peakKb = 0;
    bool ok = false;
};

// Runs the host on a script, its output thrown away; answers wall time and peak resident size.
Run runHost(const std::string& host, const std::string& script)
{
    Run r;
    const auto start = std::chrono::steady_clock::now();
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        ::execl(host.c_str(), host.c_str(), "--script", script.c_str(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    int status = 0;
    struct rusage use {};
    if (pid < 0 || ::wait4(pid, &status, 0, &use) != pid)
        return r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.peakKb = double(use.ru_maxrss);
    auto secs = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    r.cpuSeconds = secs(use.ru_utime) + secs(use.ru_stime);
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

Run bestOf(int k, const std::string& host, const std::string& script)
{
    Run best;
    for (int i = 0; i < k; ++i) {
        Run r = runHost(host, script);
        if (!r.ok)
            return r;
        if (!best.ok || r.seconds < best.seconds)
            best.seconds = r.seconds;
        if (!best.ok || r.cpuSeconds < best.cpuSeconds)
            best.cpuSeconds = r.cpuSeconds;
        if (!best.ok || r.peakKb < best.peakKb)
            best.peakKb = r.peakKb;
        best.ok = true;
    }
    return best;
}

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
    const fs::path host = fs::canonical("/proc/self/exe").parent_path() / "tsrn";
    char pattern[] = "/tmp/bench_tsrn_lines.XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path folder = pattern;
    constexpr int kRuns = 3;

    // The host's own footprint, measured on an empty script, is not the drawing's.
    const Run empty = bestOf(kRuns, host.string(), writeScript(folder, 0));
    if (!empty.ok) {
        std::fprintf(stderr, "the host failed on an empty script\n");
        return 1;
    }
    std::printf("%8s | %-22s | %12s | %12s | %6s\n", "N", "case", "ours", "reference", "ratio");
    double refTime = 0, refCpu = 0, refMem = 0;
    int status = 0;
    for (int n : sizes) {
        const Run r = bestOf(kRuns, host.string(), writeScript(folder, n));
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
