// A 200 x 100 x 20 plate with N drilled through holes of diameter 6 (12 apart, so
// that the walls of 2 round them stay apart), shelled inside by 2 with its top open.
// The plate's width is changed to 220 through its dimension's parameter and the
// update to the final body timed, beside the kernel calls alone for the same
// geometry: the plate with its holes subtracted, then shelled. Both volumes are
// checked against the hand-worked one before the ratio is printed.
// Not a test: it prints a table.
#include "../../hole/bench/HolePlateBench.h"
#include "../ShellTestSupport.h"

#include <gkr/hollow.h>

#include <algorithm>
#include <cstdio>

namespace {
using namespace HoleBench;

constexpr double kWall = 2;

position holeAt(int k) { return position(10 + 12 * (k % 16), 10 + 12 * (k / 16), kThickness); }

// The plate less its holes, less the cavity: 216 x 96 x 18 round tubes of radius 5.
double expected(int n)
{
    const double cavity = (kNewWidth - 2 * kWall) * (kLength - 2 * kWall) * (kThickness - kWall) -
                          n * M_PI * 25 * (kThickness - kWall);
    return kNewWidth * kLength * kThickness - n * M_PI * 9 * kThickness - cavity;
}

bool drill(ShellBox& g, int n)
{
    if (g.width.isNull())
        return false;
    HoleSizes s;
    s.dia = "6";
    s.pointAngle = "180";
    TsFwHoleFeat::Sizes sizes = g.sizes(s);
    for (int k = 0; k < n; ++k) {
        const position p = holeAt(k);
        g.install(new TsFwHoleFeat(DbRef__TsFwPart(g.part), TsFwHoleFeat::kDrilled, TsFwHoleFeat::kThrough,
                                   DbRef<TsFwWorkPointSketch>(g.workPoint(p.x(), p.y())), 1, sizes, 0, 0));
    }
    DbRef<TsFwPart> p(g.part, TsDb::kForWrite);
    p->fixupOrderingEdges(nullptr);
    return true;
}

double modeller(int n, double& volume)
{
    volume = -1;
    ShellBox g(kWidth, kLength, true);
    if (!drill(g, n) || g.update() != Fw::eOk)
        return -1;
    DbRef<TsFwHollowFeat> s;
    if (g.shell(s, TsFwHollowFeat::kInside, "2", {g.top()}) != Fw::eOk || g.update() != Fw::eOk || !widen(g))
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
    BODY* plate = nullptr;
    api_make_cuboid(kNewWidth, kLength, kThickness, plate);
    api_apply_transf(plate, translate_transf(vector(kWidth / 2, kLength / 2, kThickness / 2)));
    for (int k = 0; k < n; ++k) {
        // Centred on the plate's mid-plane, so that it pierces both faces (the top one
        // open): the cylinder stands about its own centre.
        BODY* cyl = nullptr;
        make_cylinder(3 * kThickness, 3, 3, cyl);
        api_apply_transf(cyl, translate_transf(holeAt(k) - position(0, 0, kThickness / 2)));
        api_subtract(cyl, plate);
    }
    FACE* top = nullptr;
    for (ENTITY* x : plate->entities(GK_FACE)) {
        unit_vector nrm;
        if (planar_face_normal(static_cast<FACE*>(x), nrm) && (nrm - vector(0, 0, 1)).len() < 1e-9)
            top = static_cast<FACE*>(x);
    }
    const position origin(0, 0, 0);
    const bool ok = top != nullptr && api_hollow_body_specific(plate, 1, &top, -kWall, 0, 0, nullptr, nullptr, 0,
                                                               nullptr, nullptr, origin, origin, nullptr)
                                          .ok();
    const double ms = msSince(t);
    volume = ok ? bodyVolume(plate) : -1;
    api_del_entity(plate);
    return ms;
}
} // namespace

int main()
{
    loadModuleOnce();
    std::printf("%5s | %-28s | %10s | %10s | %6s\n", "N", "case", "ours ms", "kernel ms", "ratio");
    for (int n : {10, 100}) {
        double best = 1e300, bestKernel = 1e300, v = 0, vk = 0;
        bool ok = true;
        for (int run = 0; run < 3; ++run) {
            best = std::min(best, modeller(n, v));
            bestKernel = std::min(bestKernel, kernelOnly(n, vk));
            ok = ok && sameVolume(v, expected(n)) && sameVolume(vk, expected(n));
        }
        if (!ok) {
            std::printf("%5d | %-28s | volume %.4f / %.4f, expected %.4f\n", n, "shell, width 200 -> 220", v, vk,
                        expected(n));
            continue;
        }
        std::printf("%5d | %-28s | %10.1f | %10.1f | %6.2f\n", n, "shell, width 200 -> 220", best, bestKernel,
                    best / bestKernel);
    }
    return 0;
}
