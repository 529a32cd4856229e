/*
 * Runs a program in a child process, waits for it and fills a HostRun from the clock and the
 * kernel's usage figures. bestOf repeats this and keeps the smallest figures, so ok must be
 * checked before any figure is used.
 */
#include "HostRun.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

HostRun runHost(const std::vector<std::string>& args)
{
    HostRun r;
    if (args.empty())
        return r;
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (std::string& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    // Text still buffered here would be copied into the child and written a second time when
    // freopen flushes its stdout.
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        ::execv(argv[0], argv.data());
        // Reached only when execv fails; the status 127 leaves ok false.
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

HostRun bestOf(int k, const std::vector<std::string>& args)
{
    HostRun best;
    for (int i = 0; i < k; ++i) {
        const HostRun r = runHost(args);
        if (!r.ok)
            return r;
        // Until the first run is stored, best holds zeros that would beat any real figure, hence
        // the test of ok. Runs of 2.0 s with 1.5 s cpu and 1.8 s with 1.6 s cpu give 1.8 and 1.5.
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

std::string makeBenchFolder(const char* prefix)
{
    // mkdtemp replaces the six X in place, so pattern then holds the folder's real name.
    std::string pattern = std::string("/tmp/") + prefix + ".XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return {};
    }
    return pattern;
}
