// 3D spline paths: fits through points and by control points, the path's graph copied
// to its input and back, conversions, knots, the point table, host splines, the
// floating-point rule, the record and the refusals.
#include "PartTestSupport.h"

#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepMgr.h"
#include "feature/path3d/TsFwPath3dFeat.h"
#include "feature/path3d/TsFwSplinePath3d.h"
#include "feature/path3d/TsFwSplinePath3dTraits.h"
#include "feature/path3d/pointgraph/TsFwPositionNodes.h"
#include "feature/path3d/pointgraph/TsFwSplineAttribs.h"
#include "feature/path3d/pointgraph/TsFwSplineDAG.h"
#include "feature/path3d/pointgraph/TsFwSplineDAGAsTable.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"

#include <gkr/api.h>
#include <gkr/position.h>
#include <gkr/topology.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDbSpline.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using P = TsGePoint3d;
using V = TsGeVector3d;

// Shared setup for the spline path tests. The usual course is to build an input with traits(),
// turn it into a feature with make(), take a fresh input from the feature with input(), edit that,
// and put it back with apply(). The feature itself changes in apply(), not while the input is
// being edited.
struct SplineFixture : PartFixture, ::testing::Test {
    SplineFixture()
    {
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
        appl.open(TsDb::kForWrite);
        appl->setActivePart(TsFwPartInstance(DbRef__TsFwPart(part)), 0);
    }
    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros need a function returning void.
    // A refused fit is therefore reported, but the input still comes back to the test.
    TsFwSplinePath3dTraits traits(const std::vector<P>& pts, bool closed = false)
    {
        TsFwSplinePath3dTraits t(DbRef__TsFwPart(part), 0);
        EXPECT_EQ(t.setFitPoints(pts, closed), Fw::eOk);
        return t;
    }
    Fw::Status update()
    {
        // Starts as an error so that a callback that does not run counts as a failed update.
        Fw::Status st = Fw::eGenericError;
        withMgr([&](TsFwDepMgr* m) { st = m->updateModel(1, 0, nullptr); });
        return st;
    }
    // Creates the feature and also expects its update to succeed. A test whose update must fail
    // has to call TsFwPath3dFeat::make itself, as the crossing spline does.
    DbRef<TsFwPath3dFeat> make(const TsFwSplinePath3dTraits& t)
    {
        DbRef<TsFwPath3dFeat> out;
        EXPECT_EQ(TsFwPath3dFeat::make(t, out), Fw::eOk);
        EXPECT_EQ(update(), Fw::eOk);
        return out;
    }
    double length(const DbRef<TsFwPath3dFeat>& f)
    {
        // Opens the feature again by its id, so the caller's handle need not be open. The length
        // starts at -1, which no real path gives, so a failed read cannot pass for a result.
        DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForRead);
        double l = -1;
        EXPECT_EQ(p->getPathLength(l), Fw::eOk);
        return l;
    }
    static const TsFwSplinePath3d* spline(const DbRef<TsFwPath3dFeat>& p)
    {
        // The cast is unchecked: p must be open and hold a spline path.
        return static_cast<const TsFwSplinePath3d*>(p->path());
    }
    // Fills a caller's object instead of returning one, since ASSERT needs a void function. A
    // failure here ends the helper but not the test that called it.
    void input(const DbRef<TsFwPath3dFeat>& f, TsFwSplinePath3dTraits& t)
    {
        DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForRead);
        ASSERT_EQ(p->getTraits(t, 0), Fw::eOk);
    }
    Fw::Status apply(const DbRef<TsFwPath3dFeat>& f, const TsFwSplinePath3dTraits& t)
    {
        // The inner block ends the write access before update() runs, because the update has to
        // open the same feature. If applyTraits refuses the input, its status is returned and no
        // update is made.
        Fw::Status st = Fw::eGenericError;
        {
            DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForWrite);
            st = p->applyTraits(t);
        }
        return st != Fw::eOk ? st : update();
    }
    static Fw::Status set(TsFwDGraphAsTable* table, int row, int column, const char* text)
    {
        TsFwCell cell;
        cell.setString(text);
        return table->setCellAt(row, column, cell);
    }
    // Returns the cell's text whether or not the read succeeded, so a test of a refusal has to ask
    // for the status. The status and editable outputs may be left out.
    static std::string get(TsFwDGraphAsTable* table, int row, int column, Fw::Status* status = nullptr,
                           bool* editable = nullptr)
    {
        TsFwCell cell;
        const Fw::Status st = table->getCellAt(row, column, cell);
        if (status)
            *status = st;
        if (editable)
            *editable = cell.isEditable();
        std::string text;
        cell.getString(text);
        return text;
    }
    // Samples a at 201 evenly spaced parameters, both ends included, and returns the largest
    // distance to b. The measure goes one way: a part of b that runs beyond a does not show in the
    // result.
    static double maxDistance(const TsGeNurbCurve3d& a, const TsGeNurbCurve3d& b)
    {
        double worst = 0;
        for (int i = 0; i <= 200; ++i) {
            const P q = a.evalPoint(a.startParam() + (a.endParam() - a.startParam()) * i / 200.0);
            worst = std::max(worst, q.distanceTo(b.closestPointTo(q)));
        }
        return worst;
    }
    TsDbObjectId add(TsDbEntity* e)
    {
        TsDbBlockTableRecord* ms = nullptr;
        tsdbOpenObject(ms, db->modelSpaceId(), TsDb::kForWrite);
        TsDbObjectId id;
        ms->appendTsDbEntity(id, e);
        // Once appended, the entity belongs to the database and is closed here. Callers go on with
        // the id and reopen it, not with the pointer they passed in.
        e->close();
        ms->close();
        return id;
    }
};

