// Feature picks on the 40 x 40 x 10 plate with N holes through it on a square
// grid (N = 10, 100, 400): one pick per hole through a modeller selection's
// face pick, beside the bare kernel ray tests of the same rays. The view looks
// down at a slant, so the ray through the top of a hole's centre meets that
// hole's wall first. Each pick must offer the hole's feature before a ratio is
// printed. Not a test: it prints a table.
#include "PartTestSupport.h"

#include "app/TsFwAppl.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "select/FwSelectionSet.h"
#include "select/FwTopologyPick.h"

#include <gkr/api.h>
#include <gkr/box.h>
#include <gkr/topology.h>
#include <tsdb/entities/TsDbSubentId.h>
#include <tsrn/TsRnSysVars.h>
#include <vmekcom/FwEntityTypes.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// From the viewer, down and across (3, 4): over the plate's 10 the ray moves 5
// sideways, past the radius of every grid's holes. Not along +x: the ray
// would meet the hole's wall on its seam, an edge rather than the face.
constexpr double kViewX = 0.3, kViewY = 0.4;

struct HoledPlate : PartFixture {
    std::vector<TsDbObjectId> holes;
    std::vector<TsGePoint3d> points;

    explicit HoledPlate(int n)
    {
        const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
        const double pitch = 40.0 / columns;
        for (int k = 0; k < n; ++k) {
            const double x = -20 + pitch * (k % columns + 0.5), y = -20 + pitch * (k / columns + 0.5);
            holes.push_back(addFeature(new FwTestSolidFeature(DbRef__TsFwPart(part), true, x, y, pitch / 2)));
            points.emplace_back(x, y, 5);
        }
        withMgr([](TsFwDepMgr* m) { m->updateModel(1, 0, nullptr); });
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
        if (appl.open(TsDb::kForWrite) == Tsrn::eOk)
            appl->setActivePart(TsFwPartInstance(DbRef__TsFwPart(part)), 0);
    }
};

std::unique_ptr<FwSelectionSet> featureSet(int n)
{
    auto set = std::make_unique<FwSelectionSet>("Select feature: ", "sel", 1, 1, CI_Bitfield(FW_FORMWELL_PART), 2, 0);
    set->addCustomFilter(FW_FORMWELL_PART, {CI_Bitfield(FW_FEATURES), CI_Bitfield(FW_ALL_PARTS), CI_Bitfield()});
    set->setMaxAmount(2 * n);
    set->prePromptInitialization();
    return set;
}

// Each point picked once through a new selection of one set: the time, and
// how many picks took the hole's own feature into the set.
double modeller(HoledPlate& plate, int& resolved)
{
    auto set = featureSet(static_cast<int>(plate.points.size()));
    const CI_CustomFilter* filter = set->entityFilter(FW_FORMWELL_PART);
    const auto t = Clock::now();
    for (const TsGePoint3d& p : plate.points) {
        FwSelection sel;
        sel.entityType = FW_FORMWELL_PART;
        sel.hasFilter = filter != nullptr;
        if (filter != nullptr)
            sel.customFilter = *filter;
        const double at[3] = {p.x, p.y, p.z};
        std::vector<TsDbFullSubentPath> paths;
        sel.pickFaces(set.get(), at, paths);
    }
    const double ms = msSince(t);
    resolved = 0;
    for (const TsDbObjectId& hole : plate.holes)
        for (const auto& s : set->selections()) {
            DbRef<TsFwFeature> f;
            const auto* fs = dynamic_cast<const FwSelection*>(s.get());
            if (fs != nullptr && fs->feature(f) != 0 && f.id() == hole) {
                ++resolved;
                break;
            }
        }
    return ms;
}

// The same rays through the body shown, by the kernel alone: the time, and how
// many rays hit a face.
double kernelOnly(HoledPlate& plate, int& hitting)
{
    DbRef<TsFwPart> part(plate.part, TsDb::kForRead);
    BODY* body = part.isOpen() ? static_cast<BODY*>(part->toLogical(part->getBody())) : nullptr;
    part.release();
    hitting = 0;
    TsGeVector3d d;
    if (body == nullptr || !getViewDirection(d))
        return -1;
    const box b = get_body_box(body);
    const double h = (b.high() - b.low()).len();
    const auto t = Clock::now();
    for (const TsGePoint3d& p : plate.points) {
        const TsGePoint3d s = p - d * (10.0 * h);
        std::vector<ray_hit> hits;
        if (api_ray_test_body(position(s.x, s.y, s.z), unit_vector(d.x, d.y, d.z), 0.001, 0, body, hits).ok() &&
            !hits.empty())
            ++hitting;
    }
    return msSince(t);
}

} // namespace

// The hole counts to time may be given as arguments (10, 100 and 400 without).
int main(int argc, char** argv)
{
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        if (const int n = std::atoi(argv[i]); n > 0 && n <= 1000)
            counts.push_back(n);
    if (counts.empty())
        counts = {10, 100, 400};
    loadModuleOnce();
    TsRnSysVars::instance().setInternal("VIEWDIR", TsRnVarValue::ofPoint(-kViewX, -kViewY, 1));
    std::printf("%5s | %10s | %10s | %6s | %12s\n", "N", "picks ms", "rays ms", "ratio", "us per pick");
    for (int n : counts) {
        const auto made = Clock::now();
        HoledPlate plate(n);
        std::fprintf(stderr, "plate with %d holes made in %.0f ms\n", n, msSince(made));
        double best = 1e300, bestKernel = 1e300;
        int resolved = 0, hitting = 0;
        // The best of three runs of each side.
        for (int run = 0; run < 3; ++run) {
            best = std::min(best, modeller(plate, resolved));
            bestKernel = std::min(bestKernel, kernelOnly(plate, hitting));
        }
        if (resolved != n || hitting != n) {
            std::printf("%5d | %d of the picks found their hole, %d of the rays hit\n", n, resolved, hitting);
            continue;
        }
        std::printf("%5d | %10.1f | %10.1f | %6.2f | %12.1f\n", n, best, bestKernel, best / bestKernel,
                    1000.0 * best / n);
        std::fflush(stdout);
    }
    TsRnSysVars::instance().setInternal("VIEWDIR", TsRnVarValue::ofPoint(0, 0, 1));
    return 0;
}
