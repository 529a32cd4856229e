// A 200 x 100 x 20 plate, its width dimensioned in the sketch, with N drilled
// through holes of diameter 6 on a grid, each on its own sketched work point. The
// plate's width is changed to 220 through its dimension's parameter and the update
// timed, beside the bare kernel calls for the same geometry: the 220 wide plate
// made and N cylinders made, placed and subtracted from it one by one. Both volumes
// are checked against the plate minus N x 20 x 9 pi before the ratio is printed.
// Not a test: it prints a table.
#include "../HoleTestSupport.h"

#include <gkr/primitives.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace {
using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

constexpr double kWidth = 200, kNewWidth = 220, kLength = 100, kThickness = 20;
// Every hole lies inside the plate whichever side of it moves.
double expected(int n) { return kNewWidth * kLength * kThickness - n * M_PI * 9 * kThickness; }
bool sameVolume(double a, double b) { return std::fabs(a - b) <= 1e-6 * std::fabs(b); }

// Grid position k of n: columns 10 apart along x, rows 10 apart along y.
position at(int k) { return position(10 + 10 * (k % 19), 10 + 10 * (k / 19), kThickness); }

double modeller(int n, double& volume)
{
    HolePlate g(kWidth, kLength, true);
    if (g.width.isNull())
        return -1;
    HoleSizes s;
    s.dia = "6";
    s.pointAngle = "180";
    TsFwHoleFeat::Sizes sizes = g.sizes(s);
    for (int k = 0; k < n; ++k) {
        const position p = at(k);
        g.install(new TsFwHoleFeat(DbRef__TsFwPart(g.part), TsFwHoleFeat::kDrilled, TsFwHoleFeat::kThrough,
                                   DbRef<TsFwWorkPointSketch>(g.workPoint(p.x(), p.y())), 1, sizes, 0, 0));
    }
    // The holes join the part's compute order as a command's update leaves it: after
    // the plate, so that a change of the plate computes them again.
    {
        DbRef<TsFwPart> p(g.part, TsDb::kForWrite);
        p->fixupOrderingEdges(nullptr);
    }
    if (g.update() != Fw::eOk)
        return -1;
    {
        DbRef<TsFwParam> width(g.width.id(), TsDb::kForWrite);
        if (!width.isOpen() || width->setNewValue(TsFwParam::printNumber(kNewWidth), 1) != Fw::eOk)
            return -1;
    }
    const auto t = Clock::now();
    const Fw::Status st = g.update();
    const double ms = msSince(t);
    volume = st == Fw::eOk ? g.volume() : -1;
    return ms;
}

double kernelOnly(int n, double& volume)
{
    const auto t = Clock::now();
    BODY* plate = nullptr;
    api_make_cuboid(kNewWidth, kLength, kThickness, plate);
    api_apply_transf(plate, translate_transf(vector(kWidth / 2, kLength / 2, kThickness / 2)));
    for (int k = 0; k < n; ++k) {
        BODY* cyl = nullptr;
        const double length = 2 * std::sqrt(kNewWidth * kNewWidth + kLength * kLength + kThickness * kThickness);
        make_cylinder(length, 3, 3, cyl);
        api_apply_transf(cyl, translate_transf(vector(0, 0, -length / 2)) * translate_transf(at(k) - position()));
        api_subtract(cyl, plate);
    }
    const double ms = msSince(t);
    mass_props m;
    volume = api_body_mass_pr(plate, m).ok() ? m.volume : -1;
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
            ok = ok && sameVolume(v, expected(n)) && sameVolume(vk, expected(n));
        }
        if (!ok) {
            std::printf("%5d | %-28s | volume %.4f / %.4f, expected %.4f\n", n, "width 200 -> 220", v, vk, expected(n));
            continue;
        }
        std::printf("%5d | %-28s | %10.1f | %10.1f | %6.2f\n", n, "width 200 -> 220", best, bestKernel,
                    best / bestKernel);
    }
    return 0;
}
