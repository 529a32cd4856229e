// Polyline paths of N points (a zigzag of 90 degree corners, a fillet of radius 2
// at every corner): made, computed and swept by a circle of radius 0.5 ("make"),
// then one point's offset changed through the point table and the path computed
// and swept again ("edit"); beside the kernel alone building the same lines and
// arcs into a wire and sweeping the same circle along it. Not a test: it prints a
// table (times in ms, ratios ours / kernel).
#include "../../feature/PartTestSupport.h"

#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepMgr.h"
#include "feature/path3d/TsFwPath3dFeat.h"
#include "feature/path3d/TsFwPolyLinePath3d.h"
#include "feature/path3d/TsFwPolyLinePath3dTraits.h"
#include "feature/path3d/pointgraph/TsFwPolyLineDAG.h"
#include "feature/path3d/pointgraph/TsFwPolyLineDAGAsTable.h"
#include "part/TsFwPartInstance.h"

#include <gkr/api.h>
#include <gkr/geometry.h>
#include <gkr/path_sweep.h>
#include <gkrbridge/gkrbridge.h>
#include <tsrn/TsRnOutput.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
// The steady clock does not jump when the system time is set, so a difference of two readings is a
// true duration; the result keeps fractions of a millisecond.
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// The legs are 14.14 long and turn by 90 degrees, so a fillet uses 2 * tan(45) = 2 of each leg it
// touches. An inner leg keeps about 10.14 of straight line; a much larger radius would make
// neighbouring fillets meet.
constexpr double kRadius = 2;
// Kept below the fillet radius, so that the tube does not fold over itself on the inner side of an
// arc.
constexpr double kProfile = 0.5;

// Steps 10 in x while y alternates between 0 and 10: n = 4 gives (0,0), (10,10), (20,0), (30,10),
// with z = 0.
std::vector<TsGePoint3d> zigzag(int n)
{
    std::vector<TsGePoint3d> p;
    for (int i = 0; i < n; ++i)
        p.emplace_back(10.0 * i, (i % 2) * 10.0, 0);
    return p;
}

// A disc across the path's start.
BODY* disc()
{
    // The first leg runs from (0,0) to (10,10), so its direction is the normal of the disc.
    // Changing the first two zigzag points means changing this too.
    const unit_vector n = normalise(vector(1, 1, 0));
    EDGE* circle = nullptr;
    BODY* wire = nullptr;
    // An axis ratio of 1 with a sweep from 0 to 2 pi makes the ellipse a full circle. The major
    // axis lies along z, which is at right angles to the normal as the call needs.
    if (!api_mk_ed_ellipse(position(0, 0, 0), n, vector(0, 0, kProfile), 1, 0, 2 * M_PI, circle).ok() ||
        !api_make_ewire(1, &circle, wire).ok() || !api_cover_wires(wire).ok())
        return nullptr;
    // An edge that belongs to a body is deleted through that body, a free one by itself. The cast
    // gives both branches of the conditional a common pointer type.
    api_del_entity(circle->body() != nullptr ? static_cast<ENTITY*>(circle->body()) : circle);
    return wire;
}

// Both runs are swept here with the same options, so their volumes can be compared. The profile
// and the swept body are deleted before returning; the path stays with the caller.
double sweepVolume(BODY* path)
{
    BODY* profile = disc();
    path_sweep_options options;
    options.set_cut_end_off(false);
    options.set_miter(2);
    BODY* swept = nullptr;
    // A negative value stands for failure: it is returned when the profile or path is null, or
    // when the sweep or the mass properties fail.
    double volume = -1;
    if (profile != nullptr && path != nullptr && api_sweep_with_options(profile, path, &options, swept).ok()) {
        mass_props props;
        if (api_body_mass_pr(swept, props).ok())
            volume = props.volume;
    }
    if (swept != nullptr)
        api_del_entity(swept);
    if (profile != nullptr)
        api_del_entity(profile);
    return volume;
}

// The kernel alone: the same curve (a graph built outside any drawing) as a wire, swept.
double kernelRun(int n, double& volume)
{
    TsFwEditablePolyLineDAG g;
    std::vector<double> radii(static_cast<std::size_t>(n), kRadius);
    // The ends of an open path have no corner to round. front() and back() need at least one
    // point, which main ensures by its lower limit on n.
    radii.front() = radii.back() = 0;
    g.setPolyLine(zigzag(n), radii, false, false, false);
    // The graph is filled before the clock starts, so the time covers building the wire, the sweep
    // and the deletions.
    const auto t = Clock::now();
    BODY* wire = nullptr;
    g.buildWire(wire);
    volume = sweepVolume(wire);
    if (wire != nullptr)
        api_del_entity(wire);
    return msSince(t);
}

