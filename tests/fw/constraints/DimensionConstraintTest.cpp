// Sketch dimensions: the value a parameter gives the solver, the geometry each
// distance and angle kind solves to, values refused before the solver, the
// re-solve after a parameter change, filing, and the audit of a dimension
// whose parameter is gone.
#include "SketchFixture.h"

#include "app/TsFwAppl.h"
#include "params/TsFwParamMgr.h"
#include "params/TsFwParamScope.h"
#include "sketch/TsFwAngleConstr.h"
#include "sketch/TsFwDistanceConstr.h"
#include "sketch/TsFwOrdinateDistanceConstr.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/entities/TsDbRotatedDimension.h>
#include <tsme/TsMeAuditContext.h>
#include <tsme/TsMeWriteAccess.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace {
using GeomRef = DbRef<TsFwConstrainedGeometry>;
using ConsRef = DbRef<TsFwGeomConstraint>;
constexpr double pi = std::numbers::pi;

// A test goes through these helpers in a fixed order: param() files a parameter, dimension() files
// a constraint that refers to it, and add() connects that constraint to geometry of the group.
// Each step takes the result of the one before, so a dimension cannot be made ahead of its
// parameter.
struct DimFixture : SketchFixture {
    DbRef<TsFwParam> param(const std::string& name, const std::string& text)
    {
        const auto* mgr = TsFwParamMgr::cast(tsmePeekObject(TsFwAppl::getParamMgr(db).id()));
        DbRef<TsFwParam> p;
        // EXPECT and not ASSERT, because the fatal macros can only be used in functions returning
        // void. After a failure the caller still gets p, in whatever state make left it.
        EXPECT_EQ(TsFwParam::make(p, name, mgr->globalScope(), text), Fw::eOk) << name << " = " << text;
        return p;
    }
    // Builds any dimension kind from the arguments its constructor takes. Once filed, the object
    // is closed and not deleted, since the drawing holds it from then on; tests reach it by the
    // returned id.
    template <class C, class... A>
    TsDbObjectId dimension(A&&... args)
    {
        auto* c = new C(std::forward<A>(args)...);
        TsDbObjectId id;
        db->addTsDbObject(id, c);
        c->close();
        return id;
    }
    // The status is handed back unchecked, so a test can expect a refusal as well as a success.
    Fw::Status add(const TsDbObjectId& c, const GeomRef& a, const GeomRef& b)
    {
        return checkAndAddConstraint(ConsRef(c), a, b, groupRef(), 1, 1, 1);
    }
    // Changes the text of a filed parameter and recomputes it, without touching the sketch: the
    // caller has to solve the group for the geometry to follow.
    Fw::Status setValue(const DbRef<TsFwParam>& p, const std::string& text)
    {
        DbRef<TsFwParam> w(p.id(), TsDb::kForWrite);
        const Fw::Status r = w->setNewValue(text, 0);
        // Runs whatever setNewValue answered; the status returned is that of the assignment alone,
        // not of this computation.
        w->recursiveCompute();
        return r;
    }
};

// Passed as the host name by tests that give their dimension no host entity.
const TdsName kNoName = {0, 0};
} // namespace

