// KVPARDIM on a row of sketched circles: each pass writes back what its solve
// moved and the dimensions on it, so the members a pass visits do not grow
// with the sketch; the host dimensions of geometry a pass drags along still
// follow it; the under-defined highlight touches only what changed; the
// solver reads the dimensions' parameters without opening them.
#include "PartFixture.h"

#include "app/TsFwAppl.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/SketchSolveSketch.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwExplicitConstr.h"
#include "sketch/TsFwVirtualGeometry.h"
#include "sketch/commands/FwAddConstraint.h"
#include "sketch/commands/FwDimCommandSteps.h"
#include "sketch/commands/FwModifyDimension.h"
#include "sketch/commands/FwParametricDimension.h"
#include "sketch/commands/FwSketchCommand.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbObjectReactor.h>
#include <tsdb/entities/TsDbCircle.h>
#include <tsdb/entities/TsDbDiametricDimension.h>
#include <tsdb/entities/TsDbRotatedDimension.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {
constexpr double kGap = 20.0, kRadius = 5.0; // circle i at (i kGap, 0)

std::string at(double x, double y)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g,%.17g", x, y);
    return buf;
}

// Counts the opens of the records it watches: each open ends in a last close.
struct OpenCounter : TsDbObjectReactor {
    int opens = 0;
    void objectClosed(const TsDbObject*) override { ++opens; }
};

class DimPass : public PartFixture {
protected:
    DbRef__TsFwPart part;
    std::vector<TsDbObjectId> circles;

