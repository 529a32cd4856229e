// A cubic loft through N circles on parallel planes 10 apart (radii 2, 2.5 and 3 by
// turns), joined to the 40 x 40 x 10 plate below it. The first circle's radius
// dimension goes from 2 to 2.25 and the update is timed beside the kernel's calls
// the update makes (the skin of the same circles and its join to a plate, in a loop
// of kernel calls) and the kernel's skin alone. "ours/k" is the modeller against the
// same kernel operations. The loft's volume (the part less the plate) and the
// kernel's are checked against each other before the ratio is printed.
// Not a test: it prints a table.
#include "../SweepFixture.h"

#include "feature/sweeploft/TsFwGenericLoft.h"
#include "feature/sweeploft/TsFwLoftFeat.h"
#include "feature/sweeploft/TsFwLoftFeatTraits.h"
#include "params/TsFwParam.h"

#include <gkr/massprops.h>
#include <gkr/skin.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

constexpr double kFrom = 2, kTo = 2.25, kGap = 10, kBase = 20;
double radius(int i, bool changed) { return i == 0 ? (changed ? kTo : kFrom) : 2 + 0.5 * (i % 3); }
// The join measures its result again: within 1e-5 of the skin alone.
bool sameVolume(double a, double b) { return std::fabs(a - b) <= 1e-5 * std::fabs(b); }

struct Fixture : SweepFixture {
    Fixture()
    {
        static const bool registered = (TsFwGenericLoft::desc(), TsFwBasicLoft::desc(), TsFwLoftFeat::desc(),
                                        TsFwLoftFeatTraits::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
    }
};

// The update after the radius change (ms); the loft's volume in `volume`, -1 on failure.
double modeller(int n, double& volume)
{
    volume = -1;
    Fixture f;
    std::vector<TsDbObjectId> sketches;
    TsDbObjectId first;
    for (int i = 0; i < n; ++i) {
        const double z = kBase + kGap * i;
        const TsDbObjectId circle = f.add(new TsDbCircle(TsGePoint3d(0, 0, z), TsGeVector3d(0, 0, 1), radius(i, false)));
        TsGeMatrix3d m;
        m.setToTranslation(TsGeVector3d(0, 0, z));
        DbRef<TsFwClosedProfile2d> made;
        if (makeSketchFromCurves({circle}, made, nullptr, TsDbObjectId(), m) != Fw::eOk)
            return -1;
        sketches.push_back(made.id());
        if (i == 0)
            first = circle;
    }
    // The first circle dimensioned as the command does it.
    DbRef<TsFwParam> size;
    std::string why;
    if (!dimensionByAnswers(f.db, {first.handle().toString(), "", "3,3", "", ""}, size, why)) {
        std::printf("%s\n", why.c_str());
        return -1;
    }
    TsFwLoftFeatTraits t(DbRef__TsFwPart(f.part), 0);
    for (const TsDbObjectId& s : sketches) {
        TsFwLoftXsection* made = nullptr;
        if (TsFwLoftXsection::make(s, 1, t, made) != Fw::eOk || t.appendXsection(*made) != Fw::eOk)
            return -1;
        delete made;
    }
    t.setLoftType(TsFwLoftFeatTraits::kCubic);
    t.setOperationType(TsFwVolumeFeat::kJoin);
    DbRef<TsFwLoftFeat> loft;
    if (TsFwLoftFeat::make(t, loft) != Fw::eOk || f.update() != Fw::eOk)
        return -1;
    {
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

// The kernel's skin of the changed circles, joined to a plate when `join` (best of
// `runs`, ms); its volume in `volume` (the plate's taken off), -1 on failure.
double kernel(int n, int runs, bool join, double& volume)
{
    volume = -1;
    double best = 1e300;
    for (int run = 0; run < runs; ++run) {
        std::vector<BODY*> wires;
        for (int i = 0; i < n; ++i) {
            EDGE* edge = nullptr;
            BODY* wire = nullptr;
            if (!api_curve_arc(position(0, 0, kBase + kGap * i), radius(i, true), 0, 2 * M_PI, edge).ok() ||
                !api_make_ewire(1, &edge, wire).ok())
                return -1;
            api_del_entity(edge);
            wires.push_back(wire);
        }
        BODY* plate = nullptr;
        if (join && !api_make_cuboid(40, 40, 10, plate).ok())
            return -1;
        const auto start = Clock::now();
        skin_sections s;
        s.count = n;
        s.wires = wires.data();
        BODY* made = nullptr;
        const bool ok = api_skin_wires(s, 0, 1, made).ok() && (!join || api_unite(made, plate).ok());
        const double ms = msSince(start);
        BODY* result = join ? plate : made;
        mass_props m;
        if (ok && result != nullptr && api_body_mass_pr(result, m).ok())
            volume = m.volume - (join ? kPlate : 0);
        if (result != nullptr)
            api_del_entity(result);
        for (BODY* w : wires)
            api_del_entity(w);
        if (!ok)
            return -1;
        best = std::min(best, ms);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    // One N alone when given (for a profiler), else the table.
    std::vector<int> sizes = {3, 10, 50};
    if (argc > 1 && std::atoi(argv[1]) > 0)
        sizes = {std::atoi(argv[1])};
    loadModuleOnce();
    std::printf("%5s | %10s | %12s | %10s | %8s\n", "N", "ours ms", "kernel ms", "skin ms", "ours/k");
    for (int n : sizes) {
        double v = 0, joinedVolume = 0, skinVolume = 0;
        double best = 1e300;
        bool ok = true;
        for (int run = 0; run < 3; ++run) {
            best = std::min(best, modeller(n, v));
            ok = ok && v > 0;
        }
        const double joined = kernel(n, 3, true, joinedVolume);
        const double skinned = kernel(n, 3, false, skinVolume);
        ok = ok && joined > 0 && skinned > 0 && sameVolume(v, joinedVolume) && sameVolume(v, skinVolume);
        if (!ok) {
            std::printf("%5d | volume %.4f / %.4f / %.4f: not the same, no ratio\n", n, v, joinedVolume, skinVolume);
            continue;
        }
        std::printf("%5d | %10.1f | %12.1f | %10.1f | %8.2f\n", n, best, joined, skinned, best / joined);
    }
    return 0;
}
