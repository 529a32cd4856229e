// A closed staircase of N lines (steps along x and y in turn, then back along
// the top and down the side) made the way a user makes it: LINE, KVSKETCH (the
// curves converted, their corners joined, each line made horizontal or
// vertical, the sketch solved), KVPARDIM on the first step, KVMODDIM to a new
// length. Beside it the solver alone on the same equations: the same points,
// lines, coincidences, directions and length. Not a test: it prints a table,
// best of --runs runs, and a ratio only where both sides end with the same
// corners and meet their equations. With --polyline the staircase is one closed
// lightweight polyline of N segments (PLINE) that KVPROFILE explodes into the
// sketch's lines (sizes 100, 1000 and 5000 unless --sizes names one). With
// --circles a row of N circles is sketched and KVPARDIM gives each its diameter
// and each its horizontal distance to its neighbour's centre (2N - 1 dimensions
// in one command, sizes 50, 200 and 800 unless --sizes names one), beside the
// solver alone making the same additions one by one (the centre points, their
// concentric ties, the radii and the distances, each followed by a re-solve):
// time per dimension and the ratio, and the nodes whose glyphs were worked out
// per dimension (--no-kept-glyphs: every node at every show).

#include "PartFixture.h"

#include "sketch/FwSketchGlyphCache.h"

#include <dcm/DcmCallbacks.h>
#include <dcm/dimension_system.h>

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/entities/TsDbCircle.h>
#include <tsdb/entities/TsDbDimension.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsme/TsMeObject.h>
#include "app/TsFwAppl.h"
#include "sketch/commands/FwModifyDimension.h"
#include "sketch/commands/FwParametricDimension.h"
#include "sketch/commands/FwSketchCommand.h"

#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

int gRuns = 3;
std::vector<int> gSizes = {50, 200, 1000};
bool gPolyline = false;
bool gCircles = false;
constexpr double kGap = 20.0, kRadius = 5.0; // circle i at (i kGap, 0)

constexpr double kStep = 10.0;
constexpr double kFirst = 13.0; // the first step's new length

struct P {
    double x, y;
};

// Corner i starts line i; line N - 1 closes the chain at corner 0.
std::vector<P> staircase(int n)
{
    std::vector<P> c;
    double x = 0, y = 0;
    for (int i = 0; i < n - 2; ++i) {
        c.push_back({x, y});
        (i % 2 == 0 ? x : y) += kStep;
    }
    c.push_back({x, y});
    c.push_back({0, y});
    return c;
}

// How far the corners are from closing the chain with every line level or
// upright and the first one kFirst long (lines given by their ends).
double residual(const std::vector<P>& a, const std::vector<P>& b, double first)
{
    const std::size_t n = a.size();
    double r = std::fabs(std::hypot(b[0].x - a[0].x, b[0].y - a[0].y) - first);
    for (std::size_t i = 0; i < n; ++i) {
        const P& next = a[(i + 1) % n];
        r = std::max(r, std::hypot(b[i].x - next.x, b[i].y - next.y));
        // Steps along x first, then along y; the last two go back along x, then y.
        const bool level = i + 2 < n ? i % 2 == 0 : i == n - 2;
        r = std::max(r, std::fabs(level ? b[i].y - a[i].y : b[i].x - a[i].x));
    }
    return r;
}

struct Side {
    double sketch = 0, add = 0, change = 0; // ms
    double residual = 1e300;
    std::vector<P> corners;
    bool ok = false;
};

// ---- the solver alone ----
struct BareGeo {
    int type;
    double p[2], d[2];
    double r = 0; // a circle's radius
};
struct BareDim {
    int type;
    double value;
    double dir[2];
};
BareGeo& geoOf(void* ag) { return *static_cast<BareGeo*>(ag); }