    std::vector<TsDbObjectId> entities() const { return modelSpaceEntities(); }
    static void run(const char* name, void (*fn)(), const std::vector<std::string>& answers)
    {
        runCommand(name, fn, answers);
    }
    std::string h(int i) const { return circles[static_cast<std::size_t>(i)].handle().toString(); }
    // A row of n circles sketched, nothing but dimensions to hold them.
    void sketch(int n)
    {
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(command({"CIRCLE", at(i * kGap, 0), std::to_string(kRadius)}));
        circles = entities();
        part = boxPart("-100,-100,-10", "-90,-90,-5");
        {
            DbRef<TsFwAppl> appl(TsFwAppl::getAppl(db()).id(), TsDb::kForWrite);
            ASSERT_TRUE(appl.isOpen());
            appl->setActivePart(DbRef<TsFwPart>(part.id()));
        }
        ASSERT_TRUE(command({"SETVAR", "KVRULEMODE", "0"}));
        run("KVSKETCH", [] { onSketchTDS(); }, {"ALL", ""});
    }
    // The answers of one diameter (placed beside it) and of a horizontal
    // distance between two centres (placed below them).
    std::vector<std::string> diameter(int i, const char* value = "") const
    {
        return {h(i), at(i * kGap + 8, 8), value};
    }
    std::vector<std::string> distance(int i, int j, const char* value = "") const
    {
        return {h(i), h(j), at((i + j) * kGap / 2, -12), value};
    }
    std::vector<TsDbObjectId> dimensions() const
    {
        std::vector<TsDbObjectId> out;
        for (const TsDbObjectId& id : entities())
            if (TsDbDimension::cast(tsmePeekObject(id)) != nullptr)
                out.push_back(id);
        return out;
    }
    DbRef<TsFwConstraintGroup> group() const
    {
        const std::vector<TsDbObjectId> dims = dimensions();
        TsDbObjectId s, c;
        std::vector<TsDbObjectId> connected;
        if (dims.empty() || !findDimensionConstraint(DbRef<TsFwPart>(part.id()), dims.front(), s, c, connected))
            return {};
        DbRef<TsFwConstrainedSketch> sk(s, TsDb::kForRead);
        return DbRef<TsFwConstraintGroup>(sk.isOpen() ? sk->refConstraintGroup().id() : TsDbObjectId(),
                                          TsDb::kForRead);
    }
    // The sketch's dimensions (constraints driven by a parameter).
    std::vector<TsDbObjectId> dimensionConstraints() const
    {
        std::vector<TsDbObjectId> out;
        const DbRef<TsFwConstraintGroup> g = group();
        TsFwGeomConstraintTsMeDbRefArray constraints;
        if (g.isOpen())
            g->getConstraintNodes(constraints);
        for (int i = 0; i < constraints.length(); ++i)
            if (DbRef<TsFwExplicitConstr>(constraints[i].id(), TsDb::kForRead).isOpen())
                out.push_back(constraints[i].id());
        return out;
    }
    static TsDbObjectId parameterOf(const TsDbObjectId& dimension)
    {
        DbRef<TsFwExplicitConstr> c(dimension, TsDb::kForRead);
        return c.isOpen() ? c->refparamConstraintValue().id() : TsDbObjectId();
    }
    // What the solver is told of the dimension's value.
    static double solverValue(const TsDbObjectId& dimension)
    {
        const TsFwExplicitConstr* c = TsFwExplicitConstr::cast(tsmePeekObject(dimension));
        return c != nullptr ? c->dimValue() : -1.0;
    }
    // The geometry nodes of the sketch whose record is highlighted.
    int highlighted() const
    {
        const DbRef<TsFwConstraintGroup> g = group();
        if (!g.isOpen())
            return -1;
        TsFwConstrainedGeometryTsMeDbRefArray nodes;
        g->getGeometryNodes(nodes);
        int on = 0;
        for (int i = 0; i < nodes.length(); ++i) {
            DbRef<TsFwConstrainedGeometry> node(nodes[i].id(), TsDb::kForRead);
            DbRef<TsFwVirtualGeometry> record(node.isOpen() ? node->refTsFwVirtualGeometry().id() : TsDbObjectId(),
                                              TsDb::kForRead);
            if (record.isOpen() && record->highlightIs(true) && !record->highlightIs(false))
                ++on;

        }
        return on;
    }
    // Every host dimension stands on the circles as they are now: a distance's
    // extension lines start at two centres and it measures the gap between
    // them; a diameter's chord ends lie on one circle.
    void expectHostsOnTheCircles() const
    {
        std::vector<TsGePoint3d> centres;
        std::vector<double> radii;
        for (const TsDbObjectId& id : circles) {
            DbRef<TsDbCircle> c(id, TsDb::kForRead);
            ASSERT_TRUE(c.isOpen());
            centres.push_back(c->center());
            radii.push_back(c->radius());
        }
        const auto centreAt = [&](const TsGePoint3d& p) {
            for (const TsGePoint3d& c : centres)
                if (c.distanceTo(p) < 1e-6)
                    return true;
            return false;
        };
        const auto onACircle = [&](const TsGePoint3d& p, const TsGePoint3d& q) {
            for (std::size_t i = 0; i < centres.size(); ++i)
                if (std::fabs(centres[i].distanceTo(p) - radii[i]) < 1e-6 &&
                    std::fabs(centres[i].distanceTo(q) - radii[i]) < 1e-6)
                    return true;
            return false;
        };
        for (const TsDbObjectId& id : dimensions()) {
            SCOPED_TRACE(id.handle().toString());
            if (DbRef<TsDbRotatedDimension> d(id, TsDb::kForRead); d.isOpen()) {
                EXPECT_TRUE(centreAt(d->xLine1Point()));
                EXPECT_TRUE(centreAt(d->xLine2Point()));
                EXPECT_NEAR(d->measurement(), std::fabs(d->xLine2Point().x - d->xLine1Point().x), 1e-6);
            } else if (DbRef<TsDbDiametricDimension> r(id, TsDb::kForRead); r.isOpen()) {
                EXPECT_TRUE(onACircle(r->chordPoint(), r->farChordPoint()));
            } else {
                ADD_FAILURE() << "a dimension of another kind";
            }
        }
    }
};
} // namespace

// The members the last pass visits are the same for 3 and for 12 circles,
// each with its diameter and its distance to the last one.
TEST_F(DimPass, APassVisitsAsManyMembersWhateverTheSketchHolds)
{
    const auto lastPassVisits = [this](int n) {
        sketch(n);
        std::vector<std::string> answers;
        for (int i = 0; i < n; ++i) {
            for (const std::string& a : diameter(i))
                answers.push_back(a);
            if (i > 0)
                for (const std::string& a : distance(i - 1, i))
                    answers.push_back(a);
        }
        answers.push_back("");
        run("KVPARDIM", [] { onParDimTDS(); }, answers);
        EXPECT_EQ(dimensions().size(), static_cast<std::size_t>(2 * n - 1));
        expectHostsOnTheCircles();
        const DbRef<TsFwConstraintGroup> g = group();
        return g.isOpen() ? g->lastWriteBackVisits() : -1;
    };
    const int few = lastPassVisits(3);
    TearDown();
    SetUp();
    const int many = lastPassVisits(12);
    EXPECT_GT(few, 0);
    EXPECT_EQ(many, few);
}

