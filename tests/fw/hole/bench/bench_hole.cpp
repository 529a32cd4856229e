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
    printWidthTable(modeller, kernelOnly, expectedWithHoles);
    return 0;
}
