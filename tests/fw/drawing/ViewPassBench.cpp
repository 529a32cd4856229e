// Benchmark (not a test; run with --gtest_also_run_disabled_tests): the view update's
// centre-mark and thread passes over N tapped holes, N = 100, 1000 and 10000
// (FW_VIEW_PASS_BENCH_N lists other counts). The model is made fast: the holes are
// the modeller's tapped M10 through holes (drilled 8.5) on their own work points,
// but the part's body is made by the kernel directly, not by N updates each cutting
// a hole into a face of ever more loops: a 10 x 10 x 20 cell a hole, less a cylinder
// tagged with its hole as the hole's own compute tags its wall, the cells side by
// side in one body. The top view is made of the plain plate and then given the
// holes' rims as its curves (the body has more faces than a view projects); the
// front view is projected, up to 1000 holes. The top
// and front views are made once without annotations; each pass then runs alone
// through the view-annotation update, making its annotations and updating them
// again, and is timed. Printed: the times, the time per hole and the time over
// N log2 N, which must not grow with N.
#include "../hole/HoleTestSupport.h"

#include "drawing/FwViewAnnotations.h"
#include "drawing/annotations/TsFwCtrline.h"
#include "drawing/annotations/TsFwTapHoleDisp.h"
#include "drawing/annotations/ThreadViewRegistry.h"
#include "feature/TsFwArrayParentFeatureId.h"
#include "depid/ATTRIB_STAG.h"

#include <gkr/geometry.h>
#include <gkr/primitives.h>
#include <gkr/topology.h>
#include <kd/TsKdClDflts.h>
#include <kd/TsKdDwgView.h>
#include <kd/TsKdViewAnnotation.h>
#include <kd/TsKdViews.h>
#include <tsme/TsMeStatus.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

using Clock = std::chrono::steady_clock;
double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

constexpr double kSpacing = 10, kDrill = 4.25, kThickness = 20;

struct ManyHoles {
    int n, cols, rows;
    HolePlate g;
    std::vector<TsDbObjectId> holes;
    BODY* built = nullptr;
    // Seconds: the work points made, placed by the update, the holes made, the body.
    double points = 0, placed = 0, made = 0, body = 0;