// Passes whose new value moves more than the new dimension's own geometry:
// the dimensions of what moved follow it, however far down the chain.
TEST_F(DimPass, TheDimensionsOfGeometryDraggedAlongFollowIt)
{
    struct Case {
        const char* name;
        // The dimensions, in the order they are given: a diameter (j < 0) or
        // a distance from circle i to circle j, with the value typed.
        struct Dim {
            int i, j;
            const char* value;
        };
        std::vector<Dim> dims;
    } const cases[] = {
        {"two chains joined at a new distance", {{0, 1, ""}, {2, 3, ""}, {0, -1, ""}, {3, -1, ""}, {1, 2, "35"}}},
        {"two chains, every circle's diameter first",
         {{0, -1, ""}, {1, -1, ""}, {2, -1, ""}, {3, -1, ""}, {0, 1, ""}, {2, 3, ""}, {1, 2, "12"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sketch(4);
        std::vector<std::string> answers;
        for (const Case::Dim& d : c.dims)
            for (const std::string& a : d.j < 0 ? diameter(d.i, d.value) : distance(d.i, d.j, d.value))
                answers.push_back(a);
        answers.push_back("");
        run("KVPARDIM", [] { onParDimTDS(); }, answers);
        EXPECT_EQ(dimensions().size(), c.dims.size());
        expectHostsOnTheCircles();
        TearDown();
        SetUp();
    }
}

// The highlight of the under-defined geometry after each pass opens only the
// records whose highlight changes: the same count for 3 and for 12 circles
// when a new distance leaves every circle free, and one per circle and centre
// when it makes a whole chain well defined (held level by equal Y values and
// grounded by a fixed first circle).
TEST_F(DimPass, TheHighlightOpensOnlyTheRecordsWhoseHighlightChanges)
{
    struct Counts {
        int before, after;
        std::uint64_t opens;
    };
    const auto lastPass = [this](int n, bool grounded) {
        sketch(n);
        if (grounded) {
            for (int i = 1; i < n; ++i)
                run("KVADDCON", [] { onAddConstraint(); }, {"YValue", h(i - 1), h(i), "", ""});
            run("KVADDCON", [] { onAddConstraint(); }, {"Fix", h(0), "", ""});
        }
        std::vector<std::string> answers;
        for (int i = 0; i < n; ++i)
            for (const std::string& a : diameter(i))
                answers.push_back(a);
        for (int i = 2; i < n; ++i)
            for (const std::string& a : distance(i - 1, i))
                answers.push_back(a);
        answers.push_back("");
        run("KVPARDIM", [] { onParDimTDS(); }, answers);
        Counts c{highlighted(), 0, highlightRecordOpens()};
        answers = distance(0, 1);
        answers.push_back("");
        run("KVPARDIM", [] { onParDimTDS(); }, answers);
        c.after = highlighted();
        c.opens = highlightRecordOpens() - c.opens;
        TearDown();
        SetUp();
        return c;
    };
    {
        SCOPED_TRACE("every circle stays free");
        const Counts few = lastPass(3, false), many = lastPass(12, false);
        // Each circle and its centre.
        EXPECT_EQ(few.before, 6);
        EXPECT_EQ(few.after, 6);
        EXPECT_EQ(many.before, 24);
        EXPECT_EQ(many.after, 24);
        EXPECT_EQ(many.opens, few.opens);
    }
    {
        SCOPED_TRACE("the chain becomes well defined");
        const Counts few = lastPass(3, true), many = lastPass(12, true);
        // The fixed circle and its centre were never highlighted.
        EXPECT_EQ(few.before, 4);
        EXPECT_EQ(many.before, 22);
        EXPECT_EQ(few.after, 0);
        EXPECT_EQ(many.after, 0);
        EXPECT_EQ(many.opens - few.opens, 18u);
    }
}

// Every solver pass reads every dimension's value: the parameters are read in
// place, so a pass opens as many of the parameters already there for 12
// circles as for 5. A command's first pass writes every dimension once, so a
// pass is measured as the difference between commands of one and two passes:
// the first joins circles 0 and 1, the second 2 and 3, all four free of the
// chain of the others.
TEST_F(DimPass, ThePassesOpenAsManyParametersWhateverTheSketchHolds)
{
    const auto opens = [this](int n, int passes) {
        sketch(n);
        std::vector<std::string> answers;
        for (int i = 0; i < n; ++i)
            for (const std::string& a : diameter(i))
                answers.push_back(a);
        for (int i = 5; i < n; ++i)
            for (const std::string& a : distance(i - 1, i))
                answers.push_back(a);
        answers.push_back("");
        run("KVPARDIM", [] { onParDimTDS(); }, answers);
        std::vector<TsDbObjectId> parameters;
        for (const TsDbObjectId& d : dimensionConstraints())
            parameters.push_back(parameterOf(d));
        EXPECT_EQ(parameters.size(), static_cast<std::size_t>(2 * n - 5));
        OpenCounter counter;
        const auto watch = [&](bool on) {
            for (const TsDbObjectId& id : parameters)
                if (DbRef<TsDbObject> p(id, TsDb::kForRead); p.isOpen())
                    on ? p->addReactor(&counter) : p->removeReactor(&counter);
        };
        watch(true);
        counter.opens = 0;
        answers.clear();
        for (int i = 0; i < passes; ++i)
            for (const std::string& a : distance(2 * i, 2 * i + 1))
                answers.push_back(a);
        answers.push_back("");
        run("KVPARDIM", [] { onParDimTDS(); }, answers);
        const int counted = counter.opens;
        watch(false);
        EXPECT_EQ(dimensions().size(), static_cast<std::size_t>(2 * n - 5 + passes));
        TearDown();
        SetUp();
        return counted;
    };
    const int few = opens(5, 2) - opens(5, 1), many = opens(12, 2) - opens(12, 1);
    EXPECT_GE(few, 0);
    EXPECT_EQ(many, few);
}

// The value read in place is the one a read open of the parameter gives: none
// (0) while the parameter is open for write elsewhere or erased, and the
// parameter's value as an undo left it.
TEST_F(DimPass, TheSolverSeesTheParameterAsAReadOpenWould)
{
    sketch(1);
    std::vector<std::string> answers = diameter(0, "10");
    answers.push_back("");
    run("KVPARDIM", [] { onParDimTDS(); }, answers);
    const std::vector<TsDbObjectId> dims = dimensionConstraints();
    ASSERT_EQ(dims.size(), 1u);
    const TsDbObjectId dim = dims.front(), param = parameterOf(dim);
    ASSERT_FALSE(param.isNull());
    // The solver works with the radius.
    EXPECT_DOUBLE_EQ(solverValue(dim), 5.0);
    {
        SCOPED_TRACE("open for write");
        DbRef<TsFwParam> p(param, TsDb::kForWrite);
        ASSERT_TRUE(p.isOpen());
        EXPECT_DOUBLE_EQ(solverValue(dim), 0.0);
    }
    EXPECT_DOUBLE_EQ(solverValue(dim), 5.0);
    {
        SCOPED_TRACE("changed, then undone");
        const std::vector<TsDbObjectId> hosts = dimensions();
        ASSERT_EQ(hosts.size(), 1u);
        run("KVMODDIM", [] { modifyDimensions(false); }, {hosts.front().handle().toString(), "7", ""});
        EXPECT_DOUBLE_EQ(solverValue(dim), 3.5);
        ASSERT_TRUE(command({"U"}));
        EXPECT_DOUBLE_EQ(solverValue(dim), 5.0);
    }
    {
        SCOPED_TRACE("erased");
        DbRef<TsFwParam> p(param, TsDb::kForWrite);
        ASSERT_TRUE(p.isOpen());
        ASSERT_EQ(p->erase(true), Tsrn::eOk);
        p.release();
        EXPECT_DOUBLE_EQ(solverValue(dim), 0.0);
    }
}
