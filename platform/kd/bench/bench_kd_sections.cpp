// Benchmark (not a test): the drawing manager's section views. A 200 x 100 x 20 plate
// with N through holes (N = 10, 50, 100) as a host solid, a top view on a layout and a
// full section view below it cut along the first row of holes (looking along +y);
// then the plate's width changed to 220 and the views updated. The section view's
// making, and the update of both views, each beside the time of the bare kernel
// calls for the same work (copy, tool, subtract, hidden lines; the update adds the
// top view's hidden lines), and their ratio.
// --staircase N: the plate without holes cut along a staircase of N short steps
// (x and y in turn, x -110 to 110 and y -40 to 40, the ends along x): every step
// along x over the plate (x -100 to 100) cuts a face of its own facing the viewer, so
// the hatch is one region per such step, of 200 x 20 = 4000 in all.
#include <kd/TsKdSection.h>
#include "BenchPlate.h"

#include <kd/TsKdViews.h>

#include <gkr/api.h>
#include <gkr/hlr.h>
#include <gkr/primitives.h>
#include <gkr/transf.h>
#include <gkrbridge/gkrbridge.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDb3dSolid.h>
#include <tsme/TsMeStatus.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
using benchplate::Clock;
using benchplate::columns;
using benchplate::msSince;
using benchplate::plate;

// The y of the first row of holes.
double firstRow(int n)
{
    const int rows = (n + columns(n) - 1) / columns(n);
    return n > 0 ? -50 + 100.0 * 0.5 / rows : 0;
}

// A section cutting along a polyline given in model space.
class LineSection : public TsKdSection {
public:
    LineSection(const TsDbObjectId& view, std::vector<TsGePoint3d> points) : TsKdSection(view, 0), mPoints(std::move(points)) {}
    int sectionType() const override { return kOffset; }
    BODY* getCutLineWireBody() const override
    {
        std::vector<position> p;
        for (const TsGePoint3d& q : mPoints)
            p.emplace_back(q.x, q.y, q.z);
        BODY* w = nullptr;
        return api_make_wire(nullptr, static_cast<int>(p.size()), p.data(), w).ok() ? w : nullptr;
    }

private:
    std::vector<TsGePoint3d> mPoints;
};

// The same cut as the kernel's calls alone: a copy of the body, the tool (the line
// at y = `y` lengthened beyond the box and closed on the viewer's side, swept through
// the plate along z), the subtraction and the section view's hidden lines; with
// `withTop` the top view's hidden lines too (an update projects both views).
double kernelOnly(BODY* b, double y, bool withTop = false)
{
    const auto t = Clock::now();
    if (withTop) {
        std::vector<hlr_curve> out;
        api_hidden_lines({b}, hlr_view{vector(0, 0, -1), vector(1, 0, 0)}, hlr_options{}, out);
    }
    BODY* copy = nullptr;
    if (!api_copy_body(b, copy).ok() || copy == nullptr)
        return msSince(t);
    const box bb = b->bound();
    const double m = 500;
    const double z0 = bb.low().z() - 1, h = bb.high().z() - bb.low().z() + 2;
    position ring[5] = {position(bb.low().x() - m, y, z0), position(bb.high().x() + m, y, z0),
                        position(bb.high().x() + m, y - m, z0), position(bb.low().x() - m, y - m, z0),
                        position(bb.low().x() - m, y, z0)};
    BODY* wire = nullptr;
    FACE* face = nullptr;
    BODY* tool = nullptr;
    if (api_make_wire(nullptr, 5, ring, wire).ok() && wire != nullptr &&
        api_cover_wire(wire->wire(), nullptr, face).ok() && face != nullptr &&
        api_sweep_with_options(face, vector(0, 0, h), nullptr, tool).ok() && tool != nullptr &&
        api_subtract(tool, copy).ok())
        tool = wire = nullptr; // the tool (the swept wire body) went into the subtraction
    std::vector<hlr_curve> out;
    api_hidden_lines({copy}, hlr_view{vector(0, 1, 0), vector(1, 0, 0)}, hlr_options{}, out);
    if (copy != nullptr)
        api_del_entity(copy);
    if (tool != nullptr && tool != wire)
        api_del_entity(tool);
    if (wire != nullptr)
        api_del_entity(wire);
    return msSince(t);
}

struct Drawing {
    TsDbDatabase db;
    TsDbObjectId solid, top, view, section;

    explicit Drawing(BODY* body)
    {
        auto* s = new TsDb3dSolid;
        s->setBody(body);
        TsDbBlockTableRecord* ms = nullptr;
        tsdbOpenObject(ms, db.modelSpaceId(), TsDb::kForWrite);
        ms->appendEntityObject(solid, s);
        ms->close();
        s->close();
    }
    bool topView(std::string& why)
    {
        return tskdCreateBaseView(&db, solid, {0, 0, -1}, 0.5, {150, 200, 0}, db.paperSpaceId(), {}, top, why) ==
               TsMe::eOk;
    }
    // The section view below the top view, cut along the line.
    bool cut(std::vector<TsGePoint3d> line, std::string& why)
    {
        if (tskdCreateSectionView(top, {0, 1, 0}, {150, 100, 0}, view, why) != TsMe::eOk)
            return false;
        auto* s = new LineSection(view, std::move(line));
        db.addTsDbObject(section, s);
        s->close();
        return tskdSectionView(view, section, why) == TsMe::eOk;
    }
    void seen(int& regions, double& area, std::string& note)
    {
        TsKdDwgView* v = nullptr;
        if (tsdbOpenObject(v, view, TsDb::kForRead) != Tsrn::eOk)
            return;
        regions = v->hatchRegions();
        area = v->hatchArea();
        note = v->sectionNote();
        v->close();
    }
    BODY* body()
    {
        TsDb3dSolid* s = nullptr;
        tsdbOpenObject(s, solid, TsDb::kForRead);
        BODY* b = static_cast<BODY*>(s->body());
        s->close();
        return b;
    }
};