// The end-to-end numbers: collinear points give a straight path of length 20; the
// middle point moved to 10,5,0 gives a longer one than its chords; the control-point
// form and back keeps the length; the edge is a sweep's.
TEST_F(SplineFixture, FitPathLengthEditAndConversionsKeepTheCurve)
{
    DbRef<TsFwPath3dFeat> f = make(traits({P(0, 0, 0), P(10, 0, 0), P(20, 0, 0)}));
    EXPECT_NEAR(length(f), 20.0, 1e-6);
    {
        DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForRead);
        ENTITY* e = nullptr;
        ASSERT_EQ(spline(p)->getPathEntity(e, nullptr, true), Fw::eOk);
        ASSERT_NE(e, nullptr);
        // The entity handed out belongs to the caller, so the test deletes it.
        api_del_entity(e);
    }
    TsFwSplinePath3dTraits t(DbRef__TsFwPart(part), 0);
    input(f, t);
    TsFwDGraphAsTable* table = nullptr;
    ASSERT_EQ(t.getTable(table), Fw::eOk);
    ASSERT_EQ(table->getNumRows(), 3);
    // Column 4 is y, so the middle point goes from 10,0,0 to 10,5,0 in the input. The feature
    // keeps its straight curve until apply().
    ASSERT_EQ(set(table, 1, 4, "5"), Fw::eOk);
    ASSERT_EQ(apply(f, t), Fw::eOk);
    const double bent = length(f);
    // Each chord is sqrt(10*10 + 5*5) = sqrt(125), about 11.18. A smooth curve through the three
    // points must be longer than the two chords together, about 22.36.
    EXPECT_GT(bent, 2 * std::sqrt(125.0));

    // A new input is taken because the feature now holds the bent curve. Its curve is copied to
    // before, the reference for the conversions below.
    TsFwSplinePath3dTraits c(DbRef__TsFwPart(part), 0);
    input(f, c);
    const TsGeNurbCurve3d before = c.graph()->curve();
    ASSERT_EQ(c.convertToControlPts(), Fw::eOk);
    EXPECT_TRUE(c.isControlPts());
    EXPECT_LT(maxDistance(before, c.graph()->curve()), 1e-9);
    EXPECT_EQ(c.convertToControlPts(), Fw::eGenericError);
    // Going to control points keeps the curve to 1e-9, but going back lays a new fit through 40
    // points of it, which only comes close. Hence the wider limit of 1e-5 from here on.
    ASSERT_EQ(c.convertToFitPtsUsingNumberPts(40), Fw::eOk);
    EXPECT_FALSE(c.isControlPts());
    EXPECT_LT(maxDistance(before, c.graph()->curve()), 1e-5);
    ASSERT_EQ(apply(f, c), Fw::eOk);
    EXPECT_NEAR(length(f), bent, 1e-5 * bent);
    double exact = 0, refit = 0;
    before.length(before.startParam(), before.endParam());
    exact = before.length(before.startParam(), before.endParam());
    {
        DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForRead);
        spline(p)->graph().curveLength(refit);
    }
    EXPECT_NEAR(refit, exact, 1e-6 * exact);

    // This input starts from the path already refitted through 40 points, yet it is compared with
    // the curve from before any conversion. The limit of 1e-3 thus covers both refits.
    TsFwSplinePath3dTraits tol(DbRef__TsFwPart(part), 0);
    input(f, tol);
    ASSERT_EQ(tol.convertToControlPts(), Fw::eOk);
    ASSERT_EQ(tol.convertToFitPtsUsingTolerance(1e-4), Fw::eOk);
    EXPECT_LT(maxDistance(before, tol.graph()->curve()), 1e-3);
    EXPECT_EQ(tol.convertToFitPtsUsingTolerance(1e-4), Fw::eGenericError) << "already fit points";
}

// Each refused fit must leave the input's graph empty, not half filled, and an input without
// points then reports 5124 as its definition status.
TEST_F(SplineFixture, BadFitPointsMakeNoPath)
{
    const double nan = std::nan("");
    struct Case {
        const char* what;
        std::vector<P> pts;
        bool closed;
    } cases[] = {
        {"one point", {P(1, 2, 3)}, false},
        {"equal neighbours", {P(0, 0, 0), P(1, 0, 0), P(1, 0, 0), P(2, 0, 0)}, false},
        {"NaN", {P(0, 0, 0), P(nan, 0, 0)}, false},
        {"1e300", {P(0, 0, 0), P(1e300, 0, 0)}, false},
        {"closed with two points", {P(0, 0, 0), P(1, 0, 0)}, true},
    };
    for (const Case& c : cases) {
        TsFwSplinePath3dTraits t(DbRef__TsFwPart(part), 0);
        EXPECT_EQ(t.setFitPoints(c.pts, c.closed), Fw::eGenericError) << c.what;
        EXPECT_EQ(t.graph()->numNodes(), 0) << c.what;
        EXPECT_EQ(t.isValidDefinition(), Fw::Status(5124)) << c.what;
    }
    // These points are finite, distinct and evenly spaced, so their number is the one thing left
    // to refuse.
    std::vector<P> many(1000000);
    for (std::size_t i = 0; i < many.size(); ++i)
        many[i] = P(static_cast<double>(i), 0, 0);
    TsFwSplinePath3dTraits t(DbRef__TsFwPart(part), 0);
    EXPECT_EQ(t.setFitPoints(many, false), Fw::eGenericError);
    // The points are good here, so the refusal comes from the start tangent alone.
    TsFwSplinePath3dTraits tangent(DbRef__TsFwPart(part), 0);
    EXPECT_EQ(tangent.setFitPoints({P(0, 0, 0), P(1, 0, 0)}, false, V(nan, 0, 0)), Fw::eGenericError);
}

