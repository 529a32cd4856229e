#pragma once
// The plate the hole and local-modification benchmarks time: 200 x 100 x 20, its
// width dimensioned in the sketch, with N drilled through holes of diameter 6 on a
// grid, each on its own sketched work point; and the same plate at its new width
// with the holes made by bare kernel calls (a cuboid, cylinders placed and
// subtracted one by one).
#include "../HoleTestSupport.h"

#include <gkr/primitives.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace HoleBench {

using Clock = std::chrono::steady_clock;
inline double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

inline constexpr double kWidth = 200, kNewWidth = 220, kLength = 100, kThickness = 20;
// The plate at the new width less its holes; every hole lies inside the plate
// whichever side of it moves.
inline double expectedWithHoles(int n) { return kNewWidth * kLength * kThickness - n * M_PI * 9 * kThickness; }
inline bool sameVolume(double a, double b) { return std::fabs(a - b) <= 1e-6 * std::fabs(b); }

// Grid position k of n: columns 10 apart along x, rows 10 apart along y.
inline position at(int k) { return position(10 + 10 * (k % 19), 10 + 10 * (k / 19), kThickness); }

// The n holes drilled through the modeller's plate (made with its width
// dimensioned); false when the sizes cannot be made.
inline bool drillHoles(HolePlate& g, int n)
{
    if (g.width.isNull())
        return false;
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
    DbRef<TsFwPart> p(g.part, TsDb::kForWrite);
    p->fixupOrderingEdges(nullptr);
    return true;
}

// The modeller's width parameter set to the new width (the update not run); false on failure.
inline bool widen(HolePlate& g)
{
    DbRef<TsFwParam> width(g.width.id(), TsDb::kForWrite);
    return width.isOpen() && width->setNewValue(TsFwParam::printNumber(kNewWidth), 1) == Fw::eOk;
}

// The plate at the new width with the n holes subtracted, by kernel calls alone.
inline BODY* kernelPlateWithHoles(int n)
{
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
    return plate;
}

// The width change at N = 10, 50, 100: the best of three runs of each side, the
// ratio printed only when both bodies have the volume expected.
template <class Modeller, class KernelOnly, class Expected>
void printWidthTable(Modeller modeller, KernelOnly kernelOnly, Expected expected)
{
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
}

} // namespace HoleBench
