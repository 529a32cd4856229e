// Spline paths through N fit points (a wave): made, computed and swept by a circle of
// radius 0.5 ("make"), then one point moved through the point table and the path
// computed and swept again ("edit"); beside the calls alone: the fit of the same
// points, the kernel edge of the curve and the same sweep. Not a test: it prints a
// table (times in ms, ratios ours / calls alone).
#include "../../feature/PartTestSupport.h"

#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepMgr.h"
#include "feature/path3d/TsFwPath3dFeat.h"
#include "feature/path3d/TsFwSplinePath3dTraits.h"
#include "feature/path3d/pointgraph/TsFwPointTable.h"
#include "feature/path3d/pointgraph/TsFwSplineDAG.h"
#include "part/TsFwPartInstance.h"

#include <gkr/api.h>
#include <gkr/geometry.h>
#include <gkr/path_sweep.h>
#include <gkr/tolerances.h>
#include <gkrbridge/gkrbridge.h>
#include <tsme/GKRFitNURB.h>
#include <tsrn/TsRnOutput.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// Radius of the swept circle; disc scales its major axis by it.
constexpr double kProfile = 0.5;

// Steps 10 in x on a sine of height 3 that repeats about every 21 points: point 1 is (10, 0.887,
// 0). With z = 0 throughout, the curve stays planar, which disc relies on.
std::vector<TsGePoint3d> wave(int n)
{
    std::vector<TsGePoint3d> p;
    for (int i = 0; i < n; ++i)
        p.emplace_back(10.0 * i, 3.0 * std::sin(0.3 * i), 0.0);
    return p;
}

// A disc across the x axis at the origin.
BODY* disc(const TsGePoint3d& at, const TsGeVector3d& along)
{
    const unit_vector n = normalise(vector(along.x, along.y, along.z));
    // The cross product with z gives a direction in the xy plane at right angles to the path:
    // along = (1,0,0) gives (0,-1,0), scaled to (0,-0.5,0). A direction parallel to z would give a
    // zero vector that cannot be normalised.
    const vector major = normalise(vector(along.x, along.y, along.z) * vector(0, 0, 1)) * kProfile;
    EDGE* circle = nullptr;
    BODY* wire = nullptr;
    if (!api_mk_ed_ellipse(position(at.x, at.y, at.z), n, major, 1, 0, 2 * M_PI, circle).ok() ||
        !api_make_ewire(1, &circle, wire).ok() || !api_cover_wires(wire).ok())
        return nullptr;
    api_del_entity(circle->body() != nullptr ? static_cast<ENTITY*>(circle->body()) : circle);
    return wire;
}

// The curve serves only to place the profile; the sweep itself follows the path entity. The caller
// passes the curve that belongs to that entity, or the disc would not sit across its start. The
// path is not deleted here.
double sweepVolume(ENTITY* path, const TsGeNurbCurve3d& c)
{
    std::vector<TsGeVector3d> d;
    // One derivative is asked for, so d[0] is the tangent at the start. The x axis stands in if
    // none comes back.
    const TsGePoint3d start = c.evalPoint(c.startParam(), 1, d);
    BODY* profile = disc(start, d.empty() ? TsGeVector3d(1, 0, 0) : d[0]);
    path_sweep_options options;
    options.set_cut_end_off(false);
    BODY* swept = nullptr;
    double volume = -1;
    // A null path or profile skips the sweep and leaves the volume at -1, which callers read as
    // failure.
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

// The calls alone: the fit, the kernel edge of its curve, the sweep.
double callsAlone(int n, double& volume)
{
    const std::vector<TsGePoint3d> pts = wave(n);
    // The points are ready before the clock starts; the fit, the conversion to kernel data, the
    // sweep and the deletions are all timed.
    const auto t = Clock::now();
    GKRSplineConstraintList list;
    for (int i = 0; i < n; ++i)
        list.push_back(std::make_unique<GKRSplineThroughConstraint>(pts[i], i));
    TsGeNurbCurve3d c;
    std::vector<double> params;
    GKRFitNURB(list, c, params, false, true, TsGeContext::gTol, 2);
    int degree = 0;
    bool rational = false, periodic = false;
    TsGeKnotVector knots;
    std::vector<TsGePoint3d> ctrl;
    std::vector<double> w;
    // Takes the fitted curve apart into degree, knots and control points, because the kernel call
    // below builds its edge from plain arrays.
    c.getDefinitionData(degree, rational, periodic, knots, ctrl, w);
    // The kernel has its own point type and wants the points in one contiguous array, so they are
    // copied one by one.
    std::vector<position> pos;
    for (const TsGePoint3d& p : ctrl)
        pos.emplace_back(p.x, p.y, p.z);
    std::vector<double> k = knots.asArray();
    EDGE* edge = nullptr;
    // The edge is built as non-rational, open and non-periodic, with no weights. The counts must
    // agree: a B-spline has as many knots as control points plus degree plus 1, so 12 points of
    // degree 3 need 16 knots.
    api_mk_ed_int_ctrlpts(degree, false, false, false, static_cast<int>(pos.size()), pos.data(), nullptr, resabs,
                          static_cast<int>(k.size()), k.data(), resabs, edge);
    // If no edge was made, sweepVolume sees a null path and gives -1.
    volume = sweepVolume(edge, c);
    if (edge != nullptr)
        api_del_entity(edge);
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
        // An error until the manager callback replaces it.
        Fw::Status st = Fw::eGenericError;
        withMgr([&](TsFwDepMgr* m) { st = m->updateModel(1, 0, nullptr); });
        return st;
    }
    // The path entity comes from the feature, while the curve has to be handed in to set the
    // position and direction of the disc.
    double swept(const DbRef<TsFwPath3dFeat>& f, const TsGeNurbCurve3d& c)
    {
        DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForRead);
        ENTITY* e = nullptr;
        if (p->getPathEntity(e, nullptr, true) != Fw::eOk)
            return -1;
        const double v = sweepVolume(e, c);
        // The entity is released here on the way out; only the number leaves this method.
        api_del_entity(e);
        return v;
    }
};

