// A sketch of N points in a chain (the first fixed, each on the one before)
// through the constraint group, beside the solver alone on the same model:
// build, first solve, re-solve after one point moved. Not a test: it prints
// a table; the group's overhead is its time over the solver's.
#include "../SketchFixture.h"

#include <dcm/DcmCallbacks.h>
#include <dcm/dimension_system.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

struct Times {
    double build = 0, first = 0, again = 0;
};

// The solver alone: points and coincidences of plain structures.
struct BarePoint {
    double x, y;
};
struct BareDim {
    int type = DCM_COINCIDENT;
};
DCM_callbacks bareCallbacks()
{
    DCM_callbacks t{};
    t.g_identify = [](void*) { return static_cast<int>(DCM_POINT); };
    t.point_point = [](double pt[2], void* ag) {
        pt[0] = static_cast<BarePoint*>(ag)->x;
        pt[1] = static_cast<BarePoint*>(ag)->y;
    };
    t.transform = [](double m[3][3], void* ag) {
        auto* p = static_cast<BarePoint*>(ag);
        const double x = m[0][0] * p->x + m[0][1] * p->y + m[0][2];
        const double y = m[1][0] * p->x + m[1][1] * p->y + m[1][2];
        p->x = x, p->y = y;
    };
    t.dimension_type = [](void* ad) { return static_cast<BareDim*>(ad)->type; };
    t.dimension_value = [](void*) { return 0.0; };
    // Curves the model does not hold.
    t.line_point = t.circle_center = t.ellipse_center = t.point_point;
    t.line_direction = t.ellipse_direction = [](double d[2], void*) { d[0] = 1, d[1] = 0; };
    t.circle_radius = t.ellipse_major_radius = t.ellipse_minor_radius = [](void*) { return 0.0; };
    t.parametric_limits = [](double* a, double* b, void*) { return *a = *b = 0, 0; };
    t.parametric_period = [](void*) { return 0.0; };
    t.parametric_evaluator = [](double[2], double[2], double[2], void*, double) {};
    t.set_radius = t.set_major_radius = t.set_minor_radius = [](double, void*) {};
    t.directed_distance = [](void*, double[2], void** ref) { return *ref = nullptr, 0; };
    return t;
}

Times bare(int n)
{
    const DCM_callbacks table = bareCallbacks();
    DCM_register_callbacks(&table);
    Times t;
    std::vector<BarePoint> points(static_cast<std::size_t>(n));
    std::vector<BareDim> dims(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        points[static_cast<std::size_t>(i)] = {double(i), 0.5 * i};
    auto start = Clock::now();
    dimension_system solver;
    std::vector<g_node*> g(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        g[static_cast<std::size_t>(i)] = solver.DCM_add_g(&points[static_cast<std::size_t>(i)]);
    solver.DCM_fix(g[0]);
    for (int i = 1; i < n; ++i)
        solver.DCM_add_d(&dims[static_cast<std::size_t>(i)], g[static_cast<std::size_t>(i - 1)],
                         g[static_cast<std::size_t>(i)]);
    t.build = msSince(start);
    start = Clock::now();
    solver.DCM_re_evaluate(0, nullptr, 1, 1);
    t.first = msSince(start);
    points[static_cast<std::size_t>(n / 2)] = {-7.0, 3.0};
    start = Clock::now();
    solver.DCM_re_evaluate(0, nullptr, 1, 1);
    t.again = msSince(start);
    if (std::fabs(points[static_cast<std::size_t>(n - 1)].x) > 1e-9 ||
        std::fabs(points[static_cast<std::size_t>(n / 2)].y) > 1e-9)
        std::printf("solver alone, %d points: the chain did not close\n", n);
    DCM_register_named_callbacks();
    return t;
}

Times group(int n)
{
    SketchFixture f;
    Times t;
    auto start = Clock::now();
    std::vector<DbRef<TsFwConstrainedGeometry>> points;
    for (int i = 0; i < n; ++i)
        points.push_back(f.addPoint(double(i), 0.5 * i));
    f.constrain<TsFwFixedConstraint>(points[0]);
    for (int i = 1; i < n; ++i)
        f.constrain<TsFwPointCoincidenceConstr>(points[static_cast<std::size_t>(i - 1)],
                                                points[static_cast<std::size_t>(i)]);
    t.build = msSince(start);
    start = Clock::now();
    if (solveConstraintGroup(f.groupRef(), false) != Fw::eOk)
        std::printf("group, %d points: the first solve failed\n", n);
    t.first = msSince(start);
    {
        DbRef<TsFwConstrainedGeometry> node(points[static_cast<std::size_t>(n / 2)].id(), TsDb::kForRead);
        DbRef<TsFwVirtualPoint> record(node->refTsFwVirtualGeometry().id(), TsDb::kForWrite);
        record->setPoint(TsGePoint3d(-7, 3, 0));
    }
    start = Clock::now();
    if (solveConstraintGroup(f.groupRef(), false) != Fw::eOk)
        std::printf("group, %d points: the second solve failed\n", n);
    t.again = msSince(start);
    if (f.pointOf(points.back()) != TsGePoint3d(0, 0, 0))
        std::printf("group, %d points: the chain did not close\n", n);
    return t;
}

} // namespace

int main()
{
    std::printf("%6s | %-26s | %-26s | %s\n", "points", "group ms: build/solve/again", "solver ms: build/solve/again",
                "overhead (solves)");
    for (const int n : {200, 1000}) {
        const Times g = group(n), s = bare(n);
        std::printf("%6d | %7.1f %8.1f %8.1f | %7.1f %8.1f %8.1f | %+.0f%% / %+.0f%%\n", n, g.build, g.first, g.again,
                    s.build, s.first, s.again, 100.0 * (g.first - s.first) / s.first,
                    100.0 * (g.again - s.again) / s.again);
    }
    return 0;
}
