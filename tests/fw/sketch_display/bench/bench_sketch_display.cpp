// A closed staircase of N lines (each level or upright) shown whole by the
// display controller, shown again, and then stepped through curve by curve, as
// the show-constraints command does. Beside it the constraint group alone
// queueing the same glyphs into a queue-only controller (no entities). Not a
// test: it prints a table, best of --runs runs, and a ratio only where both
// sides produced the same number of glyphs. The number of glyph entities made
// is printed after the first show and after the steps: the pool must not grow.
#include "PartTestSupport.h"
#include "StaircaseCorners.h"

#include "app/TsFwAppl.h"
#include "part/TsFwPartInstance.h"
#include "profile/TsFwClosedProfile2d.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwSketchDisplayController.h"
#include "sketch/commands/FwSketchCommand.h"

#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDbLine.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>
#include <string>
#include <vector>

namespace {

int gRuns = 3;
// --cpu: this thread's processor time in place of the wall clock, so that on a
// loaded machine the time spent waiting for a processor counts on neither side.
bool gCpu = false;

double nowMs()
{
    if (gCpu) {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
double msSince(double start) { return nowMs() - start; }

// Minor page faults of the process so far: fresh memory touched for the first time.
long minorFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

bool gSteps = true; // --no-steps: the whole shows only (for a profile of them)
std::vector<int> gSizes = {100, 1000, 4000};
constexpr int kTypes = TsFwSketchDisplayController::kConstraintGlyphs | TsFwSketchDisplayController::kTags;

struct Times {
    double first = 1e300, again = 1e300, steps = 1e300; // ms
    std::size_t glyphs = 0, stepGlyphs = 0, pool = 0, poolAfter = 0;
    long firstFaults = -1; // page faults of the first show (fewest of the runs)
};

struct Staircase : PartFixture {
    TsDbObjectId sketch, group;
    std::vector<TsDbObjectId> curves;

    explicit Staircase(int n)
    {
        static const bool registered = (TsFwClosedProfile2d::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
        EXPECT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
        appl->setActivePart(TsFwPartInstance(DbRef__TsFwPart(part)), 0);
        appl.release();
        const std::vector<TsDbObjectId> ids = staircaseLines(n, [&](TsDbEntity* e) { return add(e); });
        DbRef<TsFwClosedProfile2d> s;
        EXPECT_EQ(makeSketchFromCurves(ids, s), Fw::eOk);
        sketch = s.id();
        s.release();
        DbRef<TsFwConstrainedSketch> cs(sketch, TsDb::kForRead);
        group = cs->refConstraintGroup().id();
        TsFwConstrainedGeometryTsMeDbRefArray list;
        cs->getConstrainedCurves(list);
        for (int i = 0; i < list.length(); ++i)
            curves.push_back(list[i].id());
    }

    const std::vector<TsDbObjectId>& stepped() const
    {
        static const std::vector<TsDbObjectId> none;
        return gSteps ? curves : none;
    }

    Times controller() const
    {
        Times t;
        TsFwSketchDisplayController c;
        const long faults = minorFaults();
        double start = nowMs();
        c.resetDisplay(sketch, kTypes);
        t.first = msSince(start);
        t.firstFaults = minorFaults() - faults;
        t.glyphs = c.displayedEntities().size();
        t.pool = c.entityPool().size();
        start = nowMs();
        c.resetDisplay(sketch, kTypes);
        t.again = msSince(start);
        start = nowMs();
        for (const TsDbObjectId& curve : stepped()) {
            c.resetDisplay(sketch, curve, kTypes);
            t.stepGlyphs += c.displayedEntities().size();
        }
        t.steps = msSince(start);
        t.poolAfter = c.entityPool().size();
        return t;
    }

    Times groupAlone() const
    {
        Times t;
        DbRef<TsFwConstraintGroup> g(group, TsDb::kForRead);
        TsFwSketchDisplayController q{TsFwSketchDisplayController::QueueOnly{}};
        q.setDisplayMode(kTypes);
        const long faults = minorFaults();
        double start = nowMs();
        g->queueDisplayItems(q);
        t.first = msSince(start);
        t.firstFaults = minorFaults() - faults;
        t.glyphs = q.items().size();
        q.clear();
        start = nowMs();
        g->queueDisplayItems(q);
        t.again = msSince(start);
        start = nowMs();
        for (const TsDbObjectId& curve : stepped()) {
            q.clear();
            q.setAllowedGeometry({curve});
            g->queueDisplayItems(q);
            t.stepGlyphs += q.items().size();
        }
        t.steps = msSince(start);
        return t;
    }
};

void best(Times& into, const Times& run)
{
    const Times keep = into;
    into = run;
    into.first = std::min(keep.first, run.first);
    into.again = std::min(keep.again, run.again);
    into.steps = std::min(keep.steps, run.steps);
    into.firstFaults = keep.firstFaults < 0 ? run.firstFaults : std::min(keep.firstFaults, run.firstFaults);
}

TEST(BenchSketchDisplay, StaircaseShownWholeAndStepped)
{
    std::printf("%6s | %10s %10s %10s | %10s %10s %10s | %6s %6s %6s | %7s %7s %7s | %6s %6s\n", "N", "show ms",
                "again ms", "steps ms", "grp show", "grp again", "grp steps", "x show", "x again", "x steps", "glyphs",
                "pool", "pool+", "flt", "grpflt");
    for (const int n : gSizes) {
        Staircase s(n);
        Times ctl, grp;
        // The sides take turns at going first: what one leaves behind (freed
        // memory, erased entities) weighs on the other's first show.
        for (int r = 0; r < gRuns; ++r) {
            if (r % 2 == 0) {
                best(ctl, s.controller());
                best(grp, s.groupAlone());
            } else {
                best(grp, s.groupAlone());
                best(ctl, s.controller());
            }
        }
        const bool same = ctl.glyphs == grp.glyphs && ctl.stepGlyphs == grp.stepGlyphs && ctl.glyphs > 0;
        if (!same) {
            std::printf("%6d | glyph counts differ (controller %zu / %zu, group %zu / %zu): no ratio\n", n, ctl.glyphs,
                        ctl.stepGlyphs, grp.glyphs, grp.stepGlyphs);
            ADD_FAILURE() << "both sides must show the same glyphs";
            continue;
        }
        std::printf("%6d | %10.2f %10.2f %10.2f | %10.2f %10.2f %10.2f | %6.2f %6.2f %6.2f | %7zu %7zu %7zu | %6ld %6ld\n",
                    n, ctl.first, ctl.again, ctl.steps, grp.first, grp.again, grp.steps, ctl.first / grp.first,
                    ctl.again / grp.again, ctl.steps / grp.steps, ctl.glyphs, ctl.pool, ctl.poolAfter, ctl.firstFaults,
                    grp.firstFaults);
        EXPECT_EQ(ctl.pool, ctl.poolAfter) << "stepping made new glyph entities";
    }
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
            gRuns = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--sizes" && i + 1 < argc)
            gSizes = {std::atoi(argv[++i])};
        else if (arg == "--cpu")
            gCpu = true;
        else if (arg == "--no-steps")
            gSteps = false;
    }
    return RUN_ALL_TESTS();
}