// Each distance kind between a fixed and a free geometry: the solved distance.
TEST(DistanceDimensions, EachKindSolvesItsDistance)
{
    // A failed ASSERT inside run leaves only that lambda, so the remaining cases are still tried.
    struct Case {
        const char* name;
        std::function<void(DimFixture&)> run;
    };
    const Case cases[] = {
        {"horizontal between points",
         [](DimFixture& f) {
             GeomRef a = f.addPoint(1, 1), b = f.addPoint(3, 5);
             f.constrain<TsFwFixedConstraint>(a);
             // The fixed point has x = 1, so a distance of 6 puts b at x = 1 + 6 = 7; b was drawn
             // to the right of a and stays on that side.
             ASSERT_EQ(f.add(f.dimension<TsFwHorizontalDistanceConstr>(f.param("d0", "6"), kNoName), a, b), Fw::eOk);
             // The expected outcome of a good solve here: a is fixed and the distance holds only
             // the x of b, which leaves its y free.
             EXPECT_EQ(solveConstraintGroup(f.groupRef(), true), Fw::eUnderConstrained);
             EXPECT_NEAR(f.pointOf(b).x, 7.0, 1e-9);
             EXPECT_NEAR(f.pointOf(b).y, 5.0, 1e-9); // along x only
         }},
        {"vertical between points",
         [](DimFixture& f) {
             GeomRef a = f.addPoint(1, 1), b = f.addPoint(3, 5);
             f.constrain<TsFwFixedConstraint>(a);
             // From the fixed y = 1 a distance of 2 gives y = 3. The point was drawn at y = 5, so
             // it comes down towards a without crossing it.
             ASSERT_EQ(f.add(f.dimension<TsFwVerticalDistanceConstr>(f.param("d0", "2"), kNoName), a, b), Fw::eOk);
             EXPECT_EQ(solveConstraintGroup(f.groupRef(), true), Fw::eUnderConstrained);
             EXPECT_NEAR(f.pointOf(b).y, 3.0, 1e-9);
             EXPECT_NEAR(f.pointOf(b).x, 3.0, 1e-9);
         }},
        {"aligned between points",
         [](DimFixture& f) {
             GeomRef a = f.addPoint(0, 0), b = f.addPoint(3, 4);
             f.constrain<TsFwFixedConstraint>(a);
             // The points are drawn 5 apart (a 3-4-5 triangle) and must end 10 apart. Only the
             // length is checked, as b may still turn around a.
             ASSERT_EQ(f.add(f.dimension<TsFwLinearDistanceConstr>(f.param("d0", "10"), kNoName), a, b), Fw::eOk);
             EXPECT_EQ(solveConstraintGroup(f.groupRef(), true), Fw::eUnderConstrained);
             EXPECT_NEAR(f.pointOf(b).distanceTo(f.pointOf(a)), 10.0, 1e-9);
         }},
        {"plain distance of a point from a line",
         [](DimFixture& f) {
             GeomRef l = f.addLine(0, 0, 1, 0), p = f.addPoint(2, 1);
             f.constrain<TsFwFixedConstraint>(l);
             // The point goes first and the line second. The line lies on the x axis, so the
             // distance is the size of the point's y, which has to grow from 1 to 4; either side
             // of the line is accepted.
             ASSERT_EQ(f.add(f.dimension<TsFwDistanceConstr>(f.param("d0", "4")), p, l), Fw::eOk);
             EXPECT_EQ(solveConstraintGroup(f.groupRef(), true), Fw::eUnderConstrained);
             EXPECT_NEAR(std::fabs(f.pointOf(p).y), 4.0, 1e-9);
         }},
        {"parallel distance of two lines",
         [](DimFixture& f) {
             GeomRef a = f.addLine(0, 0, 1, 0), b = f.addLine(0, 2, 1, 0);
             f.constrain<TsFwFixedConstraint>(a);
             // The distance kind is used together with an explicit parallel constraint, which
             // keeps b from turning.
             f.constrain<TsFwParallelConstr>(a, b);
             ASSERT_EQ(f.add(f.dimension<TsFwParallelDistanceConstr>(f.param("d0", "5"), kNoName,
                                                                       TsFwParallelDistanceConstr::kRootPoint,
                                                                       TsFwParallelDistanceConstr::kRootPoint),
                             a, b),
                       Fw::eOk);
             // Fully solved this time: with a fixed, b parallel to it and the gap given, the only
             // motion left to b is along itself, which is still the same line.
             EXPECT_EQ(solveConstraintGroup(f.groupRef(), true), Fw::eOk);
             EXPECT_NEAR(std::fabs(f.lineOf(b).pointOnLine().y), 5.0, 1e-9);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new drawing for each case, since every case files a parameter called d0 and counts on
        // its own geometry being alone in the group.
        DimFixture f;
        c.run(f);
    }
}

// Lengths that are not positive, not finite or beyond any model are refused
// before the solver; the refused dimension is erased and nothing moves.
TEST(DistanceDimensions, BadValuesAreRefusedBeforeTheSolver)
{
    // 1e300 is still a finite double, so refusing it takes a limit on size and not just a test for
    // infinity.
    for (const char* text : {"0", "-3", "1e300", "-1e11"}) {
        SCOPED_TRACE(text);
        DimFixture f;
        GeomRef a = f.addPoint(0, 0), b = f.addPoint(3, 4);
        f.constrain<TsFwFixedConstraint>(a);
        // param() expects success for these texts too: a parameter may hold any of them, and it is
        // their use as a length that is refused.
        const TsDbObjectId d = f.dimension<TsFwLinearDistanceConstr>(f.param("d0", text), kNoName);
        EXPECT_EQ(f.add(d, a, b), Fw::eBadInput);
        // The id outlives the erased object, so it can still be asked about it.
        EXPECT_TRUE(d.isErased());
        EXPECT_EQ(f.pointOf(b), TsGePoint3d(3, 4, 0));
    }
}

// A parameter change re-solves the sketch; a change to a bad value is refused
// by the solve and leaves the geometry where it was.
TEST(DistanceDimensions, AParameterChangeResolves)
{
    DimFixture f;
    GeomRef a = f.addPoint(0, 0), b = f.addPoint(3, 0);
    f.constrain<TsFwFixedConstraint>(a);
    // Kept so the test can change the value later; the dimension refers to this parameter, so a
    // new text reaches it without adding the dimension again.
    const DbRef<TsFwParam> p = f.param("d0", "5");
    ASSERT_EQ(f.add(f.dimension<TsFwHorizontalDistanceConstr>(p, kNoName), a, b), Fw::eOk);
    ASSERT_EQ(solveConstraintGroup(f.groupRef(), true), Fw::eUnderConstrained);
    EXPECT_NEAR(f.pointOf(b).x, 5.0, 1e-9);
    // Only the parameter is touched. The solve that follows has to pick up 8 in place of 5 by
    // itself.
    ASSERT_EQ(f.setValue(p, "8"), Fw::eOk);
    EXPECT_EQ(solveConstraintGroup(f.groupRef(), true), Fw::eUnderConstrained);
    EXPECT_NEAR(f.pointOf(b).x, 8.0, 1e-9);
    // The parameter accepts -1 without complaint; the refusal comes from the next solve.
    ASSERT_EQ(f.setValue(p, "-1"), Fw::eOk);
    EXPECT_EQ(solveConstraintGroup(f.groupRef(), true), Fw::eBadInput);
    // Still 8, the result of the last good solve, and neither the 5 before it nor the 3 the point
    // was drawn at.
    EXPECT_NEAR(f.pointOf(b).x, 8.0, 1e-9);
}

// A dimension counts as driving until a solver model refuses it or it is erased.
TEST(DistanceDimensions, ReferenceDimensionsAreThoseTheSolverDoesNotHold)
{
    DimFixture f;
    GeomRef a = f.addPoint(0, 0), b = f.addPoint(3, 0);
    f.constrain<TsFwFixedConstraint>(a);
    const TsDbObjectId d = f.dimension<TsFwLinearDistanceConstr>(f.param("d0", "5"), kNoName);
    // Opens the dimension anew on each call and lets go of it on return, so the group can be
    // edited between two questions.
    const auto reference = [&] {
        DbRef<TsFwExplicitConstr> c(d, TsDb::kForRead);
        return c->isReference();
    };
    // Not yet connected to any geometry, and already driving.
    EXPECT_EQ(reference(), 0);
    ASSERT_EQ(f.add(d, a, b), Fw::eOk);
    EXPECT_EQ(reference(), 0);
    {
        DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForWrite);
        // Deleting the dimension's node from the group is what turns the answer from 0 to 1. The
        // block ends the write access to the group before the dimension is opened again.
        ASSERT_EQ(g->deleteConstraintNode(ConsRef(d), 0), Fw::eOk);
    }
    EXPECT_EQ(reference(), 1);
}

// Swapping a horizontal distance makes a new vertical one that refers to the same parameter and
// the same host entity, and that measures along y.
TEST(DistanceDimensions, AxisKindsSwapKeepingParameterAndHostName)
{
    DimFixture f;
    const DbRef<TsFwParam> p = f.param("d0", "5");
    // A kind made with a host name captures that entity: a real one.
    TsDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(tsdbOpenObject(ms, f.db->modelSpaceId(), TsDb::kForWrite), Tsrn::eOk);
    TsDbObjectId hostId;
    auto* host = new TsDbRotatedDimension;
    ms->appendTsDbEntity(hostId, host);
    // The host is closed as soon as it is filed, and model space after it, so that neither is
    // still open for write when the dimension is built from the host's name.
    host->close();
    ms->close();
    TdsName name = {0, 0};
    ASSERT_EQ(tsdbGetTdsName(name, hostId), Tsrn::eOk);
    const TsDbObjectId h = f.dimension<TsFwHorizontalDistanceConstr>(p, name);
    ConsRef swapped;
    {
        DbRef<TsFwGeomConstraint> c(h, TsDb::kForWrite);
        // The replacement comes back through the argument; the original is let go at the end of
        // the block, before the new constraint is examined.
        ASSERT_EQ(c->reverseXYOrientation(&swapped), Fw::eOk);
    }
    // Opened as the vertical kind, so the check on the next line also tells that the swap made an
    // object of that class.
    DbRef<TsFwVerticalDistanceConstr> v(swapped.id(), TsDb::kForRead);
    ASSERT_TRUE(v.isOpen());
    EXPECT_EQ(v->refparamConstraintValue().id(), p.id());
    // Zeroed first, so that a match with the real name can only come from the call below.
    TdsName got = {0, 0};
    EXPECT_EQ(v->getTdsName(got), 1);
    EXPECT_TRUE(tdsNameEqual(got, name));
    TsGeVector3d dir;
    // The answer 1 goes with a direction filled in: the y axis for the vertical kind.
    EXPECT_EQ(v->DCM_dimension_direction(dir), 1);
    EXPECT_EQ(dir, TsGeVector3d(0, 1, 0));
}

// Ordinates hold a point's x or y from the origin; 0 and negative values are
// ordinates too. The base holds the origin on its base point whatever its value.
TEST(OrdinateDimensions, OrdinatesHoldOneCoordinateFromTheOrigin)
{
    struct Case {
        bool x;
        const char* value;
        double expected; // |coordinate - origin's|
    } const cases[] = {{true, "4", 4}, {false, "2.5", 2.5}, {true, "0", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        DimFixture f;
        // The origin is drawn half a unit off the base in x and y, so finding it on (1, 1) after
        // the solve shows that the base constraint moved it.
        GeomRef base = f.addPoint(1, 1), origin = f.addPoint(1.5, 0.5), p = f.addPoint(6, 7);
        f.constrain<TsFwFixedConstraint>(base);
        // A value of -3 would be refused for a length, yet the base takes it, and the origin lands
        // on the base point and not 3 away from it.
        ASSERT_EQ(f.add(f.dimension<TsFwOrdinateBaseConstr>(f.param("d9", "-3"), kNoName), base, origin), Fw::eOk);
        const TsDbObjectId d = c.x ? f.dimension<TsFwXOrdinateDistanceConstr>(f.param("d0", c.value), kNoName)
                                   : f.dimension<TsFwYOrdinateDistanceConstr>(f.param("d0", c.value), kNoName);
        ASSERT_EQ(f.add(d, origin, p), Fw::eOk);
        EXPECT_EQ(solveConstraintGroup(f.groupRef(), true), Fw::eUnderConstrained);
        EXPECT_NEAR(f.pointOf(origin).distanceTo(TsGePoint3d(1, 1, 0)), 0.0, 1e-9);
        const TsGePoint3d at = f.pointOf(p);
        // Measured from the origin at (1, 1), without regard to side: a value of 4 means x is 5 or
        // -3, 2.5 means y is 3.5 or -1.5, and 0 puts x at 1 exactly on the origin's.
        EXPECT_NEAR(std::fabs((c.x ? at.x : at.y) - 1.0), c.expected, 1e-9);
        EXPECT_NEAR(c.x ? at.y : at.x, c.x ? 7.0 : 6.0, 1e-9); // the other coordinate is free
        // The swapped kind measures along the other axis.
        ConsRef swapped;
        {
            // Write access in a block of its own, ended before the replacement is opened for
            // reading.
            DbRef<TsFwGeomConstraint> w(d, TsDb::kForWrite);
            ASSERT_EQ(w->reverseXYOrientation(&swapped), Fw::eOk);
        }
        DbRef<TsFwGeomConstraint> other(swapped.id(), TsDb::kForRead);
        TsGeVector3d dir;
        ASSERT_EQ(other->DCM_dimension_direction(dir), 1);
        EXPECT_EQ(dir, c.x ? TsGeVector3d(0, 1, 0) : TsGeVector3d(1, 0, 0));
    }
}

// The degrees of the parameter become the angle the bytes mean.
TEST(AngleDimensions, TheValueFollowsAngleTypeAndReversedLines)
{
    using A = TsFwTsrnAngleConstr;
    // The parameter is 30 degrees throughout, pi / 6. The supplement is 180 - 30 = 150 degrees, 5
    // pi / 6, and the explement 360 - 30 = 330, 11 pi / 6. One reversed line adds half a turn, 210
    // degrees or 7 pi / 6, while two of them cancel out and give 30 again. Bounded or unbounded
    // makes no difference to the value.
    struct Case {
        FwDimAngleType type;
        A::AdjacentLineType first, second;
        double radians;
    } const cases[] = {
        {kFwAngleMeasured, A::kForward, A::kForward, pi / 6},
        {kFwAngleMeasured1, A::kForward, A::kUnboundedForward, pi / 6},
        {kFwAngleSupplement, A::kForward, A::kForward, 5 * pi / 6},
        {kFwAngleExplement, A::kForward, A::kForward, 11 * pi / 6},
        {kFwAngleMeasured, A::kBoundedReversed, A::kForward, 7 * pi / 6},
        {kFwAngleMeasured, A::kForward, A::kUnboundedReversed, 7 * pi / 6},
        {kFwAngleMeasured, A::kBoundedReversed, A::kUnboundedReversed, pi / 6},
        {kFwAngleMeasured, A::kBoundedReversed, A::kBoundedReversed, pi / 6},
    };
    DimFixture f;
    const DbRef<TsFwParam> p = f.param("d0", "30");
    for (const Case& c : cases) {
        // Built on the stack and not filed: the value depends on the parameter and the bytes given
        // here, not on any geometry or solve. One drawing therefore serves all the cases.
        const A angle(p, kNoName, c.type, c.first, c.second);
        EXPECT_NEAR(angle.dimValue(), c.radians, 1e-12) << int(c.type) << " " << int(c.first) << int(c.second);
    }
    EXPECT_NEAR(TsFwAngleConstr(p).dimValue(), 30.0, 1e-12); // the plain kind: unconverted
}

// Line b is drawn at 45 degrees to the fixed line and has to turn to 30, so the check cannot pass
// on the geometry as drawn.
TEST(AngleDimensions, TheSolvedLinesMeetAtTheAngle)
{
    DimFixture f;
    GeomRef a = f.addLine(0, 0, 1, 0), b = f.addLine(0, 0, 1, 1);
    f.constrain<TsFwFixedConstraint>(a);
    const TsDbObjectId d = f.dimension<TsFwTsrnAngleConstr>(f.param("d0", "30"), kNoName, kFwAngleMeasured,
                                                            TsFwTsrnAngleConstr::kForward,
                                                            TsFwTsrnAngleConstr::kForward);
    ASSERT_EQ(f.add(d, a, b), Fw::eOk);
    // The angle settles the direction of b but not its place, so the sketch stays
    // under-constrained.
    EXPECT_EQ(solveConstraintGroup(f.groupRef(), true), Fw::eUnderConstrained);
    const TsGeVector3d u = f.lineOf(a).direction().normal(), v = f.lineOf(b).direction().normal();
    // Compares cosines, about 0.866 for 30 degrees against 0.707 as drawn. The absolute value lets
    // either line point the other way.
    EXPECT_NEAR(std::fabs(u.dotProduct(v)), std::cos(pi / 6), 1e-9);
    // A mirrored sketch loses its angle dimensions.
    TsGeMatrix3d mirror;
    // The matrix starts as the identity, so this single entry turns it into a reflection that
    // negates x.
    mirror.entry[0][0] = -1;
    {
        DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForWrite);
        EXPECT_EQ(g->transformBy(mirror, 0), 0);
    }
    EXPECT_TRUE(d.isErased());
}

// Every kind files its parameter, host name and bytes, and reads them back.
TEST(Dimensions, SavedAndReopenedTheyKeepTheirFields)
{
    const std::string file = tempDir() + "/dimensions.dwg";
    const TdsName name = {0, 0};
    // Handles are saved with the drawing and can be looked up after it is reopened, whereas object
    // ids belong to the open database and end with it.
    TsDbHandle hd, pd, ang, param;
    {
        // The fixture lives only in this block, so the first drawing is gone before the file is
        // read back.
        DimFixture f;
        GeomRef a = f.addPoint(0, 0), b = f.addPoint(3, 4), l = f.addLine(0, 0, 1, 0), m = f.addLine(0, 1, 1, 1);
        const DbRef<TsFwParam> p = f.param("d0", "5");
        param = p.id().handle();
        const TsDbObjectId h = f.dimension<TsFwHorizontalDistanceConstr>(p, name);
        // The two point types differ, as do the two line types of the angle below, so a reader
        // that mixed up the slots would be noticed.
        const TsDbObjectId q = f.dimension<TsFwParallelDistanceConstr>(p, name, TsFwParallelDistanceConstr::kStartPoint,
                                                                       TsFwParallelDistanceConstr::kEndPoint);
        const TsDbObjectId g = f.dimension<TsFwTsrnAngleConstr>(p, name, kFwAngleSupplement,
                                                                TsFwTsrnAngleConstr::kBoundedReversed,
                                                                TsFwTsrnAngleConstr::kUnboundedReversed);
        {
            DbRef<TsFwConstraintGroup> grp(f.group, TsDb::kForWrite);
            // Connected directly to the group and not solved in this test. The three dimensions
            // share one value and the lines are not even parallel, which does not matter when only
            // filing is checked.
            ASSERT_EQ(grp->addConstraintNode(ConsRef(h), a, b, nullptr, true), Fw::eOk);
            ASSERT_EQ(grp->addConstraintNode(ConsRef(q), l, m, nullptr, true), Fw::eOk);
            ASSERT_EQ(grp->addConstraintNode(ConsRef(g), l, m, nullptr, true), Fw::eOk);
        }
        hd = h.handle(), pd = q.handle(), ang = g.handle();
        ASSERT_EQ(f.db->saveAs(file.c_str()), Tsrn::eOk);
    }
    GraphFixture again(file);
    ASSERT_NE(again.db, nullptr);
    // Turns a saved handle into an id of the reopened drawing; the false asks for a lookup only,
    // without creating an entry for an unknown handle.
    const auto open = [&](TsDbHandle handle) {
        TsDbObjectId id;
        EXPECT_EQ(again.db->getTsDbObjectId(id, false, handle), Tsrn::eOk);
        return id;
    };
    DbRef<TsFwHorizontalDistanceConstr> h(open(hd), TsDb::kForRead);
    DbRef<TsFwParallelDistanceConstr> q(open(pd), TsDb::kForRead);
    DbRef<TsFwTsrnAngleConstr> g(open(ang), TsDb::kForRead);
    ASSERT_TRUE(h.isOpen() && q.isOpen() && g.isOpen());
    const TsDbObjectId p = open(param);
    // Compared with the id that the parameter's own handle leads to in this drawing, which shows
    // that the reference was translated on reading.
    EXPECT_EQ(h->refparamConstraintValue().id(), p);
    EXPECT_NEAR(h->dimValue(), 5.0, 1e-12);
    EXPECT_EQ(h->isReference(), 0); // driving until a solver model says otherwise
    // Both points it was connected to came back with it.
    EXPECT_EQ(h->numAdjacentNodes(), 2);
    EXPECT_EQ(q->pointType(0), TsFwParallelDistanceConstr::kStartPoint);
    EXPECT_EQ(q->pointType(1), TsFwParallelDistanceConstr::kEndPoint);
    EXPECT_EQ(g->angleType(), kFwAngleSupplement);
    EXPECT_EQ(g->adjacentLineType(0), TsFwTsrnAngleConstr::kBoundedReversed);
    EXPECT_EQ(g->adjacentLineType(1), TsFwTsrnAngleConstr::kUnboundedReversed);
}

// A dimension whose parameter is gone is removed by the group's audit.
TEST(Dimensions, TheAuditRemovesADimensionWithoutParameter)
{
    DimFixture f;
    GeomRef a = f.addPoint(0, 0), b = f.addPoint(3, 0);
    const DbRef<TsFwParam> p = f.param("d0", "5");
    // Two dimensions on the same two points, each with its own parameter. Only d0 is erased later,
    // so the audit has to tell them apart by parameter and not by geometry.
    const TsDbObjectId kept = f.dimension<TsFwLinearDistanceConstr>(f.param("d1", "4"), kNoName);
    const TsDbObjectId lost = f.dimension<TsFwHorizontalDistanceConstr>(p, kNoName);
    {
        DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForWrite);
        ASSERT_EQ(g->addConstraintNode(ConsRef(kept), a, b, nullptr, true), Fw::eOk);
        ASSERT_EQ(g->addConstraintNode(ConsRef(lost), a, b, nullptr, true), Fw::eOk);
    }
    {
        DbRef<TsFwParam> w(p.id(), TsDb::kForWrite);
        ASSERT_EQ(w->erase(), Tsrn::eOk);
    }
    TsMeAuditContext context;
    DbRef<TsFwFeature> sketch;
    {
        DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForWrite);
        g->audit(context, sketch);
    }
    // Every error counted was also counted as repaired; the next line rules out that both counts
    // are merely 0.
    EXPECT_EQ(context.numErrors(), context.numFixes());
    EXPECT_GT(context.numErrors(), 0);
    EXPECT_TRUE(lost.isErased());
    EXPECT_FALSE(kept.isErased());
}