DCM_callbacks bareCallbacks()
{
    DCM_callbacks t{};
    t.g_identify = [](void* ag) { return geoOf(ag).type; };
    t.point_point = t.line_point = t.circle_center =
        t.ellipse_center = [](double pt[2], void* ag) { pt[0] = geoOf(ag).p[0], pt[1] = geoOf(ag).p[1]; };
    t.line_direction =
        t.ellipse_direction = [](double d[2], void* ag) { d[0] = geoOf(ag).d[0], d[1] = geoOf(ag).d[1]; };
    t.circle_radius = [](void* ag) { return geoOf(ag).r; };
    t.ellipse_major_radius = t.ellipse_minor_radius = [](void*) { return 0.0; };
    t.parametric_limits = [](double* a, double* b, void*) { return *a = *b = 0, 0; };
    t.parametric_period = [](void*) { return 0.0; };
    t.parametric_evaluator = [](double[2], double[2], double[2], void*, double) {};
    t.transform = [](double m[3][3], void* ag) {
        BareGeo& g = geoOf(ag);
        const double x = m[0][0] * g.p[0] + m[0][1] * g.p[1] + m[0][2];
        const double y = m[1][0] * g.p[0] + m[1][1] * g.p[1] + m[1][2];
        const double dx = m[0][0] * g.d[0] + m[0][1] * g.d[1];
        const double dy = m[1][0] * g.d[0] + m[1][1] * g.d[1];
        g.p[0] = x, g.p[1] = y, g.d[0] = dx, g.d[1] = dy;
    };
    t.set_radius = [](double r, void* ag) { geoOf(ag).r = r; };
    t.set_major_radius = t.set_minor_radius = [](double, void*) {};
    t.dimension_type = [](void* ad) { return static_cast<BareDim*>(ad)->type; };
    t.dimension_value = [](void* ad) { return static_cast<BareDim*>(ad)->value; };
    t.directed_distance = [](void* ad, double dir[2], void** ref) {
        *ref = nullptr;
        const BareDim& d = *static_cast<BareDim*>(ad);
        dir[0] = d.dir[0], dir[1] = d.dir[1];
        return d.dir[0] != 0 || d.dir[1] != 0 ? 1 : 0;
    };
    return t;
}

Side bare(int n)
{
    const std::vector<P> c = staircase(n);
    const DCM_callbacks table = bareCallbacks();
    DCM_register_callbacks(&table);
    Side s;
    std::deque<BareGeo> geos;
    std::deque<BareDim> dims;
    dimension_system ds;
    auto start = Clock::now();
    // The sketch's datum lines, held.
    g_node* datum[2] = {ds.DCM_add_g(&geos.emplace_back(BareGeo{DCM_LINE, {0, 0}, {1, 0}})),
                        ds.DCM_add_g(&geos.emplace_back(BareGeo{DCM_LINE, {0, 0}, {0, 1}}))};
    ds.DCM_fix(datum[0]);
    ds.DCM_fix(datum[1]);
    std::vector<g_node*> lines, points;
    std::vector<BareGeo*> ends;
    for (int i = 0; i < n; ++i) {
        const P a = c[static_cast<std::size_t>(i)], b = c[static_cast<std::size_t>((i + 1) % n)];
        const double l = std::hypot(b.x - a.x, b.y - a.y);
        lines.push_back(
            ds.DCM_add_g(&geos.emplace_back(BareGeo{DCM_LINE, {a.x, a.y}, {(b.x - a.x) / l, (b.y - a.y) / l}})));
    }
    for (int i = 0; i < n; ++i) {
        BareGeo& p = geos.emplace_back(
            BareGeo{DCM_POINT, {c[static_cast<std::size_t>(i)].x, c[static_cast<std::size_t>(i)].y}, {1, 0}});
        ends.push_back(&p);
        points.push_back(ds.DCM_add_g(&p));
    }
    for (int i = 0; i < n; ++i) {
        ds.DCM_add_d(&dims.emplace_back(BareDim{DCM_COINCIDENT, 0, {0, 0}}), points[static_cast<std::size_t>(i)],
                     lines[static_cast<std::size_t>((i + n - 1) % n)]);
        ds.DCM_add_d(&dims.emplace_back(BareDim{DCM_COINCIDENT, 0, {0, 0}}), points[static_cast<std::size_t>(i)],
                     lines[static_cast<std::size_t>(i)]);
    }
    for (int i = 0; i < n; ++i) {
        const bool level = i + 2 < n ? i % 2 == 0 : i == n - 2;
        ds.DCM_add_d(&dims.emplace_back(BareDim{DCM_PARALLEL, 0, {0, 0}}), lines[static_cast<std::size_t>(i)],
                     datum[level ? 0 : 1]);
    }
    s.ok = ds.DCM_evaluate(0, nullptr, 1) == 1;
    s.sketch = msSince(start);
    // The first step's length, along it.
    BareDim& length = dims.emplace_back(BareDim{DCM_DISTANCE, kStep, {1, 0}});
    start = Clock::now();
    ds.DCM_add_d(&length, points[0], points[1]);
    s.ok = ds.DCM_re_evaluate(0, nullptr, 1, 1) == 1 && s.ok;
    s.add = msSince(start);
    length.value = kFirst;
    start = Clock::now();
    s.ok = ds.DCM_re_evaluate(0, nullptr, 1, 1) == 1 && s.ok;
    s.change = msSince(start);
    for (const BareGeo* p : ends)
        s.corners.push_back({p->p[0], p->p[1]});
    std::vector<P> b(s.corners.begin() + 1, s.corners.end());
    b.push_back(s.corners[0]);
    s.residual = residual(s.corners, b, kFirst);
    return s;
}

