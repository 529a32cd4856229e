// KVADDCON's cost per constraint beside the solver's own: a staircase of N
// lines (N = 100, 500, 2000), each a little off horizontal or vertical, made
// horizontal and vertical in turn pass by pass through createConstraint (the
// pick, the pass's checks, the lock, the trial, the solve and the report),
// beside the same constraints added to a second copy of the sketch with only
// the solver's incremental evaluation after each. Both copies must end with
// the same lines before the ratio is printed. Not a test: it prints a table.
#include "PartTestSupport.h"

#include "app/TsFwAppl.h"
#include "part/TsFwPartInstance.h"
#include "profile/TsFwClosedProfile2d.h"
#include "sketch/FwNewConstraint.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwImplicitConstr.h"
#include "sketch/commands/FwAddConstraint.h"
#include "sketch/commands/FwSketchCommand.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsme/TsImSysVarManager.h>
#include <tsme/TsMeTransactionMgr.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnOutput.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

struct Staircase : PartFixture {
    std::vector<TsDbObjectId> lines;
    DbRef<TsFwClosedProfile2d> sketch;

    explicit Staircase(int n)
    {
        static const bool registered = (TsFwClosedProfile2d::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
        appl.open(TsDb::kForWrite);
        appl->setActivePart(TsFwPartInstance(DbRef__TsFwPart(part)), 0);
        DbRef<TsImSysVarManager> vars(appl->sysVarMgr().id(), TsDb::kForWrite);
        vars->writeIntSysVar("KVRULEMODE", 0);
        vars.release();
        appl.release();
        // Steps of 10 along x then y, each 0.2 off its axis the other way (N even).
        TsGePoint3d at(0, 0, 0);
        TsDbBlockTableRecord* ms = nullptr;
        tsdbOpenObject(ms, db->modelSpaceId(), TsDb::kForWrite);
        // The last two lines close the loop: back along the top, down the left.
        for (int k = 0; k < n; ++k) {
            TsGePoint3d next = k % 2 == 0 ? at + TsGeVector3d(10, 0.2 * ((k / 2) % 2 == 0 ? 1 : -1), 0)
                                          : at + TsGeVector3d(0.2 * ((k / 2) % 2 == 0 ? 1 : -1), 10, 0);
            if (k == n - 2)
                next = TsGePoint3d(0.2, at.y + 0.2, 0);
            if (k == n - 1)
                next = TsGePoint3d(0, 0, 0);
            auto* line = new TsDbLine(at, next);
            TsDbObjectId id;
            ms->appendTsDbEntity(id, line);
            line->close();
            lines.push_back(id);
            at = next;
        }
        ms->close();
        if (makeSketchFromCurves(lines, sketch) != Fw::eOk)
            std::printf("%s\n", TsRnOutput::instance().text().c_str());
        TsRnOutput::instance().clear();
    }
    DbRef<TsFwConstraintGroup> group() const
    {
        DbRef<TsFwClosedProfile2d> s(sketch.id(), TsDb::kForRead);
        return DbRef<TsFwConstraintGroup>(s->refConstraintGroup().id());
    }
    std::vector<double> ends() const
    {
        std::vector<double> out;
        for (const TsDbObjectId& id : lines) {
            DbRef<TsDbLine> l(id, TsDb::kForRead);
            for (const TsGePoint3d& p : {l->startPoint(), l->endPoint()}) {
                out.push_back(p.x);
                out.push_back(p.y);
            }
        }
        return out;
    }
};

// Every pass through the command's entry for other modules; ms per constraint.
double throughCommand(Staircase& s, int& added)
{
    TsMeTransactionMgr* tm = TsMeTransactionMgr::of(s.db);
    DbRefTsMeValArray<TsMeObject> objects;
    added = 0;
    const Clock::time_point t = Clock::now();
    for (std::size_t k = 0; k < s.lines.size(); ++k) {
        int kind = k % 2 == 0 ? kConstraintHorizontal : kConstraintVertical;
        TsRnInput::instance().push(s.lines[k].handle().toString());
        if (tm != nullptr)
            tm->openTransaction();
        added += createConstraint(kind, objects) == Fw::eOk ? 1 : 0;
        if (tm != nullptr)
            tm->closeTransaction(true);
        TsRnInput::instance().clear();
        TsRnOutput::instance().clear();
    }
    return msSince(t) / static_cast<double>(s.lines.size());
}

// The same constraints joined to the graph, the solver evaluating what changed
// after each (the only part timed); written back once at the end.
double solverOnly(Staircase& s)
{
    TsDbDatabase* db = s.db;
    double solving = 0;
    const DbRef<TsFwConstraintGroup> groupRef = s.group();
    for (std::size_t k = 0; k < s.lines.size(); ++k) {
        const TsDbObjectId c = k % 2 == 0 ? FwSketch::newConstraint<TsFwHorizontalConstr>(db)
                                          : FwSketch::newConstraint<TsFwVerticalConstr>(db);
        DbRef<TsFwConstraintGroup> g(groupRef.id(), TsDb::kForWrite);
        const DbRef<TsFwConstrainedGeometry> line = g->refFindHostEntity(s.lines[k]);
        g->addConstraintNode(DbRef<TsFwGeomConstraint>(c), line, DbRef<TsFwConstrainedGeometry>(), nullptr, false);
        const Clock::time_point t = Clock::now();
        g->solve();
        solving += msSince(t);
    }
    DbRef<TsFwConstraintGroup> g(groupRef.id(), TsDb::kForWrite);
    g->commitUpdate();
    return solving / static_cast<double>(s.lines.size());
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        if (const int n = std::atoi(argv[i]); n > 1 && n <= 5000)
            counts.push_back(n);
    if (counts.empty())
        counts = {100, 500, 2000};
    loadModuleOnce();
    // The two copies agree within the solver's own tolerance, not exactly: the
    // command's trial solve starts the evaluation from another place.
    std::printf("%6s %14s %14s %7s %10s\n", "N", "command ms/c", "solver ms/c", "ratio", "largest d");
    for (int n : counts) {
        Staircase a(n);
        int added = 0;
        const double command = throughCommand(a, added);
        const std::vector<double> endsA = a.ends();
        Staircase b(n);
        const double solver = solverOnly(b);
        const std::vector<double> endsB = b.ends();
        double worst = 0;
        for (std::size_t i = 0; i < endsA.size() && i < endsB.size(); ++i)
            worst = std::max(worst, std::fabs(endsA[i] - endsB[i]));
        if (added != n || endsA.size() != endsB.size() || !(worst < 1e-4)) {
            std::printf("%6d results differ: %d of %d added by the command, largest difference %.3g\n", n, added, n,
                        worst);
            continue;
        }
        std::printf("%6d %14.3f %14.3f %7.2f %10.2g\n", n, command, solver, command / solver, worst);
    }
    return 0;
}