void row(int n)
{
    Bench b;
    double aloneVolume = 0;
    const double alone = callsAlone(n, aloneVolume);
    auto t = Clock::now();
    TsFwSplinePath3dTraits traits(DbRef__TsFwPart(b.part), 0);
    traits.setFitPoints(wave(n), false);
    DbRef<TsFwPath3dFeat> f;
    const bool made = TsFwPath3dFeat::make(traits, f) == Fw::eOk && b.update() == Fw::eOk;
    // The traits that made the feature are still at hand, so their graph supplies the curve for
    // placing the disc.
    const double volume = made ? b.swept(f, traits.graph()->curve()) : -1;
    const double make = msSince(t);
    t = Clock::now();
    TsFwSplinePath3dTraits edit(DbRef__TsFwPart(b.part), 0);
    bool edited = false;
    {
        DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForRead);
        // Loads the stored definition into fresh traits, so the edit starts from what the feature
        // holds and not from the traits used to make it.
        edited = p.isOpen() && p->getTraits(edit, 0) == Fw::eOk;
    }
    TsFwDGraphAsTable* table = nullptr;
    TsFwCell cell;
    cell.setString("1.5");
    // Writes the new value as text into the table of the edit traits. For n = 10 the row is 5, in
    // the middle of the path; applyTraits then carries the change to the feature.
    edited = edited && edit.getTable(table) == Fw::eOk && table->setCellAt(n / 2, 4, cell) == Fw::eOk;
    {
        DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForWrite);
        edited = edited && p->applyTraits(edit) == Fw::eOk;
    }
    edited = edited && b.update() == Fw::eOk;
    // The edited curve is used, not the first one: moving a fit point can also turn the tangent at
    // the start, and the disc must follow it.
    const double editedVolume = edited ? b.swept(f, edit.graph()->curve()) : -1;
    const double again = msSince(t);
    // Compares the volume before the edit with that of the calls alone, within one part in a
    // million, or 1e-6 for volumes below 1.
    const bool same = std::fabs(volume - aloneVolume) <= 1e-6 * std::max(1.0, aloneVolume);
    std::printf("%6d | %10.1f | %10.1f | %10.1f | %7.2f | %7.2f | %12.4f%s\n", n, make, again, alone, make / alone,
                again / alone, volume, same && editedVolume > 0 ? "" : "  (differs)");
    // Written as a negated comparison so that a NaN volume is reported as well. The flags tell a
    // step that failed from volumes that merely differ.
    if (!same || !(editedVolume > 0))
        std::printf("       made %d, edited %d, alone %.4f, after the edit %.4f\n", made ? 1 : 0, edited ? 1 : 0,
                    aloneVolume, editedVolume);
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes = {10, 100, 1000};
    if (argc > 1)
        sizes = {std::atoi(argv[1])};
    std::printf("%6s | %10s | %10s | %10s | %7s | %7s | %12s\n", "N", "make ms", "edit ms", "alone ms", "make/a",
                "edit/a", "volume");
    for (int n : sizes)
        if (n >= 2 && n <= 10000)
            row(n);
    TsRnOutput::instance().clear();
    return 0;
}