    ManyHoles(int count, int columns)
        : n(count), cols(columns), rows((count + columns - 1) / columns),
          g(kSpacing * columns + kSpacing, kSpacing * ((count + columns - 1) / columns) + kSpacing)
    {
        auto t = Clock::now();
        std::vector<TsDbObjectId> at;
        for (int i = 0; i < n; ++i)
            at.push_back(g.workPoint(x(i), y(i)));
        points = secondsSince(t);
        t = Clock::now();
        // The work points placed by one update; the holes join afterwards, not computed.
        EXPECT_EQ(g.update(), Fw::eOk);
        placed = secondsSince(t);
        t = Clock::now();
        HoleSizes s;
        s.dia = "8.5";
        s.pointAngle = "180";
        s.majorDia = "10";
        s.tapDepth = "12";
        for (int i = 0; i < n; ++i)
            holes.push_back(g.install(new TsFwHoleFeat(DbRef__TsFwPart(g.part), TsFwHoleFeat::kDrilled,
                                                       TsFwHoleFeat::kThrough, DbRef<TsFwWorkPointSketch>(at[i]),
                                                       1, g.sizes(s), 1, 0)));
        made = secondsSince(t);
        t = Clock::now();
        // The plate as one cell a hole, 10 x 10 x 20 less its hole, the cells side by side
        // in one body, joined in pairs: a single subtraction of N cylinders, or joining
        // the cells one by one, is itself quadratic in the kernel (a face of N loops).
        std::vector<BODY*> cells;
        for (int i = 0; i < n; ++i) {
            BODY *cell = nullptr, *cyl = nullptr;
            EXPECT_TRUE(api_make_cuboid(kSpacing, kSpacing, kThickness, cell).ok());
            EXPECT_TRUE(api_apply_transf(cell, translate_transf(vector(x(i), y(i), kThickness / 2))).ok());
            EXPECT_TRUE(api_change_body_trans(cell, nullptr).ok());
            EXPECT_TRUE(make_cylinder(3 * kThickness, kDrill, kDrill, cyl).ok());
            EXPECT_TRUE(api_apply_transf(cyl, translate_transf(vector(x(i), y(i), kThickness / 2))).ok());
            EXPECT_TRUE(api_change_body_trans(cyl, nullptr).ok());
            ENTITY_LIST faces;
            api_get_faces(cyl, faces);
            for (int k = 0; k < faces.count(); ++k) {
                FACE* f = static_cast<FACE*>(faces[k]);
                const bool wall = f->geometry()->equation().type() == cone_type;
                new ATTRIB_STAG(f->geometry(), TsFwParentFeatureIdList(), DbRef__TsFwFeature(holes[i]), wall ? 1 : 3 + k);
            }
            EXPECT_TRUE(api_subtract(cyl, cell).ok());
            cells.push_back(cell);
        }
        while (cells.size() > 1) {
            std::vector<BODY*> joined;
            for (std::size_t i = 0; i + 1 < cells.size(); i += 2) {
                EXPECT_TRUE(api_combine_body(cells[i + 1], cells[i]).ok());
                joined.push_back(cells[i]);
            }
            if (cells.size() % 2 == 1)
                joined.push_back(cells.back());
            cells.swap(joined);
        }
        built = cells.front();
        body = secondsSince(t);
    }
    // The part takes the body made (views made before see the plain plate).
    void useBody()
    {
        DbRef<TsFwPart> p(g.part, TsDb::kForWrite);
        EXPECT_EQ(p->setBody(built), Tsrn::eOk);
        built = nullptr;
    }
    // The curves the top view's projection gives of the holes, its rims on the top face
    // (visible circles named by their edges), set as the view's curves: the body has
    // more faces than a view projects.
    void showRims(const TsDbObjectId& view) const
    {
        std::vector<std::pair<std::int32_t, std::unique_ptr<TsKdViewEntity>>> rims;
        {
            DbRef<TsFwPart> p(g.part, TsDb::kForRead);
            const std::vector<ENTITY*>& edges = p->getBody()->entities(GK_EDGE);
            for (std::size_t i = 0; i < edges.size(); ++i) {
                const auto* e = static_cast<EDGE*>(edges[i]);
                if (e->geometry() == nullptr || e->geometry()->equation().type() != ellipse_type)
                    continue;
                const auto& c = static_cast<const ellipse&>(e->geometry()->equation());
                if (std::fabs(c.centre.z() - kThickness) > 1e-9)
                    continue;
                auto rim = std::make_unique<TsKdViewEdgeCircle>(TsGePoint3d(c.centre.x(), c.centre.y(), kThickness),
                                                                c.major_axis.len());
                rim->setSourceSubentPath(TsDbFullSubentPath(std::vector<TsDbObjectId>{g.part},
                                                            TsDbSubentId(TsDb::kEdgeSubentType,
                                                                         static_cast<std::intptr_t>(i) + 1)));
                rims.emplace_back(0, std::move(rim));
            }
        }
        EXPECT_EQ(rims.size(), static_cast<std::size_t>(n));
        DbRef<TsKdDwgView> v(view, TsDb::kForWrite);
        v->getDisplay()->replaceViewEntities(std::move(rims));
    }
    // The kernel indexes a body's topology at its first query, once (linear in its size):
    // done here and timed apart, so that the passes' figures are of the passes alone
    // whether or not a projection queried the body before them.
    double indexBody() const
    {
        const auto t = Clock::now();
        DbRef<TsFwPart> p(g.part, TsDb::kForRead);
        for (ENTITY* e : p->getBody()->entities(GK_EDGE)) {
            auto* edge = static_cast<EDGE*>(e);
            FACE *f1 = nullptr, *f2 = nullptr;
            edge_manifold_faces(edge, f1, f2);
            (void)edge->coedge();
            (void)edge->geometry();
        }
        for (ENTITY* f : p->getBody()->entities(GK_FACE))
            (void)static_cast<FACE*>(f)->geometry();
        return secondsSince(t);
    }
    double x(int i) const { return kSpacing * (i % cols + 1); }
    double y(int i) const { return kSpacing * (i / cols + 1); }
    TsDbObjectId view(const TsGeVector3d& dir) const
    {
        TsKdViewOptions o;
        o.centerLines = true;
        o.threads = true;
        o.hiddenLineMode = 1;
        const double scale = std::min(1.0, 250 / (kSpacing * (std::max(cols, rows) + 1)));
        TsDbObjectId v;
        std::string why;
        EXPECT_EQ(tskdCreateBaseView(g.db, g.part, dir, scale, {200, 150, 0}, g.db->paperSpaceId(), o, v, why),
                  TsMe::eOk)
            << why;
        return v;
    }
};

// The pass of the flag (2 centre lines, 1 threads) over the view, in seconds.
double pass(const TsDbObjectId& part, const TsDbObjectId& view, int flag)
{
    DbRef<TsKdDwgView> v(view, TsDb::kForWrite);
    const auto t = Clock::now();
    EXPECT_EQ(FwDrawing::updateViewAnnotations(part, *v.get(), flag), Tsrn::eOk);
    return secondsSince(t);
}

std::size_t count(const TsDbObjectId& view, TsRxClass* cls) { return tskdGetAllAnnotations(view, cls).size(); }

} // namespace

