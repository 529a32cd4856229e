// A plate with N holes cut through it, each circle its own sketch and through cut,
// beside the kernel alone making and cutting the same bodies. The plate is the part's
// 40 x 40 x 10 block with a 40 x 40 rectangle sketch joined on top of it by a blind
// extrusion; its depth changes and the update to the final body is timed. The kernel
// alone: the block, the raised plate united to it, and N cylinders subtracted in a
// loop. Not a test: it prints a table (best of --runs runs); the modeller's overhead is its
// time over the kernel's.
#include "../../feature/PartTestSupport.h"

#include "app/TsFwAppl.h"
#include "feature/extrude/TsFwBasicExtrusion.h"
#include "feature/extrude/TsFwExtrusionTraits.h"
#include "feature/extrude/TsFwThruExtrusion.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "profile/TsFwClosedProfile2d.h"
#include "sketch/commands/FwSketchCommand.h"

#include <gkr/api.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDbCircle.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsrn/TsRnOutput.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

constexpr double kRadius = 1.0;

// The centre of hole i of n on a square grid inside the 40 x 40 plate.
position holeAt(int i, int n)
{
    int side = 1;
    while (side * side < n)
        ++side;
    const double step = 36.0 / side;
    return position(-18 + step * (0.5 + i % side), -18 + step * (0.5 + i / side), 0);
}

struct Plate : PartFixture {
    DbRef<TsFwParam> depth;

    TsDbObjectId add(TsDbEntity* e)
    {
        TsDbBlockTableRecord* ms = nullptr;
        tsdbOpenObject(ms, db->modelSpaceId(), TsDb::kForWrite);
        TsDbObjectId id;
        ms->appendTsDbEntity(id, e);
        e->close();
        ms->close();
        return id;
    }
    Fw::Status update()
    {
        Fw::Status st = Fw::eGenericError;
        withMgr([&](TsFwDepMgr* m) { st = m->updateModel(1, 0, nullptr); });
        return st;
    }
    bool extrude(const std::vector<TsDbObjectId>& curves, int kind, TsFwVolumeFeat::OperationType op, const char* d)
    {
        DbRef<TsFwClosedProfile2d> sketch;
        if (makeSketchFromCurves(curves, sketch) != Fw::eOk)
            return false;
        TsFwExtrusionTraits traits(DbRef__TsFwPart(part), 0);
        traits.setProfile(DbRef<TsFwClosedProfile2d>(sketch.id()));
        traits.setTrimType(kind);
        traits.setOperationType(op);
        traits.setDepth(d);
        DbRef<TsFwVolFeatWithTrim> made;
        if (TsFwVolFeatWithTrim::make(traits, made) != Fw::eOk || update() != Fw::eOk)
            return false;
        if (kind == 0) {
            DbRef<TsFwVolFeatWithTrim> f(made.id(), TsDb::kForRead);
            f->getDepth(depth);
        }
        return true;
    }
    explicit Plate(int n)
    {
        static const bool registered =
            (TsFwClosedProfile2d::desc(), TsFwBlindExtrusion::desc(), TsFwThruExtrusion::desc(),
             TsFwExtrusionTraits::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        {
            DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
            appl.open(TsDb::kForWrite);
            appl->setActivePart(TsFwPartInstance(DbRef__TsFwPart(part)), 0);
        }
        const TsGePoint3d c[] = {{-20, -20, 5}, {20, -20, 5}, {20, 20, 5}, {-20, 20, 5}};
        std::vector<TsDbObjectId> rect;
        for (int k = 0; k < 4; ++k)
            rect.push_back(add(new TsDbLine(c[k], c[(k + 1) % 4])));
        if (!extrude(rect, 0, TsFwVolumeFeat::kJoin, "5"))
            std::fprintf(stderr, "the plate could not be made\n");
        for (int i = 0; i < n; ++i) {
            const position p = holeAt(i, n);
            const TsDbObjectId circle =
                add(new TsDbCircle(TsGePoint3d(p.x(), p.y(), 0), TsGeVector3d(0, 0, 1), kRadius));
            if (!extrude({circle}, 2, TsFwVolumeFeat::kCut, "1"))
                std::fprintf(stderr, "hole %d could not be made\n", i);
        }
        TsRnOutput::instance().clear();
    }
    // The plate's depth changed and the model updated: milliseconds.
    double change(const char* value)
    {
        {
            DbRef<TsFwParam> p(depth.id(), TsDb::kForWrite);
            p->setNewValue(value, 1);
        }
        const Clock::time_point t = Clock::now();
        const Fw::Status st = update();
        const double ms = msSince(t);
        if (st != Fw::eOk)
            std::fprintf(stderr, "the update failed (%d)\n", static_cast<int>(st));
        return ms;
    }
};

// The same bodies by the kernel alone: the block, the plate on it, n cylinders
// through both subtracted one by one; milliseconds.
double kernelOnly(int n, double plateDepth)
{
    const Clock::time_point t = Clock::now();
    BODY* block = nullptr;
    BODY* plate = nullptr;
    api_make_cuboid(40, 40, 10, block);
    api_make_cuboid(40, 40, plateDepth, plate);
    api_apply_transf(plate, translate_transf(vector(0, 0, 5 + plateDepth / 2)));
    api_unite(plate, block);
    for (int i = 0; i < n; ++i) {
        const position p = holeAt(i, n);
        BODY* hole = nullptr;
        api_make_frustum(4 * (40 + plateDepth), kRadius, kRadius, kRadius, hole);
        api_apply_transf(hole, translate_transf(vector(p.x(), p.y(), 0)));
        api_subtract(hole, block);
    }
    const double ms = msSince(t);
    api_del_entity(block);
    return ms;
}
} // namespace

int main(int argc, char** argv)
{
    // One run by default: a second update of the same plate after a join and a cut
    // faults in the part history's roll-back (blind and midplane cuts as well).
    int runs = 1;
    std::vector<int> sizes = {10, 50, 100};
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--runs")
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (std::string(argv[i]) == "--sizes")
            sizes = {std::atoi(argv[i + 1])};
    }
    std::printf("%5s | %-28s | %10s | %10s | %6s\n", "N", "case", "ours ms", "kernel ms", "ratio");
    for (int n : sizes) {
        double ours = 1e300, kernel = 1e300;
        Plate plate(n);
        for (int r = 0; r < runs; ++r) {
            ours = std::min(ours, plate.change(r % 2 == 0 ? "6" : "5"));
            kernel = std::min(kernel, kernelOnly(n, r % 2 == 0 ? 6 : 5));
        }
        std::printf("%5d | %-28s | %10.2f | %10.2f | %6.2f\n", n, "plate depth change, update", ours, kernel,
                    ours / kernel);
    }
    return 0;
}