// The row of circles: the datum lines held, the circles solved once (the
// sketch); then, one addition and one re-solve at a time, each circle's radius
// and, from the second on, its centre's horizontal distance to the last one's
// (a centre point tied to a circle when first needed, as the sketch makes it).
Side bareCircles(int n)
{
    const DCM_callbacks table = bareCallbacks();
    DCM_register_callbacks(&table);
    Side s;
    std::deque<BareGeo> geos;
    std::deque<BareDim> dims;
    dimension_system ds;
    auto start = Clock::now();
    g_node* datum[2] = {ds.DCM_add_g(&geos.emplace_back(BareGeo{DCM_LINE, {0, 0}, {1, 0}})),
                        ds.DCM_add_g(&geos.emplace_back(BareGeo{DCM_LINE, {0, 0}, {0, 1}}))};
    ds.DCM_fix(datum[0]);
    ds.DCM_fix(datum[1]);
    std::vector<g_node*> circles;
    std::vector<BareGeo*> shapes;
    for (int i = 0; i < n; ++i) {
        BareGeo& c = geos.emplace_back(BareGeo{DCM_CIRCLE, {i * kGap, 0}, {1, 0}, kRadius});
        shapes.push_back(&c);
        circles.push_back(ds.DCM_add_g(&c));
    }
    s.ok = ds.DCM_evaluate(0, nullptr, 1) == 1;
    s.sketch = msSince(start);
    std::vector<g_node*> centres(static_cast<std::size_t>(n), nullptr);
    const auto centre = [&](int i) {
        g_node*& c = centres[static_cast<std::size_t>(i)];
        if (c == nullptr) {
            c = ds.DCM_add_g(&geos.emplace_back(BareGeo{DCM_POINT, {i * kGap, 0}, {1, 0}}));
            ds.DCM_add_d(&dims.emplace_back(BareDim{DCM_CONCENTRIC, 0, {0, 0}}), c,
                         circles[static_cast<std::size_t>(i)]);
        }
        return c;
    };
    start = Clock::now();
    for (int i = 0; i < n; ++i) {
        ds.DCM_add_r(&dims.emplace_back(BareDim{DCM_RADIUS, kRadius, {0, 0}}), circles[static_cast<std::size_t>(i)]);
        s.ok = ds.DCM_re_evaluate(0, nullptr, 1, 1) == 1 && s.ok;
        if (i == 0)
            continue;
        g_node* a = centre(i - 1);
        g_node* b = centre(i);
        ds.DCM_add_d(&dims.emplace_back(BareDim{DCM_DISTANCE, kGap, {1, 0}}), a, b);
        s.ok = ds.DCM_re_evaluate(0, nullptr, 1, 1) == 1 && s.ok;
    }
    s.add = msSince(start);
    for (const BareGeo* c : shapes)
        s.corners.push_back({c->p[0], c->p[1]});
    s.residual = 0;
    for (int i = 0; i < n; ++i)
        s.residual = std::max(s.residual, std::hypot(s.corners[static_cast<std::size_t>(i)].x - i * kGap,
                                                     s.corners[static_cast<std::size_t>(i)].y));
    return s;
}

// The solver's callbacks are the process's: the solver alone runs in a process
// of its own, so the sketch code's stay registered here. The process is spawned
// afresh from this program, not forked: a fork would leave every page of this
// heap copy-on-write, and the modeller's next run would pay a fault per page.
void bareChild(int n, int fd)
{
    // Best of the runs, each on a fresh solver.
    Side r = gCircles ? bareCircles(n) : bare(n);
    for (int k = 1; k < gRuns; ++k) {
        const Side again = gCircles ? bareCircles(n) : bare(n);
        r.sketch = std::min(r.sketch, again.sketch);
        r.add = std::min(r.add, again.add);
        r.change = std::min(r.change, again.change);
        r.ok = r.ok && again.ok;
    }
    const double head[5] = {r.sketch, r.add, r.change, r.residual, r.ok ? 1.0 : 0.0};
    bool ok = write(fd, head, sizeof head) == static_cast<ssize_t>(sizeof head);
    const std::size_t bytes = r.corners.size() * sizeof(P);
    ok = ok && write(fd, r.corners.data(), bytes) == static_cast<ssize_t>(bytes);
    std::exit(ok ? 0 : 1);
}

