// Benchmark (not a test): the drawing manager's side of the hidden-line views. A 200 x
// 100 x 20 plate with N through holes (N = 10, 50, 100) as a host solid: a top view on
// a layout, a front and a right view projected from it and an isometric view, then the
// plate's width changed to 220 and the four views updated. Each step's time beside the
// time of the bare kernel calls for the same four views (the kernel's own ratio to the
// engine is bench_hlr's), and their ratio.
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

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {
using benchplate::Clock;
using benchplate::msSince;
using benchplate::plate;

// The same four views as the kernel's calls alone.
double kernelOnly(BODY* b, const std::vector<TsDbObjectId>& views)
{
    std::vector<std::pair<TsGeVector3d, TsGeVector3d>> frames;
    for (const TsDbObjectId& id : views) {
        TsKdDwgView* v = nullptr;
        if (tsdbOpenObject(v, id, TsDb::kForRead) != Tsrn::eOk)
            continue;
        TsGeVector3d x, z;
        v->getXZDirections(x, z);
        frames.emplace_back(v->viewDirection(), x);
        v->close();
    }
    const auto t = Clock::now();
    for (const auto& [d, x] : frames) {
        std::vector<hlr_curve> out;
        api_hidden_lines({b}, hlr_view{vector(d.x, d.y, d.z), vector(x.x, x.y, x.z)}, hlr_options{}, out);
    }
    return msSince(t);
}

int curvesOf(const std::vector<TsDbObjectId>& views)
{
    int n = 0;
    for (const TsDbObjectId& id : views) {
        TsKdDwgView* v = nullptr;
        if (tsdbOpenObject(v, id, TsDb::kForRead) != Tsrn::eOk)
            continue;
        std::vector<TsKdViewEntity*> e;
        v->getDisplay()->getViewEntities(e);
        n += static_cast<int>(e.size());
        v->close();
    }
    return n;
}
} // namespace

int main()
{
    gkrbridge_install_host_hooks();
    std::printf("holes  step    views ms  kernel-call ms  ratio  curves\n");
    for (int n : {10, 50, 100}) {
        TsDbDatabase db;
        auto* solid = new TsDb3dSolid;
        solid->setBody(plate(n, 200));
        TsDbBlockTableRecord* ms = nullptr;
        tsdbOpenObject(ms, db.modelSpaceId(), TsDb::kForWrite);
        TsDbObjectId id;
        ms->appendEntityObject(id, solid);
        ms->close();
        solid->close();

        std::vector<TsDbObjectId> views(4);
        std::string why;
        auto t = Clock::now();
        const bool made =
            tskdCreateBaseView(&db, id, {0, 0, -1}, 0.5, {150, 200, 0}, db.paperSpaceId(), {}, views[0], why) ==
                TsMe::eOk &&
            tskdCreateProjectedView(views[0], {150, 100, 0}, views[1], why) == TsMe::eOk &&
            tskdCreateProjectedView(views[1], {300, 100, 0}, views[2], why) == TsMe::eOk &&
            tskdCreateIsoView(views[0], 1, {320, 220, 0}, views[3], why) == TsMe::eOk;
        const double make = msSince(t);
        if (!made) {
            std::printf("%5d  views not made: %s\n", n, why.c_str());
            continue;
        }
        BODY* body = nullptr;
        tsdbOpenObject(solid, id, TsDb::kForRead);
        body = static_cast<BODY*>(solid->body());
        double kernel = kernelOnly(body, views);
        solid->close();
        std::printf("%5d  make    %8.1f  %14.1f  %5.2f  %6d\n", n, make, kernel, make / kernel, curvesOf(views));

        tsdbOpenObject(solid, id, TsDb::kForWrite);
        solid->setBody(plate(n, 220));
        body = static_cast<BODY*>(solid->body());
        solid->close();
        std::vector<std::string> failed;
        t = Clock::now();
        tskdUpdateViewsOf(&db, {id}, failed);
        const double update = msSince(t);
        tsdbOpenObject(solid, id, TsDb::kForRead);
        kernel = kernelOnly(static_cast<BODY*>(solid->body()), views);
        solid->close();
        std::printf("%5d  update  %8.1f  %14.1f  %5.2f  %6d%s\n", n, update, kernel, update / kernel, curvesOf(views),
                    failed.empty() ? "" : "  (a view failed)");
    }
    return 0;
}