struct Bench : PartFixture {
    Bench()
    {
        gkrbridge_install_host_hooks();
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
        appl.open(TsDb::kForWrite);
        appl->setActivePart(TsFwPartInstance(DbRef__TsFwPart(part)), 0);
    }
    Fw::Status update()
    {
        // Starts as a failure, so that update reports an error if the callback does not run.
        Fw::Status st = Fw::eGenericError;
        withMgr([&](TsFwDepMgr* m) { st = m->updateModel(1, 0, nullptr); });
        return st;
    }
    // Opens the feature again by its id and asks for its path entity, which is deleted here once
    // its volume is known. Gives -1 on failure, as sweepVolume does.
    double swept(const DbRef<TsFwPath3dFeat>& f)
    {
        DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForRead);
        ENTITY* e = nullptr;
        if (p->getPathEntity(e, nullptr, true) != Fw::eOk)
            return -1;
        const double v = sweepVolume(static_cast<BODY*>(e));
        api_del_entity(e);
        return v;
    }
};

void row(int n)
{
    // Made before either clock starts, so neither time includes setting up the fixture.
    Bench b;
    double kernelVolume = 0;
    const double kernel = kernelRun(n, kernelVolume);
    auto t = Clock::now();
    TsFwPolyLinePath3dTraits traits(DbRef__TsFwPart(b.part), 0);
    std::vector<double> radii(static_cast<std::size_t>(n), kRadius);
    traits.setPolyLine(zigzag(n), radii, false);
    DbRef<TsFwPath3dFeat> f;
    // The model is updated only if the feature was made; if either step fails, the volume stays at
    // -1.
    const bool made = TsFwPath3dFeat::make(traits, f) == Fw::eOk && b.update() == Fw::eOk;
    const double volume = made ? b.swept(f) : -1;
    const double make = msSince(t);
    t = Clock::now();
    TsFwPolyLinePath3dTraits edit(DbRef__TsFwPart(b.part), 0);
    bool edited = false;
    {
        // The braces end this read before the same feature is opened for write below.
        DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForRead);
        edited = p.isOpen() && p->getTraits(edit, 0) == Fw::eOk;
    }
    TsFwDGraphAsTable* table = nullptr;
    TsFwCell cell;
    cell.setString("10.5");
    // The chain stops at its first failure. The cell is changed in the table of the edit traits;
    // the feature itself sees the change only through applyTraits. For n = 100 the row is 50.
    edited = edited && edit.graph()->getTable(table) == Fw::eOk && table->setCellAt(n / 2, 3, cell) == Fw::eOk;
    {
        DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForWrite);
        edited = edited && p->applyTraits(edit) == Fw::eOk;
    }
    edited = edited && b.update() == Fw::eOk;
    const double editedVolume = edited ? b.swept(f) : -1;
    const double again = msSince(t);
    // The tolerance is relative, but not below 1e-6: a volume of 1000 allows 0.001. Two failed
    // runs would match as -1 and -1, which is why the printed mark also needs a positive edited
    // volume. That volume is not compared, since the edit changes the shape.
    const bool same = std::fabs(volume - kernelVolume) <= 1e-6 * std::max(1.0, kernelVolume);
    std::printf("%6d | %10.1f | %10.1f | %10.1f | %7.2f | %7.2f | %12.4f%s\n", n, make, again, kernel,
                make / kernel, again / kernel, volume, same && editedVolume > 0 ? "" : "  (differs)");
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes = {100, 1000, 5000};
    // An argument replaces the whole list. Text that is not a number gives 0, which the limits
    // below pass over, leaving just the heading.
    if (argc > 1)
        sizes = {std::atoi(argv[1])};
    std::printf("%6s | %10s | %10s | %10s | %7s | %7s | %12s\n", "N", "make ms", "edit ms", "kernel ms", "make/k",
                "edit/k", "volume");
    // Three points are the fewest that form a corner.
    for (int n : sizes)
        if (n >= 3 && n <= 100000)
            row(n);
    TsRnOutput::instance().clear();
    return 0;
}