Side bareApart(int n)
{
    Side s;
    int fds[2];
    if (pipe(fds) != 0)
        return s;
    const std::string size = std::to_string(n), runs = std::to_string(gRuns), out = std::to_string(fds[1]);
    char self[] = "/proc/self/exe";
    char flag[] = "--bare";
    char circles[] = "--bare-circles";
    std::vector<char*> args = {self, gCircles ? circles : flag, const_cast<char*>(size.c_str()),
                               const_cast<char*>(runs.c_str()), const_cast<char*>(out.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, self, &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return s;
    }
    double head[5];
    std::size_t got = 0;
    const auto readAll = [&](void* to, std::size_t bytes) {
        got = 0;
        while (got < bytes) {
            const ssize_t k = read(fds[0], static_cast<char*>(to) + got, bytes - got);
            if (k <= 0)
                return false;
            got += static_cast<std::size_t>(k);
        }
        return true;
    };
    if (readAll(head, sizeof head)) {
        s.corners.resize(static_cast<std::size_t>(n));
        if (readAll(s.corners.data(), s.corners.size() * sizeof(P))) {
            s.sketch = head[0], s.add = head[1], s.change = head[2], s.residual = head[3], s.ok = head[4] != 0;
        } else {
            s.corners.clear();
        }
    }
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return s;
}

std::string pointText(const P& p)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g,%.17g", p.x, p.y);
    return buf;
}

class SketchBench : public PartFixture {
public:
    void TestBody() override {}
    using PartFixture::SetUp;
    using PartFixture::TearDown;

    static void run(const char* name, void (*fn)(), std::initializer_list<std::string> answers)
    {
        for (const std::string& a : answers)
            TsRnInput::instance().push(a);
        TsRnOutput::instance().clear();
        TsRnCommandRunner::invoke(name, fn);
        TsRnInput::instance().clear();
    }
    static bool said(const char* piece) { return TsRnOutput::instance().text().find(piece) != std::string::npos; }

    std::vector<TsDbObjectId> entities() const { return modelSpaceEntities(); }

    static void runAll(const char* name, void (*fn)(), const std::vector<std::string>& answers)
    {
        runCommand(name, fn, answers);
    }

    // The row of circles sketched, then one KVPARDIM giving each its diameter
    // (placed beside it) and its distance to the last one's centre (placed below
    // both), each value the measured one. `add` is the whole command; ok when
    // every dimension was made and no circle moved.
    Side throughCircles(int n)
    {
        Side s;
        for (int i = 0; i < n; ++i)
            if (!command({"CIRCLE", pointText({i * kGap, 0}), std::to_string(kRadius)}))
                return s;
        const std::vector<TsDbObjectId> circles = entities();
        if (circles.size() != static_cast<std::size_t>(n))
            return s;
        const DbRef__TsFwPart part = boxPart("-100,-100,-10", "-90,-90,-5");
        {
            DbRef<TsFwAppl> appl(TsFwAppl::getAppl(db()).id(), TsDb::kForWrite);
            if (!appl.isOpen() || part.isNull())
                return s;
            appl->setActivePart(DbRef<TsFwPart>(part.id()));
        }
        // No relations read into the drawing (equal radii): the dimensions alone
        // hold the circles, as the solver alone is given them.
        if (!command({"SETVAR", "KVRULEMODE", "0"}))
            return s;
        auto start = Clock::now();
        run("KVSKETCH", [] { onSketchTDS(); }, {"ALL", ""});
        s.sketch = msSince(start);
        const bool sketched = said(("Sketch made of " + std::to_string(n) + " curves").c_str());
        std::vector<std::string> answers;
        const auto h = [&](int i) { return circles[static_cast<std::size_t>(i)].handle().toString(); };
        for (int i = 0; i < n; ++i) {
            answers.insert(answers.end(), {h(i), pointText({i * kGap + 8, 8}), ""});
            if (i > 0)
                answers.insert(answers.end(), {h(i - 1), h(i), pointText({i * kGap - kGap / 2, -12}), ""});
        }
        answers.push_back("");
        start = Clock::now();
        runAll("KVPARDIM", [] { onParDimTDS(); }, answers);
        s.add = msSince(start);
        int made = 0;
        for (const TsDbObjectId& id : entities())
            if (TsDbDimension::cast(tsmePeekObject(id)) != nullptr)
                ++made;
        s.residual = 0;
        for (int i = 0; i < n; ++i) {
            DbRef<TsDbCircle> c(circles[static_cast<std::size_t>(i)], TsDb::kForRead);
            if (!c.isOpen())
                return s;
            s.corners.push_back({c->center().x, c->center().y});
            s.residual = std::max(s.residual, std::hypot(c->center().x - i * kGap, c->center().y));
        }
        s.ok = sketched && made == 2 * n - 1;
        if (!s.ok)
            std::printf("%d of %d dimensions made\n%s\n", made, 2 * n - 1, TsRnOutput::instance().text().c_str());
        return s;
    }