// Closing needs three points and keeps a tangent only at the first; opening does not
// bring the others back by itself.
TEST_F(SplineFixture, CloseAndOpen)
{
    TsFwSplinePath3dTraits two = traits({P(0, 0, 0), P(10, 0, 0)});
    EXPECT_EQ(two.setIsClosed(true), Fw::eGenericError);
    EXPECT_FALSE(two.isClosed());

    TsFwSplinePath3dTraits t(DbRef__TsFwPart(part), 0);
    // Both ends get a given tangent, so the test can tell the one that closing keeps from the one
    // it frees.
    ASSERT_EQ(t.setFitPoints({P(0, 0, 0), P(10, 0, 0), P(10, 10, 0)}, false, V(10, 0, 0), V(0, 10, 0)), Fw::eOk);
    TsFwEditableSplineDAG* g = t.graph();
    EXPECT_FALSE(g->tangentOf(g->nodeList()[0])->isFree());
    EXPECT_FALSE(g->tangentOf(g->nodeList()[2])->isFree());
    ASSERT_EQ(t.setIsClosed(true), Fw::eOk);
    EXPECT_TRUE(g->curve().isClosed());
    EXPECT_FALSE(g->tangentOf(g->nodeList()[0])->isFree());
    EXPECT_TRUE(g->tangentOf(g->nodeList()[2])->isFree());
    ASSERT_EQ(t.setIsClosed(false), Fw::eOk);
    EXPECT_FALSE(g->curve().isClosed());
    EXPECT_TRUE(g->tangentOf(g->nodeList()[2])->isFree());
    // The opened curve ends at the last point again instead of running on to the first.
    EXPECT_TRUE(g->curve().evalPoint(g->curve().endParam()).isEqualTo(P(10, 10, 0)));
}

// Knots follow inserted and removed control points: the first span halves at the
// start, the last at the end, a middle point gets a knot near its place; removal stops
// at the curve's order.
TEST_F(SplineFixture, KnotsFollowControlPointsAndRemovalStopsAtTheOrder)
{
    TsFwSplinePath3dTraits t = traits({P(0, 0, 0), P(10, 5, 0), P(20, 0, 0), P(30, 5, 0)});
    ASSERT_EQ(t.convertToControlPts(), Fw::eOk);
    TsFwDGraphAsTable* table = nullptr;
    ASSERT_EQ(t.getTable(table), Fw::eOk);
    TsFwEditableSplineDAG* g = t.graph();
    const int n0 = g->numNodes();
    const int p = g->curve().degree();
    const double end0 = g->curve().endParam();
    // The first degree + 1 knots of such a curve are equal, so its first real span lies between
    // knots p and p + 1.
    const double firstSpan = g->curve().knotAt(p + 1) - g->curve().knotAt(p);
    ASSERT_EQ(table->insertRowBefore(0), Fw::eOk);
    EXPECT_EQ(g->numNodes(), n0 + 1);
    // A curve has as many knots as control points plus degree plus one, so a new point must bring
    // exactly one knot. With degree 3, 5 points need 9 knots and 6 points need 10.
    EXPECT_EQ(g->curve().numKnots(), n0 + 1 + p + 1);
    // The new span at the start is half as long as the old first one, and the end parameter grows
    // by that half. With a first span of 4 and an end at 12, the end would become 14.
    EXPECT_NEAR(g->curve().endParam(), end0 + firstSpan / 2, 1e-12);
    EXPECT_TRUE(g->curve().isValid());

    const double end1 = g->curve().endParam();
    // A row index equal to the row count appends after the last point.
    ASSERT_EQ(table->insertRowBefore(table->getNumRows()), Fw::eOk);
    EXPECT_GT(g->curve().endParam(), end1);
    const int m = g->curve().numKnots();
    // The last degree + 1 knots must stay equal to the end parameter, or the curve would no longer
    // end on its last control point.
    for (int j = m - p - 1; j < m; ++j)
        EXPECT_EQ(g->curve().knotAt(j), g->curve().endParam());

    // Both places are copied before the insertion, because the new row takes index 3 and moves b's
    // node to index 4.
    const P a = g->nodeList()[2]->position(), b = g->nodeList()[3]->position();
    ASSERT_EQ(table->insertRowBefore(3), Fw::eOk);
    EXPECT_TRUE(g->nodeList()[3]->position().isEqualTo(a + (b - a) / 2));
    EXPECT_TRUE(g->curve().isValid());
    EXPECT_TRUE(g->curve().knots().isNonDecreasing());

    // Removal at both ends and inside, down to the order, then refused.
    ASSERT_EQ(table->removeRowAt(0), Fw::eOk);
    ASSERT_EQ(table->removeRowAt(table->getNumRows() - 1), Fw::eOk);
    ASSERT_EQ(table->removeRowAt(2), Fw::eOk);
    // Row 1 is an inner point, so this loop takes points from inside and leaves the ends. A curve
    // needs at least as many control points as its order, so the next removal must be refused and
    // leave table and graph with equal counts.
    while (g->numNodes() > g->curve().order())
        ASSERT_EQ(table->removeRowAt(1), Fw::eOk);
    EXPECT_TRUE(g->curve().isValid());
    EXPECT_EQ(table->removeRowAt(1), Fw::eGenericError);
    EXPECT_EQ(g->numNodes(), g->curve().order());
    EXPECT_EQ(table->getNumRows(), g->numNodes());
}