// One round of a plate with n holes: the section view made and updated, each beside
// the kernel's calls alone; false when a view could not be made.
struct Round {
    double make = 0, makeKernel = 0, update = 0, updateKernel = 0;
    int regions = 0, updatedRegions = 0;
    double area = 0, updatedArea = 0;
    bool failed = false;
};

bool round(int n, Round& r, std::string& why)
{
    Drawing d(plate(n, 200));
    const double y = firstRow(n);
    if (!d.topView(why))
        return false;
    auto t = Clock::now();
    if (!d.cut({{-110, y, 0}, {110, y, 0}}, why))
        return false;
    r.make = msSince(t);
    r.makeKernel = kernelOnly(d.body(), y);
    std::string note;
    d.seen(r.regions, r.area, note);
    {
        TsDb3dSolid* s = nullptr;
        tsdbOpenObject(s, d.solid, TsDb::kForWrite);
        s->setBody(plate(n, 220));
        s->close();
    }
    std::vector<std::string> failed;
    t = Clock::now();
    tskdUpdateViewsOf(&d.db, {d.solid}, failed);
    r.update = msSince(t);
    r.updateKernel = kernelOnly(d.body(), y, true);
    d.seen(r.updatedRegions, r.updatedArea, note);
    r.failed = !failed.empty();
    return true;
}

// Each figure is the least of three rounds (the machine is shared).
int holes()
{
    std::printf("holes  step    section ms  kernel-call ms  ratio  regions  area\n");
    for (int n : {10, 50, 100}) {
        Round best;
        std::string why;
        bool made = true;
        for (int i = 0; i < 3 && made; ++i) {
            Round r;
            made = round(n, r, why);
            if (i == 0) {
                best = r;
                continue;
            }
            best.make = std::min(best.make, r.make);
            best.makeKernel = std::min(best.makeKernel, r.makeKernel);
            best.update = std::min(best.update, r.update);
            best.updateKernel = std::min(best.updateKernel, r.updateKernel);
            best.failed = best.failed || r.failed;
        }
        if (!made) {
            std::printf("%5d  views not made: %s\n", n, why.c_str());
            continue;
        }
        std::printf("%5d  make    %10.1f  %14.1f  %5.2f  %7d  %.4f\n", n, best.make, best.makeKernel,
                    best.make / best.makeKernel, best.regions, best.area);
        std::printf("%5d  update  %10.1f  %14.1f  %5.2f  %7d  %.4f%s\n", n, best.update, best.updateKernel,
                    best.update / best.updateKernel, best.updatedRegions, best.updatedArea,
                    best.failed ? "  (a view failed)" : "");
    }
    return 0;
}

int staircase(int steps)
{
    const int k = steps / 2; // steps along y; k + 1 along x
    std::vector<TsGePoint3d> line;
    double x = -110, y = -40;
    const double dx = 220.0 / (k + 1), dy = 80.0 / (k > 0 ? k : 1);
    line.emplace_back(x, y, 0);
    for (int i = 0; i <= k; ++i) {
        x += dx;
        line.emplace_back(x, y, 0);
        if (i < k) {
            y += dy;
            line.emplace_back(x, y, 0);
        }
    }
    Drawing d(plate(0, 200));
    std::string why;
    if (!d.topView(why)) {
        std::printf("top view not made: %s\n", why.c_str());
        return 1;
    }
    const auto t = Clock::now();
    const bool made = d.cut(line, why);
    const double ms = msSince(t);
    int regions = 0;
    double area = 0;
    std::string note;
    d.seen(regions, area, note);
    std::printf("staircase of %zu segments: %s in %.1f ms, %d hatch regions of area %.4f%s%s\n", line.size() - 1,
                made ? "cut" : "not cut", ms, regions, area, note.empty() ? "" : ": ", note.c_str());
    if (!made)
        std::printf("  %s\n", why.c_str());
    return made ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    gkrbridge_install_host_hooks();
    if (argc == 3 && std::strcmp(argv[1], "--staircase") == 0) {
        const int n = std::atoi(argv[2]);
        if (n < 2 || n > 1000000) {
            std::fprintf(stderr, "--staircase takes a count of steps from 2 to 10^6\n");
            return 2;
        }
        return staircase(n);
    }
    if (argc != 1) {
        std::fprintf(stderr, "usage: bench_kd_sections [--staircase N]\n");
        return 2;
    }
    return holes();
}
