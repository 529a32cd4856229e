// Runs scripts that make N parts (a BOX and KVNEW L each) through the host program with
// the modeller and its front end loaded, and prints time and peak memory per part for
// each N against the smallest N: the figures per part stay the same as the drawing
// grows when making a part costs the same at any size. Then the phase after it
// (KVUPDATE, SAVEAS, CLOSE, OPEN, LIST ALL) per part, and the peak memory of N cycles of
// BOX, KVNEW L and KVUPDATE with undo on against undo off ("UNDO Control None").
//
//   bench_fwui_parts [--runs K] [--sizes N,N,...] [--undo N] [--bin DIR]
//
// Defaults: best of 3 runs; sizes 500,4000,16000; 400 undo cycles (one run each: it
// is long and its memory does not vary); DIR is the folder of this program, holding
// tsrn and the modules.
#include "HostRun.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Host {
    std::string program;
    std::vector<std::string> modules;

    // The command line that runs the host with the modules on a script.
    std::vector<std::string> on(const std::string& script) const
    {
        std::vector<std::string> args{program};
        for (const std::string& m : modules) {
            args.push_back("--module");
            args.push_back(m);
        }
        args.push_back("--script");
        args.push_back(script);
        return args;
    }
};

// A box of its own for part i, on a grid in the XY plane.
std::string box(int i)
{
    const int x = (i % 100) * 20, y = (i / 100) * 20;
    std::ostringstream s;
    s << "BOX " << x << ',' << y << ",0 " << x + 10 << ',' << y + 10 << ",10\n";
    return s.str();
}

enum class Kind {
    Make,
    MakeSaveReopen,
    UndoCycles,
    UndoCyclesNoUndo
};

std::string writeScript(const fs::path& folder, Kind kind, int n)
{
    static const char* names[] = {"make", "save", "undo", "noundo"};
    const fs::path path = folder / (std::string(names[int(kind)]) + std::to_string(n) + ".scr");
    std::ofstream out(path);
    if (kind == Kind::UndoCyclesNoUndo)
        out << "UNDO Control None\n";
    for (int i = 0; i < n; ++i) {
        out << box(i) << "KVNEW L\n";
        if (kind == Kind::UndoCycles || kind == Kind::UndoCyclesNoUndo)
            out << "KVUPDATE\n";
    }
    if (kind == Kind::MakeSaveReopen) {
        const fs::path drawing = folder / ("parts" + std::to_string(n) + ".dwg");
        out << "KVUPDATE\nSAVEAS " << drawing.string() << "\nCLOSE\nOPEN " << drawing.string() << "\nLIST ALL \"\"\n";
    }
    out << "QUIT\n";
    return path.string();
}

void row(int n, const char* what, double ours, double reference, const char* format = "%12.3f")
{
    char a[32], b[32] = "", r[16] = "";
    std::snprintf(a, sizeof a, format, ours);
    if (reference > 0) {
        std::snprintf(b, sizeof b, format, reference);
        std::snprintf(r, sizeof r, "%6.2f", ours / reference);
    }
    std::printf("%8d | %-33s | %12s | %12s | %6s\n", n, what, a, b, r);
}