// Fit points inserted: before the first one tenth of the curve's length back along the
// start direction (keeping a given start tangent at the start), between two on the
// curve; a closed path of three left with two rows opens.
TEST_F(SplineFixture, FitPointsInsertedAndRemovedInTheTable)
{
    TsFwSplinePath3dTraits t(DbRef__TsFwPart(part), 0);
    ASSERT_EQ(t.setFitPoints({P(0, 0, 0), P(10, 0, 0), P(20, 0, 0)}, false, V(1, 0, 0), V()), Fw::eOk);
    TsFwDGraphAsTable* table = nullptr;
    ASSERT_EQ(t.getTable(table), Fw::eOk);
    TsFwEditableSplineDAG* g = t.graph();
    ASSERT_EQ(table->insertRowBefore(0), Fw::eOk);
    // The curve is 20 long and starts along +x, so a tenth of its length back from 0,0,0 is
    // -2,0,0.
    EXPECT_TRUE(g->nodeList()[0]->position().isEqualTo(P(-2, 0, 0)));
    EXPECT_FALSE(g->tangentOf(g->nodeList()[0])->isFree()) << "the given tangent stays at the start";
    EXPECT_TRUE(g->tangentOf(g->nodeList()[1])->isFree());
    // The rows now stand at x = -2, 0, 10 and 20, so the new row 2 falls between 0 and 10.
    ASSERT_EQ(table->insertRowBefore(2), Fw::eOk);
    EXPECT_LT(g->curve().closestPointTo(g->nodeList()[2]->position()).distanceTo(g->nodeList()[2]->position()), 1e-6);
    EXPECT_GT(g->nodeList()[2]->position().x, 0);
    EXPECT_LT(g->nodeList()[2]->position().x, 10);
    EXPECT_EQ(table->getNumRows(), 5);

    TsFwSplinePath3dTraits c = traits({P(0, 0, 0), P(10, 0, 0), P(10, 10, 0)});
    ASSERT_EQ(c.setIsClosed(true), Fw::eOk);
    ASSERT_EQ(c.getTable(table), Fw::eOk);
    // Two points cannot close a curve, so removing one of three opens the path instead of being
    // refused. The next removal would leave a single point and is refused.
    ASSERT_EQ(table->removeRowAt(1), Fw::eOk);
    EXPECT_FALSE(c.isClosed());
    EXPECT_EQ(table->removeRowAt(0), Fw::eGenericError) << "a fit keeps two points";
    EXPECT_EQ(c.graph()->numNodes(), 2);
}

// The ten columns of a spline row: what applies where, what is editable, and the
// refusals of values that make no curve (nothing changes then).
TEST_F(SplineFixture, TableColumnsReadWriteAndRefuse)
{
    TsFwSplinePath3dTraits t = traits({P(0, 0, 0), P(10, 5, 0), P(20, 0, 0)});
    TsFwDGraphAsTable* table = nullptr;
    ASSERT_EQ(t.getTable(table), Fw::eOk);
    Fw::Status st = Fw::eOk;
    bool editable = false;
    EXPECT_EQ(get(table, 1, 1), "   2");
    get(table, 1, 2, &st);
    // 1002 is the answer for a column that does not apply to the row, on reading as on writing. A
    // column number outside the table gives eGenericError instead.
    EXPECT_EQ(st, Fw::Status(1002));
    EXPECT_EQ(get(table, 1, 4), "5.000000");
    EXPECT_EQ(get(table, 0, 6, &st, &editable), "0");
    EXPECT_TRUE(editable) << "an end offers the tangent switch";
    get(table, 1, 6, &st, &editable);
    EXPECT_FALSE(editable) << "a middle point does not";
    get(table, 0, 11, &st);
    EXPECT_EQ(st, Fw::eGenericError);
    EXPECT_EQ(set(table, 1, 6, "1"), Fw::Status(1002));
    EXPECT_EQ(set(table, 0, 7, "1"), Fw::Status(1002)) << "a free tangent takes no direction";
    EXPECT_EQ(set(table, 1, 1, "1"), Fw::eGenericError) << "no tied point to refer to";

    // A given start tangent along +y, magnitude 2.
    ASSERT_EQ(set(table, 0, 6, "1"), Fw::eOk);
    ASSERT_EQ(set(table, 0, 7, "0"), Fw::eOk);
    ASSERT_EQ(set(table, 0, 8, "1"), Fw::eOk);
    ASSERT_EQ(set(table, 0, 10, "2"), Fw::eOk);
    V d;
    t.graph()->evaluateDerivative(t.graph()->curve().startParam(), d);
    // The derivative is divided by its length because the magnitude in column 10 affects its size,
    // and only the direction is checked.
    EXPECT_NEAR(d.x / d.length(), 0, 1e-9);
    EXPECT_GT(d.y, 0);

    // Puts the middle point at 10,0,0. Without this, writing x = 0 further down would give 0,5,0,
    // a valid point, rather than the place of the first point.
    ASSERT_EQ(set(table, 1, 4, "0"), Fw::eOk);
    // A copy of the curve, to show after the refusals that none of them changed it.
    const TsGeNurbCurve3d kept = t.graph()->curve();
    for (const char* bad : {"0", "-1", "nan", "abc", ""})
        EXPECT_EQ(set(table, 0, 10, bad), Fw::eGenericError) << bad;
    EXPECT_EQ(set(table, 0, 8, "0"), Fw::eGenericError) << "a tangent of 0,0,0";
    for (const char* bad : {"abc", "nan", "1e300", ""})
        EXPECT_EQ(set(table, 1, 3, bad), Fw::eGenericError) << bad;
    EXPECT_EQ(set(table, 1, 3, "0"), Fw::eGenericError) << "onto the point before it";
    EXPECT_EQ(get(table, 1, 3), "10.000000");
    EXPECT_LT(maxDistance(kept, t.graph()->curve()), 1e-12);

    // Control points: weights, the curve's end directions, no tangent switch.
    ASSERT_EQ(t.convertToControlPts(), Fw::eOk);
    // Column 10 changes its meaning with the form of the spline: the tangent's magnitude on a fit
    // point, the weight on a control point. The table taken before the conversion still serves.
    EXPECT_EQ(get(table, 1, 10, &st, &editable), "1.000000");
    EXPECT_TRUE(editable);
    get(table, 0, 6, &st);
    EXPECT_EQ(st, Fw::Status(1002));
    // The start tangent given earlier points along +y, so the direction shown for the first
    // control point has y = 1. It is derived from the curve and cannot be typed.
    EXPECT_EQ(get(table, 0, 8, &st, &editable), "1.000000");
    EXPECT_FALSE(editable);
    get(table, 1, 8, &st);
    EXPECT_EQ(st, Fw::Status(1002));
    for (const char* bad : {"0", "-1", "nan", "abc"})
        EXPECT_EQ(set(table, 1, 10, bad), Fw::eGenericError) << bad;
    ASSERT_EQ(set(table, 1, 10, "3"), Fw::eOk);
    EXPECT_NEAR(t.graph()->curve().weightAt(1), 3, 1e-12);
}