TEST(ThreadViewsBench, DISABLED_CentreMarkAndThreadPassesOfManyHoles)
{
    std::vector<int> counts{100, 1000, 10000};
    if (const char* env = std::getenv("FW_VIEW_PASS_BENCH_N")) {
        counts.clear();
        std::istringstream in(env);
        for (int n = 0; in >> n;)
            if (n > 0 && n <= 100000)
                counts.push_back(n);
    }
    TsKdClDflts::reset();
    for (const int n : counts) {
        const int cols = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
        auto t = Clock::now();
        ManyHoles m(n, cols);
        const double model = secondsSince(t);
        t = Clock::now();
        const TsDbObjectId top = m.view({0, 0, -1});
        m.useBody();
        m.showRims(top);
        const double topView = secondsSince(t);
        // The front view's projection (hidden curves of N holes) grows faster than N
        // squared and sees only a column's worth of holes: made up to 1000 holes.
        t = Clock::now();
        const TsDbObjectId front = n <= 1000 ? m.view({0, 1, 0}) : TsDbObjectId();
        const double frontView = secondsSince(t);
        const double indexed = m.indexBody();
        std::printf("N %5d: model %.1f s (work points %.1f, placed %.1f, holes %.1f, body %.1f), top view %.1f s, "
                    "front view %.1f s, body indexed %.2f s\n",
                    n, model, m.points, m.placed, m.made, m.body, topView, frontView, indexed);
        std::fflush(stdout);
        const double marksMade = pass(m.g.part, top, 2), marksUpdated = pass(m.g.part, top, 2);
        const double circlesMade = pass(m.g.part, top, 1), circlesUpdated = pass(m.g.part, top, 1);
        double linesMade = 0, linesUpdated = 0, threadLinesMade = 0, threadLinesUpdated = 0;
        if (!front.isNull()) {
            linesMade = pass(m.g.part, front, 2), linesUpdated = pass(m.g.part, front, 2);
            threadLinesMade = pass(m.g.part, front, 1), threadLinesUpdated = pass(m.g.part, front, 1);
        }
        // Every hole seen end-on has its mark and thread circle; seen from the side the
        // holes of one column are one axis on the sheet.
        EXPECT_EQ(count(top, TsFwBullsEyeCl::desc()), static_cast<std::size_t>(n));
        EXPECT_EQ(count(top, TsFwTapHoleDisp::desc()), static_cast<std::size_t>(n));
        const std::size_t frontLines = front.isNull() ? 0 : count(front, TsFwLineCl::desc());
        const std::size_t frontThreads = front.isNull() ? 0 : count(front, TsFwTapHoleDisp::desc());
        const double nlogn = n * std::log2(static_cast<double>(n));
        const auto row = [&](const char* what, double made, double updated) {
            std::printf("N %5d: %-22s made %8.3f s (%6.1f us a hole, %5.2f us / N log2 N), updated %8.3f s "
                        "(%6.1f us a hole, %5.2f us / N log2 N)\n",
                        n, what, made, 1e6 * made / n, 1e6 * made / nlogn, updated, 1e6 * updated / n,
                        1e6 * updated / nlogn);
        };
        row("top centre marks", marksMade, marksUpdated);
        if (!front.isNull())
            row("front centre lines", linesMade, linesUpdated);
        row("top thread circles", circlesMade, circlesUpdated);
        if (front.isNull())
            continue;
        row("front thread lines", threadLinesMade, threadLinesUpdated);
        std::printf("N %5d: front view: %zu centre lines, %zu thread annotations\n", n, frontLines, frontThreads);
        std::fflush(stdout);
    }
    TsKdClDflts::reset();
}

// Benchmark: the thread records of N instances of one array of holes, each found
// or made by its id (the array's link with the instance's number) as the thread
// pass does for every face it meets; each instance is listed apart, so the time a
// record stays flat as N grows (one list of all instances searched pairwise grew
// with N).
TEST(ThreadViewsBench, DISABLED_RecordsOfArrayInstancesAreFoundWithoutPairwiseSearch)
{
    HolePlate g;
    const TsDbObjectId array = g.workPoint(10, 10);
    for (const int n : {100, 1000, 10000}) {
        TsFwThreadViewRegistry& registry = TsFwThreadViewRegistry::instance();
        registry.clear();
        const std::vector<TsDbObjectId> path{g.part};
        std::vector<TsFwFeatureId> ids;
        for (int i = 1; i <= n; ++i) {
            TsFwFeatureId id(TsFwParentFeatureIdList(), DbRef__TsFwFeature(g.plate), 0);
            id.push(TsFwArrayParentFeatureId(DbRef__TsFwFeature(array), i));
            ids.push_back(id);
        }
        const auto t = Clock::now();
        for (int round = 0; round < 2; ++round)
            for (const TsFwFeatureId& id : ids)
                ASSERT_NE(findOrAddThreadRecord(path, id, false), nullptr);
        const double s = secondsSince(t);
        EXPECT_EQ(registry.size(), static_cast<std::size_t>(n));
        std::printf("N %5d: %d records made and found again in %.4f s (%.2f us a record)\n", n, n, s, 1e6 * s / (2 * n));
        registry.clear();
    }
}