std::vector<int> parseSizes(const char* text)
{
    std::vector<int> out;
    std::stringstream s(text);
    std::string item;
    while (std::getline(s, item, ','))
        if (const int n = std::atoi(item.c_str()); n > 0)
            out.push_back(n);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 3, undoCycles = 400;
    std::vector<int> sizes{500, 4000, 16000};
    fs::path bin = fs::canonical("/proc/self/exe").parent_path();
    for (int i = 1; i < argc; ++i) {
        const bool more = i + 1 < argc;
        if (std::strcmp(argv[i], "--runs") == 0 && more)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--sizes") == 0 && more)
            sizes = parseSizes(argv[++i]);
        else if (std::strcmp(argv[i], "--undo") == 0 && more)
            undoCycles = std::max(0, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--bin") == 0 && more)
            bin = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s [--runs K] [--sizes N,N,...] [--undo N] [--bin DIR]\n", argv[0]);
            return 2;
        }
    }
    const Host host{(bin / "tsrn").string(),
                    {(bin / "libasmservice.so").string(), (bin / "libfw.so").string(), (bin / "libfwui.so").string()}};
    for (const std::string& file : {host.program, host.modules[0], host.modules[1], host.modules[2]})
        if (!fs::is_regular_file(file)) {
            std::fprintf(stderr, "missing %s (build tsrn_host, asm_module, fw and fwui)\n", file.c_str());
            return 1;
        }
    const std::string made = makeBenchFolder("bench_fwui_parts");
    if (made.empty())
        return 1;
    const fs::path folder = made;
    int status = 0;

    // The host's own footprint with the modules loaded, measured on an empty script,
    // is not the parts'.
    const HostRun empty = bestOf(runs, host.on(writeScript(folder, Kind::Make, 0)));
    if (!empty.ok) {
        std::fprintf(stderr, "the host failed on an empty script\n");
        fs::remove_all(folder);
        return 1;
    }
    std::printf("best of %d runs; host with the modules on an empty script: %.3f s, %.0f kB\n\n", runs, empty.seconds,
                empty.peakKb);
    std::printf("%8s | %-33s | %12s | %12s | %6s\n", "N", "case", "ours", "reference", "ratio");

    double refTime = 0, refCpu = 0, refMem = 0, refSave = 0, refSaveCpu = 0;
    double minTime = 0, maxTime = 0;
    for (int n : sizes) {
        const HostRun make = bestOf(runs, host.on(writeScript(folder, Kind::Make, n)));
        const HostRun save = bestOf(runs, host.on(writeScript(folder, Kind::MakeSaveReopen, n)));
        if (!make.ok || !save.ok) {
            std::fprintf(stderr, "the host failed on %d parts\n", n);
            status = 1;
            continue;
        }
        const double msPerPart = (make.seconds - empty.seconds) * 1e3 / n;
        const double cpuPerPart = (make.cpuSeconds - empty.cpuSeconds) * 1e3 / n;
        const double kbPerPart = (make.peakKb - empty.peakKb) / n;
        const double saveMs = (save.seconds - make.seconds) * 1e3 / n;
        const double saveCpu = (save.cpuSeconds - make.cpuSeconds) * 1e3 / n;
        if (refTime == 0) {
            refTime = msPerPart;
            refCpu = cpuPerPart;
            refMem = kbPerPart;
            refSave = saveMs;
            refSaveCpu = saveCpu;
        }
        minTime = minTime == 0 ? msPerPart : std::min(minTime, msPerPart);
        maxTime = std::max(maxTime, msPerPart);
        row(n, "make: time per part (ms)", msPerPart, refTime);
        row(n, "make: cpu per part (ms)", cpuPerPart, refCpu);
        row(n, "make: peak memory per part (kB)", kbPerPart, refMem, "%12.1f");
        row(n, "make: total time (s)", make.seconds, -1);
        row(n, "update+save+reopen+list (ms/part)", saveMs, refSave);
        row(n, "  same, cpu (ms/part)", saveCpu, refSaveCpu);
    }
    if (minTime > 0)
        std::printf("\nlargest / smallest time per part made: %.2f (goal: below 1.5)\n", maxTime / minTime);

    if (undoCycles > 0) {
        // Each cycle's update recomputes every part so far: long, run once.
        const HostRun on = runHost(host.on(writeScript(folder, Kind::UndoCycles, undoCycles)));
        const HostRun off = runHost(host.on(writeScript(folder, Kind::UndoCyclesNoUndo, undoCycles)));
        if (!on.ok || !off.ok) {
            std::fprintf(stderr, "the host failed on %d undo cycles\n", undoCycles);
            status = 1;
        } else {
            std::printf("\n%8s | %-33s | %12s | %12s | %6s\n", "N", "case", "undo on", "undo off", "ratio");
            row(undoCycles, "BOX+KVNEW+KVUPDATE: peak (MB)", on.peakKb / 1024, off.peakKb / 1024, "%12.1f");
            row(undoCycles, "  same, time (s)", on.seconds, off.seconds);
            std::printf("\nundo on / undo off peak memory: %.2f (goal: within 4)\n", on.peakKb / off.peakKb);
        }
    }
    fs::remove_all(folder);
    return status;
}