// On a mirrored part worked on its logical body, z and the tangent's z show and take
// the other sign.
TEST_F(SplineFixture, MirroredPartChangesTheSignOfZ)
{
    {
        // The part is mirrored before the input is made, and the block gives up write access to it
        // first.
        DbRef<TsFwPart> p(part, TsDb::kForWrite);
        p->setMirrored(true);
    }
    TsFwSplinePath3dTraits t(DbRef__TsFwPart(part), 1);
    ASSERT_EQ(t.setFitPoints({P(0, 0, 0), P(10, 5, 2), P(20, 0, 0)}, false), Fw::eOk);
    TsFwDGraphAsTable* table = nullptr;
    ASSERT_EQ(t.getTable(table), Fw::eOk);
    // The stored z of 2 is shown as -2. In the other direction, a typed 5 is stored as -5 and
    // reads back as 5.
    EXPECT_EQ(get(table, 1, 5), "-2.000000");
    ASSERT_EQ(set(table, 1, 5, "5"), Fw::eOk);
    EXPECT_NEAR(t.graph()->nodeList()[1]->position().z, -5, 1e-12);
    EXPECT_EQ(get(table, 1, 5), "5.000000");
}

// Host splines: fit data (open, closed: one node fewer, reverse ignored), control points
// (a closed one taken open), and splines with nothing to convert.
TEST_F(SplineFixture, HostSplinesConvert)
{
    const std::vector<P> fit = {P(0, 0, 0), P(10, 5, 0), P(20, 0, 3), P(30, 5, 0)};
    const TsDbObjectId open = add(new TsDbSpline(fit));
    TsFwSplinePath3dTraits t(DbRef__TsFwPart(part), 0);
    // Taken in reverse, so the first node is the host spline's last fit point, 30,5,0.
    ASSERT_EQ(t.setSpline(open, true), Fw::eOk);
    EXPECT_EQ(t.getSpline(), open);
    ASSERT_EQ(t.graph()->numNodes(), 4);
    EXPECT_TRUE(t.graph()->nodeList()[0]->position().isEqualTo(fit.back()));
    EXPECT_EQ(t.graph()->fitMethod(), 0);
    for (const P& q : fit)
        EXPECT_LT(q.distanceTo(t.graph()->curve().closestPointTo(q)), 1e-6);
    EXPECT_EQ(t.setSpline(open, false), Fw::eGenericError) << "the graph has points already";

    std::vector<P> ring = {P(0, 0, 0), P(10, 0, 0), P(10, 10, 0), P(0, 10, 0), P(0, 0, 0)};
    auto* closedSpline = new TsDbSpline(ring);
    const TsDbObjectId closed = add(closedSpline);
    TsFwSplinePath3dTraits c(DbRef__TsFwPart(part), 0);
    {
        // The rest of the test needs a spline the host itself reports as closed. If it does not,
        // the test is skipped, and the control-point and empty splines below are not tried either.
        DbRef<TsDbSpline> s(closed, TsDb::kForRead);
        if (!s->isClosed())
            GTEST_SKIP() << "the host does not close a spline through a repeated point";
    }
    ASSERT_EQ(c.setSpline(closed, true), Fw::eOk);
    EXPECT_TRUE(c.isClosed());
    // The ring has five fit points, the last repeating the first; a closed path stores that place
    // once. Had reverse been obeyed, node 1 would be 0,10,0 instead of 10,0,0.
    EXPECT_EQ(c.graph()->numNodes(), 4);
    EXPECT_TRUE(c.graph()->nodeList()[1]->position().isEqualTo(P(10, 0, 0))) << "reverse ignored";

    TsDbSpline* ctrl = new TsDbSpline(3, false, false, false, {P(0, 0, 0), P(5, 5, 0), P(10, 0, 0), P(15, 5, 0), P(20, 0, 0)},
                                      {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, {});
    const TsDbObjectId byCtrl = add(ctrl);
    TsFwSplinePath3dTraits k(DbRef__TsFwPart(part), 0);
    ASSERT_EQ(k.setSpline(byCtrl, false), Fw::eOk);
    EXPECT_TRUE(k.isControlPts());
    EXPECT_EQ(k.graph()->numNodes(), 5);
    // At 0.5 the curve lies midway between 7.5,2.5 and 12.5,2.5, themselves the midpoints of the
    // second and third and of the third and fourth control points. That gives 10,2.5,0.
    EXPECT_TRUE(k.graph()->curve().evalPoint(0.5).isEqualTo(P(10, 5.0 / 2, 0), TsGeTol(2.6, 1e-9)));

    // A spline with neither fit data nor control points is refused, and the input stays empty.
    const TsDbObjectId empty = add(new TsDbSpline());
    TsFwSplinePath3dTraits e(DbRef__TsFwPart(part), 0);
    EXPECT_EQ(e.setSpline(empty, false), Fw::eGenericError);
    EXPECT_EQ(e.graph()->numNodes(), 0);
}

// The floating-point rule: unchanged references keep the point exactly; old
// references at one place give scale 1 and the new direction; beyond a reference the
// distance to it stays; the side offset turns with the line.
TEST(SplineFloatPoint, FollowsItsReferences)
{
    // The arguments are the two old references, the old point, the two new references and the
    // result. The rule works on bare positions, so no part or database is needed.
    position r;
    const position F(3, 1, 0);
    ASSERT_EQ(TsFwSplinePath3d::calculateFloatPoint(position(0, 0, 0), position(10, 0, 0), F, position(0, 0, 0),
                                                    position(10, 0, 0), r),
              Fw::eOk);
    // Compared exactly, not within a tolerance: references that did not move must not let rounding
    // creep into the point.
    EXPECT_EQ(r.x(), 3);
    EXPECT_EQ(r.y(), 1);
    // F lies 3 of 10 along the line and 1 to its side. The line grows to 20, so the part along it
    // doubles to 6 while the side offset stays 1.
    TsFwSplinePath3d::calculateFloatPoint(position(0, 0, 0), position(10, 0, 0), F, position(0, 0, 0),
                                          position(20, 0, 0), r);
    EXPECT_NEAR(r.x(), 6, 1e-12);
    EXPECT_NEAR(r.y(), 1, 1e-12);
    // The point is 3 beyond the second reference, so it lands at 20 + 3 = 23; scaling would have
    // given 26.
    TsFwSplinePath3d::calculateFloatPoint(position(0, 0, 0), position(10, 0, 0), position(13, 0, 0), position(0, 0, 0),
                                          position(20, 0, 0), r);
    EXPECT_NEAR(r.x(), 23, 1e-12) << "beyond the second reference the distance to it stays";
    TsFwSplinePath3d::calculateFloatPoint(position(0, 0, 0), position(10, 0, 0), position(-2, 0, 0), position(0, 0, 0),
                                          position(20, 0, 0), r);
    EXPECT_NEAR(r.x(), -2, 1e-12);
    // The line turns from +x to +y. The 3 along it becomes y = 3, and the offset of 1 towards +y
    // turns with it to x = -1.
    TsFwSplinePath3d::calculateFloatPoint(position(0, 0, 0), position(10, 0, 0), F, position(0, 0, 0),
                                          position(0, 10, 0), r);
    EXPECT_NEAR(r.x(), -1, 1e-12);
    EXPECT_NEAR(r.y(), 3, 1e-12);
    TsFwSplinePath3d::calculateFloatPoint(position(5, 5, 5), position(5, 5, 5), position(6, 5, 5), position(0, 0, 0),
                                          position(0, 0, 4), r);
    EXPECT_NEAR(r.x(), 1, 1e-12) << "scale 1, the side offset kept";
    EXPECT_NEAR(r.z(), 0, 1e-12);
}

namespace {
// A point tied elsewhere (to a work point or a row): its evaluation puts it at `to`.
struct MovedTie : TsFwConstrainedPositionGNode {
    // The target starts at the node's own place, so evaluating does nothing until a test changes
    // it.
    explicit MovedTie(const TsGePoint3d& p) : TsFwConstrainedPositionGNode(p), to(p) {}
    Fw::Status evaluate(const TsFwPointListDAG&) override
    {
        setPosition(to);
        return Fw::eOk;
    }
    TsGePoint3d to;
};

// The fit point at index i becomes a tie, keeping its place, tangent and parameter.
MovedTie* tieAt(TsFwEditableSplineDAG& g, int i)
{
    // The tie must be in the graph before it can take over attributes and the table row, and the
    // old node goes last, once nothing is left on it. The attribute objects are moved, not copied;
    // they are listed first because detaching changes what the node holds.
    TsFwPositionGraphNode* old = g.nodeList().at(i);
    auto* tie = new MovedTie(old->position());
    EXPECT_EQ(g.addNode(tie), 0);
    std::vector<TsMeDirectedGraphNodeAttrib*> attribs;
    g.getAttribsFrom(old, attribs);
    for (TsMeDirectedGraphNodeAttrib* a : attribs) {
        EXPECT_EQ(g.detachAttribFrom(old, a), 0);
        EXPECT_EQ(g.addAttributeFor(tie, a), 0);
    }
    EXPECT_EQ(g.replaceTableGraphNode(old, tie), Fw::eOk);
    EXPECT_EQ(g.removeNode(old, true), 0);
    return tie;
}
} // namespace

TEST_F(SplineFixture, ASplineHeldByASingleTieFollowsItRigidly)
{
    const std::vector<TsGePoint3d> points{P(0, 0, 0), P(10, 5, 0), P(20, 0, 0), P(30, 5, 0)};
    TsFwEditableSplineDAG g;
    ASSERT_EQ(g.setFitPoints(points, false, V(), V()), Fw::eOk);
    double before = 0;
    ASSERT_EQ(g.curveLength(before), Fw::eOk);
    MovedTie* tie = tieAt(g, 1);
    const V moved(5, 7, 1);
    tie->to = points[1] + moved;
    // The one tie moves by 5,7,1 and the free points must move by the same amount, so that 30,5,0
    // becomes 35,12,1. Had they stayed, the refit would have bent the curve and changed its
    // length.
    ASSERT_EQ(g.evaluate(), Fw::eOk);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(g.nodeList()[i]->position().isEqualTo(points[i] + moved)) << i;
    double after = 0;
    ASSERT_EQ(g.curveLength(after), Fw::eOk);
    EXPECT_NEAR(after, before, 1e-9 * before) << "moved, not reshaped";
    TsGePoint3d start;
    ASSERT_TRUE(g.curve().hasStartPoint(start));
    EXPECT_TRUE(start.isEqualTo(points[0] + moved));
    // A second evaluation where the tie stays moves nothing more.
    ASSERT_EQ(g.evaluate(), Fw::eOk);
    // The shift is counted from where the tie last stood, not from where it began, or this second
    // evaluation would add 5,7,1 again.
    EXPECT_TRUE(g.nodeList()[0]->position().isEqualTo(points[0] + moved));
}

TEST_F(SplineFixture, WithTwoTiesTheFreePointsStayAndAControlPointSplineIsNotMoved)
{
    const std::vector<TsGePoint3d> points{P(0, 0, 0), P(10, 5, 0), P(20, 0, 0), P(30, 5, 0)};
    TsFwEditableSplineDAG two;
    ASSERT_EQ(two.setFitPoints(points, false, V(), V()), Fw::eOk);
    MovedTie* first = tieAt(two, 0);
    // The second tie keeps its target at its own place, so it holds still. With two ties there is
    // no single shift for the free points to follow.
    tieAt(two, 3);
    first->to = P(-5, 0, 0);
    ASSERT_EQ(two.evaluate(), Fw::eOk);
    EXPECT_TRUE(two.nodeList()[0]->position().isEqualTo(P(-5, 0, 0)));
    for (int i = 1; i < 4; ++i)
        EXPECT_TRUE(two.nodeList()[i]->position().isEqualTo(points[i])) << i;

    TsFwEditableSplineDAG control;
    ASSERT_EQ(control.setFitPoints(points, false, V(), V()), Fw::eOk);
    ASSERT_EQ(control.convertToControlPoints(), Fw::eOk);
    // Read after the conversion, because the control points need not match the fit points in
    // number or place.
    std::vector<TsGePoint3d> polygon;
    control.getNodePositions(polygon);
    MovedTie* tie = tieAt(control, 0);
    tie->to = polygon[0] + V(0, 0, 3);
    // One tie alone moves here, as in the rigid case, but control points do not follow it: the
    // first rises by 3 and the rest stay.
    ASSERT_EQ(control.evaluate(), Fw::eOk);
    for (std::size_t i = 1; i < polygon.size(); ++i)
        EXPECT_TRUE(control.nodeList()[i]->position().isEqualTo(polygon[i])) << "control points stay: " << i;
}

TEST_F(SplineFixture, AnInputThatCannotBeCopiedLeavesThePathAsItWas)
{
    DbRef<TsFwPath3dFeat> f = make(traits({P(0, 0, 0), P(10, 5, 0), P(20, 0, 0)}));
    const double before = length(f);
    TsFwSplinePath3dTraits t(DbRef__TsFwPart(part), 0);
    input(f, t);
    TsFwEditableSplineDAG* g = t.graph();
    // The middle point moves far off so that a partly copied input would show in the path's
    // length. Removing the last point's parameter attribute then makes the copy into the path
    // fail.
    g->nodeList()[1]->setPosition(P(10, 50, 0));
    g->refitCurve();
    g->removeAttribFrom(g->nodeList()[2], g->attribOf<TsFwSplineUValGNodeAttrib>(g->nodeList()[2]));
    EXPECT_NE(apply(f, t), Fw::eOk);
    ASSERT_EQ(update(), Fw::eOk);
    EXPECT_NEAR(length(f), before, 1e-9);
    DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForRead);
    EXPECT_EQ(spline(p)->graph().numNodes(), 3);
}