    Side through(int n)
    {
        const std::vector<P> c = staircase(n);
        Side s;
        std::vector<std::string> line = {gPolyline ? "PLINE" : "LINE"};
        for (const P& p : c)
            line.push_back(pointText(p));
        line.push_back("C");
        if (!command(line))
            return s;
        std::vector<TsDbObjectId> lines = entities();
        if (lines.size() != (gPolyline ? 1u : static_cast<std::size_t>(n)))
            return s;
        // The active part the sketch joins (KVNEW on a box aside).
        const DbRef__TsFwPart part = boxPart("-100,-100,-10", "-90,-90,-5");
        {
            DbRef<TsFwAppl> appl(TsFwAppl::getAppl(db()).id(), TsDb::kForWrite);
            if (!appl.isOpen() || part.isNull())
                return s;
            appl->setActivePart(DbRef<TsFwPart>(part.id()));
        }
        auto start = Clock::now();
        if (gPolyline)
            run("KVPROFILE", [] { onSketchTDS(true); }, {"ALL", ""});
        else
            run("KVSKETCH", [] { onSketchTDS(); }, {"ALL", ""});
        s.sketch = msSince(start);
        if (gPolyline) {
            // The polyline's segments, in its order, stand for it now.
            lines.clear();
            for (const TsDbObjectId& id : entities())
                if (TsDbLine::cast(tsmePeekObject(id)) != nullptr)
                    lines.push_back(id);
            if (lines.size() != static_cast<std::size_t>(n))
                return s;
        }
        const bool sketched = said(("Sketch made of " + std::to_string(n) + " curves").c_str());
        const std::string place = pointText({kStep / 2, -kStep / 2});
        start = Clock::now();
        run("KVPARDIM", [] { onParDimTDS(); }, {lines[0].handle().toString(), "", place, std::to_string(kStep), ""});
        s.add = msSince(start);
        const TsDbObjectId dimension = lastEntity();
        const bool added = dimension != lines.back() && !said("nothing was added");
        start = Clock::now();
        run("KVMODDIM", [] { onModDimTDS(); }, {dimension.handle().toString(), std::to_string(kFirst), ""});
        s.change = msSince(start);
        std::vector<P> b;
        for (int i = 0; i < n; ++i) {
            DbRef<TsDbLine> l(lines[static_cast<std::size_t>(i)], TsDb::kForRead);
            if (!l.isOpen())
                return s;
            s.corners.push_back({l->startPoint().x, l->startPoint().y});
            b.push_back({l->endPoint().x, l->endPoint().y});
        }
        s.residual = residual(s.corners, b, kFirst);
        s.ok = sketched && added;
        if (!s.ok)
            std::printf("%s\n", TsRnOutput::instance().text().c_str());
        return s;
    }
};

double apart(const std::vector<P>& a, const std::vector<P>& b)
{
    if (a.size() != b.size())
        return 1e300;
    double d = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        d = std::max(d, std::hypot(a[i].x - b[i].x, a[i].y - b[i].y));
    return d;
}

} // namespace

