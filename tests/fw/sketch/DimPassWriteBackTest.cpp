// KVPARDIM on a row of sketched circles: each pass writes back what its solve
// moved and the dimensions on it, so the members a pass visits do not grow
// with the sketch; the host dimensions of geometry a pass drags along still
// follow it; the under-defined highlight touches only what changed.
#include "PartFixture.h"

#include "app/TsFwAppl.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/SketchSolveSketch.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwVirtualGeometry.h"
#include "sketch/commands/FwAddConstraint.h"
#include "sketch/commands/FwDimCommandSteps.h"
#include "sketch/commands/FwParametricDimension.h"
#include "sketch/commands/FwSketchCommand.h"

#include <tsdb/TsDbBlockTableRecord.h>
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