TEST_F(SplineFixture, CopiesOfAnInputOwnTheirGraphs)
{
    TsFwSplinePath3dTraits t = traits({P(0, 0, 0), P(10, 5, 0), P(20, 0, 0)});
    // makeCopy hands a new object to the caller, which is why the test deletes it at the end.
    TsFwFeatureTraits* copied = nullptr;
    ASSERT_EQ(t.makeCopy(copied), Fw::eOk);
    auto* copy = static_cast<TsFwSplinePath3dTraits*>(copied);
    ASSERT_NE(copy->graph(), t.graph());
    TsFwDGraphAsTable* table = nullptr;
    ASSERT_EQ(copy->getTable(table), Fw::eOk);
    // An edit through the copy's table must reach the copy's own nodes; a shared graph would turn
    // the original's y from 5 to 7 as well.
    ASSERT_EQ(set(table, 1, 4, "7"), Fw::eOk);
    EXPECT_EQ(t.graph()->nodeList()[1]->position().y, 5);
    EXPECT_EQ(copy->graph()->nodeList()[1]->position().y, 7);
    EXPECT_EQ(copy->graph()->tangentOf(copy->graph()->nodeList()[1]) != nullptr, true);
    delete copied;
    // Despite the name, this runs the copy constructor, which must also give the new object a
    // graph of its own.
    TsFwSplinePath3dTraits assigned = t;
    EXPECT_NE(assigned.graph(), t.graph());
    EXPECT_EQ(assigned.graph()->numNodes(), 3);
}

