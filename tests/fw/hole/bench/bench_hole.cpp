// A 200 x 100 x 20 plate, its width dimensioned in the sketch, with N drilled
// through holes of diameter 6 on a grid, each on its own sketched work point. The
// plate's width is changed to 220 through its dimension's parameter and the update
// timed, beside the bare kernel calls for the same geometry: the 220 wide plate
// made and N cylinders made, placed and subtracted from it one by one. Both volumes
// are checked against the plate minus N x 20 x 9 pi before the ratio is printed.
// Not a test: it prints a table.
#include "HolePlateBench.h"

#include <algorithm>
#include <cstdio>

namespace {
using namespace HoleBench;

double modeller(int n, double& volume)
{
    HolePlate g(kWidth, kLength, true);
    if (!drillHoles(g, n) || g.update() != Fw::eOk || !widen(g))
        return -1;
    const auto t = Clock::now();
    const Fw::Status st = g.update();
    const double ms = msSince(t);
    volume = st == Fw::eOk ? g.volume() : -1;
    return ms;
}

double kernelOnly(int n, double& volume)
{
    const auto t = Clock::now();
    BODY* plate = kernelPlateWithHoles(n);
    const double ms = msSince(t);
    volume = bodyVolume(plate);
    api_del_entity(plate);
    return ms;
}
} // namespace

int main()
{
    loadModuleOnce();
    std::printf("%5s | %-28s | %10s | %10s | %6s\n", "N", "case", "ours ms", "kernel ms", "ratio");
    for (int n : {10, 50, 100}) {
        double best = 1e300, bestKernel = 1e300, v = 0, vk = 0;
        bool ok = true;
        for (int run = 0; run < 3; ++run) {
            best = std::min(best, modeller(n, v));
            bestKernel = std::min(bestKernel, kernelOnly(n, vk));
            ok = ok && sameVolume(v, expectedWithHoles(n)) && sameVolume(vk, expectedWithHoles(n));
        }
        if (!ok) {
            std::printf("%5d | %-28s | volume %.4f / %.4f, expected %.4f\n", n, "width 200 -> 220", v, vk,
                        expectedWithHoles(n));
            continue;
        }
        std::printf("%5d | %-28s | %10.1f | %10.1f | %6.2f\n", n, "width 200 -> 220", best, bestKernel,
                    best / bestKernel);
    }
    return 0;
}