TEST(Bench, Circles)
{
    if (!gCircles)
        GTEST_SKIP() << "--circles";
    std::printf("%5s | %6s | %12s | %12s | %13s | %6s | %11s | %s\n", "N", "dims", "ours ms", "solver ms",
                "us/dim ours", "ratio", "glyph nodes", "same centres");
    for (const int n : gSizes) {
        Side best, ref;
        best.add = ref.add = 1e300;
        bool same = true;
        std::uint64_t glyphNodes = 0;
        for (int r = 0; r < gRuns; ++r) {
            SketchBench f;
            f.SetUp();
            const std::uint64_t before = FwSketchGlyphCache::nodesWorkedOut();
            const Side ours = f.throughCircles(n);
            glyphNodes = FwSketchGlyphCache::nodesWorkedOut() - before;
            f.TearDown();
            const Side solver = bareApart(n);
            same = same && ours.ok && solver.ok && apart(ours.corners, solver.corners) <= 1e-6;
            best.add = std::min(best.add, ours.add);
            ref.add = std::min(ref.add, solver.add);
        }
        const int dims = 2 * n - 1;
        char ratio[16] = "  --  ";
        if (same)
            std::snprintf(ratio, sizeof ratio, "%6.2f", best.add / ref.add);
        std::printf("%5d | %6d | %12.2f | %12.2f | %13.1f | %6s | %7.1f/dim | %s\n", n, dims, best.add, ref.add,
                    1e3 * best.add / dims, ratio, static_cast<double>(glyphNodes) / dims,
                    same ? "yes" : "NO (no ratio)");
        std::fflush(stdout);
    }
}

TEST(Bench, Staircase)
{
    if (gCircles)
        GTEST_SKIP() << "--circles";
    std::printf("%5s | %-26s | %10s | %10s | %6s | %9s | %-19s | %s\n", "N", "case", "ours ms", "solver ms", "ratio",
                "us/curve", "residual ours/solver", "same corners");
    for (const int n : gSizes) {
        Side best, ref;
        best.sketch = best.add = best.change = ref.sketch = ref.add = ref.change = 1e300;
        bool same = true;
        double gap = 0;
        for (int r = 0; r < gRuns; ++r) {
            SketchBench f;
            f.SetUp();
            const Side ours = f.through(n);
            f.TearDown();
            const Side solver = bareApart(n);
            gap = std::max(gap, apart(ours.corners, solver.corners));
            same = same && ours.ok && solver.ok && gap <= 1e-6 && ours.residual <= 1e-6 && solver.residual <= 1e-6;
            best.sketch = std::min(best.sketch, ours.sketch);
            best.add = std::min(best.add, ours.add);
            best.change = std::min(best.change, ours.change);
            best.residual = ours.residual;
            ref.sketch = std::min(ref.sketch, solver.sketch);
            ref.add = std::min(ref.add, solver.add);
            ref.change = std::min(ref.change, solver.change);
            ref.residual = solver.residual;
        }
        const struct {
            const char* name;
            double ours, solver;
        } rows[] = {{gPolyline ? "KVPROFILE / fresh solve" : "KVSKETCH / fresh solve", best.sketch, ref.sketch},
                    {"KVPARDIM / re-solve", best.add, ref.add},
                    {"KVMODDIM / re-solve", best.change, ref.change}};
        for (const auto& row : rows) {
            char ratio[16] = "  --  ";
            if (same)
                std::snprintf(ratio, sizeof ratio, "%6.2f", row.ours / row.solver);
            std::printf("%5d | %-26s | %10.2f | %10.2f | %6s | %9.1f | %8.1e / %8.1e | %s\n", n, row.name, row.ours,
                        row.solver, ratio, 1e3 * row.ours / n, best.residual, ref.residual,
                        same ? "yes" : "NO (no ratio)");
        }
        if (!same)
            std::printf("%5d | corners apart by up to %.3g\n", n, gap);
        std::fflush(stdout);
    }
}

int main(int argc, char** argv)
{
    if (argc == 5 && (std::string(argv[1]) == "--bare" || std::string(argv[1]) == "--bare-circles")) {
        gCircles = std::string(argv[1]) == "--bare-circles";
        gRuns = std::max(1, std::atoi(argv[3]));
        bareChild(std::atoi(argv[2]), std::atoi(argv[4]));
    }
    ::testing::InitGoogleTest(&argc, argv);
    bool sized = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--polyline")
            gPolyline = true;
        else if (arg == "--circles")
            gCircles = true;
        else if (arg == "--no-kept-glyphs")
            FwSketchGlyphCache::setEnabled(false);
        else if (arg == "--runs" && i + 1 < argc)
            gRuns = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--sizes" && i + 1 < argc)
            gSizes = {std::atoi(argv[++i])}, sized = true;
    }
    if (gPolyline && !sized)
        gSizes = {100, 1000, 5000};
    if (gCircles && !sized)
        gSizes = {50, 200, 800};
    return RUN_ALL_TESTS();
}