// A curve that crosses itself: 5067, still sampled for display, no entity for a sweep.
TEST_F(SplineFixture, ACrossingSplineIsShownButNotSwept)
{
    // The last chord, from 10,10 to 5,-5, crosses y = 0 at about x = 6.67, on the first chord
    // between 0 and 10.
    TsFwSplinePath3dTraits t = traits({P(0, 0, 0), P(10, 0, 0), P(10, 10, 0), P(5, -5, 0)});
    DbRef<TsFwPath3dFeat> f;
    ASSERT_EQ(TsFwPath3dFeat::make(t, f), Fw::eOk);
    EXPECT_NE(update(), Fw::eOk);
    DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForRead);
    EXPECT_EQ(spline(p)->computeStatus(), 5067);
    std::vector<P> pts;
    EXPECT_EQ(spline(p)->getPtsOnPath(pts, 0.01), Fw::eOk);
    EXPECT_GT(pts.size(), 10u);
    ENTITY* e = nullptr;
    EXPECT_EQ(spline(p)->getPathEntity(e, nullptr, false), Fw::eGenericError);
    EXPECT_EQ(e, nullptr);
}

TEST_F(SplineFixture, RecordReadsBackAndADamagedOneLeavesAPathWithoutPoints)
{
    TsFwSplinePath3dTraits t(DbRef__TsFwPart(part), 0);
    ASSERT_EQ(t.setFitPoints({P(0, 0, 0), P(10, 5, 0), P(20, 0, 3)}, false, V(0, 10, 0), V()), Fw::eOk);
    DbRef<TsFwPath3dFeat> f = make(t);
    DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForRead);
    for (TsDb::FilerType kind : {TsDb::kFileFiler, TsDb::kUndoFiler}) {
        TsDbDwgFiler out(kind, db);
        ASSERT_EQ(spline(p)->dwgOutFields(&out), Tsrn::eOk);
        TsDbDwgFiler in(kind, db);
        in.setBuffer(out.buffer());
        TsFwSplinePath3d back;
        ASSERT_EQ(back.dwgInFields(&in), Tsrn::eOk);
        EXPECT_TRUE(in.atEnd());
        ASSERT_EQ(back.graph().numNodes(), 3);
        // Compared before compute(), so this tests the curve as read from the record. After
        // compute() the curve has been worked out anew from the points, hence the wider limit
        // below.
        EXPECT_LT(maxDistance(back.graph().curve(), spline(p)->graph().curve()), 1e-12);
        ASSERT_EQ(back.compute(), Fw::eOk);
        EXPECT_LT(maxDistance(back.graph().curve(), spline(p)->graph().curve()), 1e-9);
        EXPECT_EQ(back.computeStatus(), 0);
    }
    // Damaged: a control-point curve with fewer control points than its order.
    auto& graph = const_cast<TsFwSplineDAG&>(spline(p)->graph());
    const TsGeNurbCurve3d good = graph.curve();
    // The path's own three-point graph is marked as control points and given weights, so the
    // record is complete in form but its points are too few for the curve's order.
    graph.setFlags(TsFwSplineDAG::kControlPoints);
    for (TsFwPositionGraphNode* n : graph.nodeList())
        graph.addAttributeFor(n, new TsFwWeightStringGNodeAttrib());
    TsDbDwgFiler out(TsDb::kFileFiler, db);
    ASSERT_EQ(spline(p)->dwgOutFields(&out), Tsrn::eOk);
    // A marker written straight after the record. Reading it back shows that the damaged record
    // was consumed to its end, so whatever follows in the filer is still found.
    out.writeInt32(1234);
    graph.clearFlags(TsFwSplineDAG::kControlPoints);
    TsDbDwgFiler in(TsDb::kFileFiler, db);
    in.setBuffer(out.buffer());
    TsFwSplinePath3d back;
    // The read reports success although the graph is dropped; the damage shows later, when
    // compute() fails on a path without points.
    ASSERT_EQ(back.dwgInFields(&in), Tsrn::eOk);
    EXPECT_EQ(back.graph().numNodes(), 0);
    std::int32_t next = 0;
    in.readInt32(&next);
    EXPECT_EQ(next, 1234) << "the filer stays in step";
    EXPECT_NE(back.compute(), Fw::eOk);
}

} // namespace
