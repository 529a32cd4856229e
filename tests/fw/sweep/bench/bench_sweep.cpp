// A circle swept along a 2D path of N line/arc pairs (a staircase of lines of 10 and
// quarter arcs of 5 turning left and right by turns), joined to the 40 x 40 x 10
// plate well away from it. The circle's radius dimension goes from 1 to 1.5 and the
// update is timed, beside the kernel's calls the update makes (the sweep of the same
// wire and circle and the join to a plate), the kernel's sweep alone and the geometry
// engine's own pipe. "ours/k" is the modeller against the same kernel operations,
// "sweep/e" the kernel's sweep against the engine's. The tube's volume (the part less the plate) and the engine's are checked
// against pi 1.5^2 times the path's length before the ratio is printed.
// Not a test: it prints a table.
#include "../SweepFixture.h"

#include "params/TsFwParam.h"

#include <gkr_pipe.h>
#include <occt_pipe.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

constexpr double kLine = 10, kArc = 5, kFrom = 1, kTo = 1.5;
const position kStart(100, 0, 0); // clear of the plate whichever way the staircase goes

double expected(int n) { return M_PI * kTo * kTo * n * (kLine + M_PI * kArc / 2); }
bool sameVolume(double a, double b) { return std::fabs(a - b) <= 1e-6 * std::fabs(b); }

// The staircase's curve nodes on the fixture's sketch plane.
std::vector<TsDbObjectId> staircase(SweepFixture& f, int n)
{
    std::vector<TsDbObjectId> curves;
    position at = kStart;
    vector dir(1, 0, 0);
    auto pt = [](const position& p) { return TsGePoint3d(p.x(), p.y(), p.z()); };
    for (int i = 0; i < n; ++i) {
        const position end = at + dir * kLine;
        curves.push_back(f.lineNode(pt(at), pt(end)));
        at = end;
        const vector left(-dir.y(), dir.x(), 0);
        const double side = i % 2 == 0 ? 1 : -1;
        const position centre = at + left * (side * kArc);
        const position arcEnd = centre + dir * kArc;
        const position mid = centre + normalise((at - centre) + dir * kArc) * kArc;
        curves.push_back(f.arcNode(pt(at), pt(mid), pt(arcEnd)));
        at = arcEnd;
        dir = left * side;
    }
    return curves;
}

// The update after the radius change (ms); the tube's volume in `volume`, -1 on failure.
double modeller(int n, double& volume)
{
    volume = -1;
    SweepFixture f;
    f.path2d(staircase(f, n));
    const TsDbObjectId circle =
        f.add(new TsDbCircle(TsGePoint3d(kStart.x(), kStart.y(), kStart.z()), TsGeVector3d(1, 0, 0), kFrom));
    TsGeMatrix3d m;
    m.setCoordSystem(TsGePoint3d(kStart.x(), kStart.y(), kStart.z()), TsGeVector3d(0, 1, 0), TsGeVector3d(0, 0, 1),
                     TsGeVector3d(1, 0, 0));
    if (makeSketchFromCurves({circle}, f.profile, nullptr, TsDbObjectId(), m) != Fw::eOk)
        return -1;
    // The circle dimensioned as the command does it: picked, placed, its value kept.
    DbRef<TsFwParam> size;
    std::string why;
    if (!dimensionByAnswers(f.db, {circle.handle().toString(), "", "102,3", "", ""}, size, why)) {
        std::printf("%s\n", why.c_str());
        return -1;
    }
    auto t = f.traits(0, TsFwVolumeFeat::kJoin);
    DbRef<TsFwVolFeatWithTrim> made;
    if (f.sweep(*t, made) != Fw::eOk)
        return -1;
    {
        // A radius or a diameter, whichever the command made.
        DbRef<TsFwParam> p(size.id(), TsDb::kForWrite);
        double now = 0;
        if (!p.isOpen() || p->getResult(now) != Fw::eOk ||
            p->setNewValue(TsFwParam::printNumber(now * kTo / kFrom), 1) != Fw::eOk)
            return -1;
    }
    const auto start = Clock::now();
    const Fw::Status st = f.update();
    const double ms = msSince(start);
    if (st == Fw::eOk)
        volume = f.volume() - kPlate;
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    // One N alone when given (for a profiler), else the table.
    std::vector<int> sizes = {10, 100, 1000};
    if (argc > 1 && std::atoi(argv[1]) > 0)
        sizes = {std::atoi(argv[1])};
    loadModuleOnce();
    std::printf("%5s | %10s | %12s | %10s | %10s | %8s | %8s\n", "N", "ours ms", "kernel ms", "sweep ms", "engine ms",
                "ours/k", "sweep/e");
    for (int n : sizes) {
        double v = 0;
        const int runs = n < 1000 ? 3 : 1;
        double best = 1e300;
        bool ok = true;
        for (int run = 0; run < runs; ++run) {
            best = std::min(best, modeller(n, v));
            ok = ok && sameVolume(v, expected(n));
        }
        // The kernel's calls of the update (the sweep and the join to the plate), the
        // kernel's sweep alone, and the engine's pipe alone.
        const OcctPipeRun joined = kernelPipeSweeps(n, kLine, kArc, kTo, runs, true);
        const OcctPipeRun swept = kernelPipeSweeps(n, kLine, kArc, kTo, runs, false);
        const OcctPipeRun engine = occtPipeSweeps(n, kLine, kArc, kTo, runs);
        for (const OcctPipeRun* r : {&joined, &swept, &engine})
            ok = ok && r->ok && sameVolume(r->volume, expected(n));
        if (!ok) {
            std::printf("%5d | volume %.4f / %.4f / %.4f / %.4f, expected %.4f\n", n, v, joined.volume, swept.volume,
                        engine.volume, expected(n));
            continue;
        }
        std::printf("%5d | %10.1f | %12.1f | %10.1f | %10.1f | %8.2f | %8.2f\n", n, best, joined.ms, swept.ms,
                    engine.ms, best / joined.ms, swept.ms / engine.ms);
    }
    return 0;
}
