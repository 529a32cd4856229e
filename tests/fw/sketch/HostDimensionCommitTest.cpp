// After a dimension's value changes and its sketch is solved again, the host
// dimension shows the new value and stands on the solved geometry: one case per
// kind of dimension (points, point and line, parallel lines, two lines, a line
// and an axis without ends, radius, diameter).
#include "SketchFixture.h"
#include "SketchGeomSupport.h"

#include "app/TsFwAppl.h"
#include "params/TsFwParamMgr.h"
#include "params/TsFwParamScope.h"
#include "sketch/TsFwAngleConstr.h"
#include "sketch/TsFwDistanceConstr.h"
#include "sketch/TsFwImplicitConstr.h"
#include "sketch/TsFwRadiusConstr.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbCloneReactor.h>
#include <tsdb/TsDbObjectReactor.h>
#include <tsdb/entities/TsDb2LineAngularDimension.h>
#include <tsdb/entities/TsDbAlignedDimension.h>
#include <tsdb/entities/TsDbArc.h>
#include <tsdb/entities/TsDbCircle.h>
#include <tsdb/entities/TsDbDiametricDimension.h>
#include <tsdb/entities/TsDbEllipse.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsdb/entities/TsDbRadialDimension.h>
#include <tsdb/entities/TsDbRotatedDimension.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {
using GeomRef = DbRef<TsFwConstrainedGeometry>;
using ConsRef = DbRef<TsFwGeomConstraint>;
constexpr double kDeg = std::numbers::pi / 180.0;

struct CommitFixture : SketchFixture {
    DbRef<TsFwParam> p;
    TsDbObjectId host;
    TsDbObjectId lastLine;   // the host entity of the last line()
    TsDbObjectId lastCircle; // and of the last circle()
    TdsName name = {0, 0};

    void param(const char* text)
    {
        const auto* mgr = TsFwParamMgr::cast(tsmePeekObject(TsFwAppl::getParamMgr(db).id()));
        EXPECT_EQ(TsFwParam::make(p, "d0", mgr->globalScope(), text), Fw::eOk);
    }
    void setValue(const char* text)
    {
        DbRef<TsFwParam> w(p.id(), TsDb::kForWrite);
        ASSERT_EQ(w->setNewValue(text, 0), Fw::eOk);
        w->recursiveCompute();
    }
    // The host dimension in model space, named for the constraint.
    void addHost(TsDbDimension* entity)
    {
        host = addToModelSpace(db, entity);
        ASSERT_EQ(tsdbGetTdsName(name, host), Tsrn::eOk);
    }
    // A node on a host line or circle of model space; a line's ends are point
    // nodes held on it, as a new sketch has them (fixed with a fixed line).
    GeomRef line(double x0, double y0, double x1, double y1, bool fixed)
    {
        const TsDbObjectId e = addToModelSpace(db, new TsDbLine(TsGePoint3d(x0, y0, 0), TsGePoint3d(x1, y1, 0)));
        lastLine = e;
        GeomRef g(addCurveNode(db, group, addRecord<TsFwVirtualBoundedLineTsrn>(db, e, group)));
        const std::vector<TsDbObjectId> ends = mergeEndPoints(db, group, {g.id()});
        if (fixed)
            for (const TsDbObjectId& end : ends)
                fixNode(db, group, end);
        return g;
    }
    GeomRef circle(double r)
    {
        const TsDbObjectId e = addToModelSpace(db, new TsDbCircle(TsGePoint3d(0, 0, 0), TsGeVector3d(0, 0, 1), r));
        lastCircle = e;
        GeomRef c(addCurveNode(db, group, addRecord<TsFwVirtualCircleTsrn>(db, e, group)));
        GeomRef centre = addPoint(0, 0);
        constrain<TsFwFixedConstraint>(centre);
        constrain<TsFwConcentricConstr>(centre, c);
        return c;
    }
    template <class C, class... A>
    void dimension(const GeomRef& g1, const GeomRef& g2, A&&... args)
    {
        auto* c = new C(p, name, std::forward<A>(args)...);
        TsDbObjectId id;
        db->addTsDbObject(id, c);
        c->close();
        ASSERT_EQ(checkAndAddConstraint(ConsRef(id), g1, g2, groupRef(), 1, 1, 1), Fw::eOk);
    }
    double offLine(const TsGePoint3d& at, const GeomRef& node) const
    {
        const TsGeLine3d l = lineOf(node);
        const TsGeVector3d d = l.direction().normal();
        return (at - l.pointOnLine()).crossProduct(d).length();
    }
    double radiusOf(const GeomRef& node) const
    {
        DbRef<TsFwConstrainedGeometry> g(node.id(), TsDb::kForRead);
        DbRef<TsFwVirtualCircle> c(g->refTsFwVirtualGeometry().id(), TsDb::kForRead);
        return c->radius();
    }
};

// A case builds its sketch and host dimension at the first value and answers
// the check of the host's defining points against the solved geometry.
struct Case {
    const char* name;
    const char* first;
    const char* changed;
    double expected; // the host's measurement after the change (radians for angles)
    std::function<std::function<void(CommitFixture&)>(CommitFixture&)> build;
};

template <class D>
DbRef<D> hostOf(const CommitFixture& f)
{
    return DbRef<D>(f.host, TsDb::kForRead);
}

// Counts the modifications of the entity it watches while it lives.
class ModifiedCounter : public TsDbObjectReactor {
public:
    explicit ModifiedCounter(const TsDbObjectId& id) : mId(id)
    {
        DbRef<TsDbObject> o(mId, TsDb::kForRead);
        o->addReactor(this);
    }
    ~ModifiedCounter() override
    {
        DbRef<TsDbObject> o(mId, TsDb::kForRead);
        if (o.isOpen())
            o->removeReactor(this);
    }
    void modified(const TsDbObject*) override { ++count; }
    int count = 0;

private:
    TsDbObjectId mId;
};

bool solves(CommitFixture& f)
{
    const Fw::Status solved = solveConstraintGroup(f.groupRef(), true);
    return solved == Fw::eOk || solved == Fw::eUnderConstrained;
}

double measurementOf(const CommitFixture& f)
{
    DbRef<TsDbDimension> d(f.host, TsDb::kForRead);
    return d.isOpen() ? d->measurement() : -1.0;
}

// Two lines with their angle dimension: the first fixed along x, the second
// through the origin at `degrees`; the host's arc point at `arc`.
template <class... A>
std::function<void(CommitFixture&)> twoLines(CommitFixture& f, double degrees, const TsGePoint3d& arc, A... bytes)
{
    GeomRef l1 = f.line(0, 0, 10, 0, true);
    const double c = 10 * std::cos(degrees * kDeg), s = 10 * std::sin(degrees * kDeg);
    GeomRef l2 = f.line(0, 0, c, s, false);
    f.addHost(new TsDb2LineAngularDimension(TsGePoint3d(0, 0, 0), TsGePoint3d(10, 0, 0), TsGePoint3d(0, 0, 0),
                                            TsGePoint3d(c, s, 0), arc));
    f.dimension<TsFwTsrnAngleConstr>(l1, l2, bytes...);
    return [l1, l2](CommitFixture& f) {
        auto d = hostOf<TsDb2LineAngularDimension>(f);
        EXPECT_NEAR(f.offLine(d->xLine1Start(), l1) + f.offLine(d->xLine1End(), l1), 0.0, 1e-9);
        EXPECT_NEAR(f.offLine(d->xLine2Start(), l2) + f.offLine(d->xLine2End(), l2), 0.0, 1e-9);
    };
}

const Case kCases[] = {
    {"aligned between two points", "5", "8", 8.0,
     [](CommitFixture& f) -> std::function<void(CommitFixture&)> {
         GeomRef a = f.addPoint(0, 0), b = f.addPoint(3, 4);
         f.constrain<TsFwFixedConstraint>(a);
         f.addHost(new TsDbAlignedDimension(TsGePoint3d(0, 0, 0), TsGePoint3d(3, 4, 0), TsGePoint3d(-1, 1, 0)));
         f.dimension<TsFwLinearDistanceConstr>(a, b);
         return [a, b](CommitFixture& f) {
             EXPECT_EQ(hostOf<TsDbAlignedDimension>(f)->xLine1Point(), f.pointOf(a));
             EXPECT_EQ(hostOf<TsDbAlignedDimension>(f)->xLine2Point(), f.pointOf(b));
         };
     }},
    {"parallel from a point to a line", "5", "7", 7.0,
     [](CommitFixture& f) -> std::function<void(CommitFixture&)> {
         GeomRef a = f.addPoint(2, 5);
         f.constrain<TsFwFixedConstraint>(a);
         GeomRef l = f.line(0, 0, 10, 0, false);
         // Measured across the line, though the point comes first.
         f.addHost(new TsDbRotatedDimension(std::numbers::pi / 2, TsGePoint3d(2, 5, 0), TsGePoint3d(0, 0, 0),
                                            TsGePoint3d(12, 2, 0)));
         f.dimension<TsFwParallelDistanceConstr>(a, l, TsFwParallelDistanceConstr::kRootPoint,
                                                 TsFwParallelDistanceConstr::kStartPoint);
         return [a, l](CommitFixture& f) {
             auto d = hostOf<TsDbRotatedDimension>(f);
             EXPECT_EQ(d->xLine1Point(), f.pointOf(a));
             EXPECT_NEAR(f.offLine(d->xLine2Point(), l), 0.0, 1e-9);
         };
     }},
    {"parallel between two slanted lines, the host turned square to them", "5", "2", 2.0,
     [](CommitFixture& f) -> std::function<void(CommitFixture&)> {
         // Across (8, 6) is (-0.6, 0.8): the second line stands 5 off the first.
         GeomRef l1 = f.line(0, 0, 8, 6, true), l2 = f.line(-3, 4, 5, 10, false);
         // Placed measuring along y (4 between the starts): the solved lines set it square.
         f.addHost(new TsDbRotatedDimension(std::numbers::pi / 2, TsGePoint3d(0, 0, 0), TsGePoint3d(-3, 4, 0),
                                            TsGePoint3d(-6, 2, 0)));
         f.dimension<TsFwParallelDistanceConstr>(l1, l2, TsFwParallelDistanceConstr::kStartPoint,
                                                 TsFwParallelDistanceConstr::kStartPoint);
         return [l1, l2](CommitFixture& f) {
             auto d = hostOf<TsDbRotatedDimension>(f);
             EXPECT_NEAR(d->xLine1Point().distanceTo(TsGePoint3d(0, 0, 0)), 0.0, 1e-9);
             EXPECT_NEAR(f.offLine(d->xLine2Point(), l2), 0.0, 1e-9);
             EXPECT_NEAR(d->direction().dotProduct(f.lineOf(l1).direction()), 0.0, 1e-9);
         };
     }},
    {"two lines, the host's arc placed outside their angle", "30", "60", 60 * kDeg,
     [](CommitFixture& f) {
         return twoLines(f, 30, TsGePoint3d(-5, -1, 0), kFwAngleMeasured, TsFwTsrnAngleConstr::kForward,
                         TsFwTsrnAngleConstr::kForward);
     }},
    {"two lines drawn against the sweep", "30", "50", 50 * kDeg,
     [](CommitFixture& f) {
         // The second line from its far end: 210 degrees from the first, 30 up to a half turn.
         GeomRef l1 = f.line(0, 0, 10, 0, true);
         const double c = 10 * std::cos(30 * kDeg), s = 10 * std::sin(30 * kDeg);
         GeomRef l2 = f.line(c, s, 0, 0, false);
         f.addHost(new TsDb2LineAngularDimension(TsGePoint3d(0, 0, 0), TsGePoint3d(10, 0, 0), TsGePoint3d(c, s, 0),
                                                 TsGePoint3d(0, 0, 0), TsGePoint3d(5, 1, 0)));
         f.dimension<TsFwTsrnAngleConstr>(l1, l2, kFwAngleMeasured, TsFwTsrnAngleConstr::kForward,
                                          TsFwTsrnAngleConstr::kForward);
         return std::function<void(CommitFixture&)>([l1, l2](CommitFixture& f) {
             auto d = hostOf<TsDb2LineAngularDimension>(f);
             EXPECT_NEAR(f.offLine(d->xLine2Start(), l2) + f.offLine(d->xLine2End(), l2), 0.0, 1e-9);
         });
     }},
    {"two lines, the supplement", "150", "120", 120 * kDeg,
     [](CommitFixture& f) {
         return twoLines(f, 30, TsGePoint3d(5, 1, 0), kFwAngleSupplement, TsFwTsrnAngleConstr::kForward,
                         TsFwTsrnAngleConstr::kForward);
     }},
    {"a line and a fixed axis without ends", "45", "70", 70 * kDeg,
     [](CommitFixture& f) -> std::function<void(CommitFixture&)> {
         GeomRef axis = f.addLine(0, 0, 1, 0);
         f.constrain<TsFwFixedConstraint>(axis);
         GeomRef l = f.line(2, 1, 9, 8, false); // crosses the axis at x 1
         f.addHost(new TsDb2LineAngularDimension(TsGePoint3d(0, 0, 0), TsGePoint3d(1, 0, 0), TsGePoint3d(2, 1, 0),
                                                 TsGePoint3d(9, 8, 0), TsGePoint3d(8, 2, 0)));
         f.dimension<TsFwTsrnAngleConstr>(axis, l, kFwAngleMeasured, TsFwTsrnAngleConstr::kUnboundedForward,
                                          TsFwTsrnAngleConstr::kForward);
         return [axis, l](CommitFixture& f) {
             auto d = hostOf<TsDb2LineAngularDimension>(f);
             EXPECT_NEAR(f.offLine(d->xLine1Start(), axis) + f.offLine(d->xLine1End(), axis), 0.0, 1e-9);
             // The axis's two points lie as far out from the crossing as the line's.
             TsGePoint3d v;
             ASSERT_TRUE(d->vertex(v));
             EXPECT_NEAR(d->xLine1Start().distanceTo(v), d->xLine2Start().distanceTo(v), 1e-9);
             EXPECT_NEAR(d->xLine1End().distanceTo(v), d->xLine2End().distanceTo(v), 1e-9);
             EXPECT_NEAR(f.offLine(d->xLine2Start(), l) + f.offLine(d->xLine2End(), l), 0.0, 1e-9);
         };
     }},
    {"radius", "2", "4", 4.0,
     [](CommitFixture& f) -> std::function<void(CommitFixture&)> {
         GeomRef c = f.circle(2);
         f.addHost(new TsDbRadialDimension(TsGePoint3d(0, 0, 0), TsGePoint3d(0, 2, 0), 1.0));
         f.dimension<TsFwTsrnRadiusConstr>(c, GeomRef());
         return [c](CommitFixture& f) {
             auto d = hostOf<TsDbRadialDimension>(f);
             EXPECT_EQ(d->center(), TsGePoint3d(0, 0, 0));
             EXPECT_NEAR(d->chordPoint().distanceTo(d->center()), f.radiusOf(c), 1e-9);
         };
     }},
    {"diameter", "4", "10", 10.0,
     [](CommitFixture& f) -> std::function<void(CommitFixture&)> {
         GeomRef c = f.circle(2);
         f.addHost(new TsDbDiametricDimension(TsGePoint3d(2, 0, 0), TsGePoint3d(-2, 0, 0), 1.0));
         f.dimension<TsFwTsrnDiameterConstr>(c, GeomRef());
         return [c](CommitFixture& f) {
             auto d = hostOf<TsDbDiametricDimension>(f);
             EXPECT_NEAR(d->chordPoint().distanceTo(TsGePoint3d(0, 0, 0)), f.radiusOf(c), 1e-9);
             EXPECT_NEAR(d->farChordPoint().distanceTo(TsGePoint3d(0, 0, 0)), f.radiusOf(c), 1e-9);
         };
     }},
};
} // namespace

TEST(HostDimensionCommit, EachKindShowsTheChangedValueOnTheSolvedGeometry)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CommitFixture f;
        f.param(c.first);
        const auto onGeometry = c.build(f);
        ASSERT_TRUE(solves(f));
        f.setValue(c.changed);
        ASSERT_TRUE(solves(f));
        EXPECT_NEAR(measurementOf(f), c.expected, 1e-9);
        onGeometry(f);
        DbRef<TsDbDimension> d(f.host, TsDb::kForRead);
        EXPECT_EQ(d->dimensionText(), "<>");
    }
}

// A placed text goes with the angle's arc; a commit asked to reorder puts the
// arc back on the middle of the angle once, after which it keeps its place.
TEST(HostDimensionCommit, AnAnglesArcKeepsItsPlaceUntilAReorder)
{
    CommitFixture f;
    f.param("30");
    twoLines(f, 30, TsGePoint3d(8, 1, 0), kFwAngleMeasured, TsFwTsrnAngleConstr::kForward,
             TsFwTsrnAngleConstr::kForward);
    {
        DbRef<TsDb2LineAngularDimension> d(f.host, TsDb::kForWrite);
        d->setTextPosition(TsGePoint3d(9, 2, 0));
    }
    ASSERT_TRUE(solves(f));
    auto arcAngle = [&f] {
        auto d = hostOf<TsDb2LineAngularDimension>(f);
        TsGePoint3d v;
        EXPECT_TRUE(d->vertex(v));
        const TsGeVector3d to = d->arcPoint() - v;
        return std::atan2(to.y, to.x);
    };
    // 8,1 lies inside 30 degrees: kept, and the text with it.
    EXPECT_NEAR(hostOf<TsDb2LineAngularDimension>(f)->arcPoint().distanceTo(TsGePoint3d(8, 1, 0)), 0.0, 1e-9);
    EXPECT_NEAR(hostOf<TsDb2LineAngularDimension>(f)->textPosition().distanceTo(TsGePoint3d(9, 2, 0)), 0.0, 1e-9);
    TsDbObjectId constraint;
    {
        DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForRead);
        for (int i = 0; i < g->getGraphNodes().length(); ++i)
            if (DbRef<TsFwTsrnAngleConstr>(g->getGraphNodes()[i].id(), TsDb::kForRead).isOpen())
                constraint = g->getGraphNodes()[i].id();
    }
    ASSERT_FALSE(constraint.isNull());
    {
        DbRef<TsFwTsrnAngleConstr> a(constraint, TsDb::kForWrite);
        a->forceDimPointReorder();
    }
    ASSERT_TRUE(solves(f));
    EXPECT_NEAR(arcAngle(), 15 * kDeg, 1e-9);
    EXPECT_EQ(DbRef<TsFwTsrnAngleConstr>(constraint, TsDb::kForRead)->reorderFlag(), 0);
    {
        DbRef<TsDb2LineAngularDimension> d(f.host, TsDb::kForWrite);
        d->setArcPoint(TsGePoint3d(4, 0.5, 0));
    }
    ASSERT_TRUE(solves(f));
    EXPECT_NEAR(hostOf<TsDb2LineAngularDimension>(f)->arcPoint().distanceTo(TsGePoint3d(4, 0.5, 0)), 0.0, 1e-9);
}

// Every solve writes the sketch back; a host curve already where the solve
// leaves it is not written again (no undo record, no reactor told), and one
// the solve moved is.
TEST(HostDimensionCommit, ASolveWritesOnlyTheHostEntitiesItMoved)
{
    CommitFixture f;
    f.param("5");
    const GeomRef base = f.line(0, 0, 10, 0, true);
    const TsDbObjectId still = f.lastLine;
    const GeomRef other = f.line(0, 5, 10, 5, false);
    const TsDbObjectId moving = f.lastLine;
    f.addHost(new TsDbRotatedDimension(std::numbers::pi / 2, TsGePoint3d(0, 0, 0), TsGePoint3d(0, 5, 0),
                                       TsGePoint3d(12, 2, 0)));
    f.dimension<TsFwParallelDistanceConstr>(base, other, TsFwParallelDistanceConstr::kStartPoint,
                                            TsFwParallelDistanceConstr::kStartPoint);
    ASSERT_TRUE(solves(f)); // the first write-back marks the lines as the sketch's
    ModifiedCounter baseWrites(still), otherWrites(moving);
    ASSERT_TRUE(solves(f));
    EXPECT_EQ(baseWrites.count, 0);
    EXPECT_EQ(otherWrites.count, 0);
    f.setValue("7");
    ASSERT_TRUE(solves(f));
    EXPECT_EQ(baseWrites.count, 0);
    EXPECT_GE(otherWrites.count, 1);
    DbRef<TsDbLine> l(moving, TsDb::kForRead);
    EXPECT_NEAR(std::fabs(l->startPoint().y), 7.0, 1e-9);
    EXPECT_NEAR(std::fabs(l->endPoint().y), 7.0, 1e-9);
    EXPECT_NEAR(measurementOf(f), 7.0, 1e-9);
}

TEST(HostDimensionCommit, ASolveWritesOnlyTheHostCurvesItMoved)
{
    CommitFixture f;
    f.param("2");
    const GeomRef dimensioned = f.circle(2);
    const TsDbObjectId moving = f.lastCircle;
    f.addHost(new TsDbRadialDimension(TsGePoint3d(0, 0, 0), TsGePoint3d(0, 2, 0), 1.0));
    f.dimension<TsFwTsrnRadiusConstr>(dimensioned, GeomRef());
    f.circle(5);
    // Curves of every circular and elliptic kind the solve leaves where they are.
    std::vector<TsDbObjectId> still = {f.lastCircle};
    const auto add = [&]<class R>(TsDbEntity* entity, R*) {
        still.push_back(addToModelSpace(f.db, entity));
        addCurveNode(f.db, f.group, addRecord<R>(f.db, still.back(), f.group));
    };
    add(new TsDbArc(TsGePoint3d(0, 20, 0), 3.0, 0.3, 2.5), static_cast<TsFwVirtualArcTsrn*>(nullptr));
    add(new TsDbEllipse(TsGePoint3d(20, 0, 0), TsGeVector3d(0, 0, 1), TsGeVector3d(4, 1, 0), 0.5, 0.0,
                        2.0 * std::numbers::pi),
        static_cast<TsFwVirtualEllipseTsrn*>(nullptr));
    add(new TsDbEllipse(TsGePoint3d(20, 20, 0), TsGeVector3d(0, 0, 1), TsGeVector3d(0, 3, 0), 0.4, 0.2, 2.0),
        static_cast<TsFwVirtualBoundedEllipseTsrn*>(nullptr));
    ASSERT_TRUE(solves(f));
    std::vector<std::unique_ptr<ModifiedCounter>> stillWrites;
    for (const TsDbObjectId& id : still)
        stillWrites.push_back(std::make_unique<ModifiedCounter>(id));
    const auto stillWritten = [&] {
        int n = 0;
        for (const auto& c : stillWrites)
            n += c->count;
        return n;
    };
    ModifiedCounter movingWrites(moving);
    ASSERT_TRUE(solves(f));
    EXPECT_EQ(stillWritten() + movingWrites.count, 0);
    f.setValue("3");
    ASSERT_TRUE(solves(f));
    EXPECT_EQ(stillWritten(), 0);
    EXPECT_GE(movingWrites.count, 1);
    EXPECT_NEAR(DbRef<TsDbCircle>(moving, TsDb::kForRead)->radius(), 3.0, 1e-9);
    EXPECT_EQ(DbRef<TsDbCircle>(still[0], TsDb::kForRead)->radius(), 5.0);
    EXPECT_NEAR(measurementOf(f), 3.0, 1e-9);
}

// A value changed and solved, then a solve that writes nothing: undo takes back
// both steps exactly (the host line and dimension as they were), redo brings
// the changed value's line and dimension back.
TEST(HostDimensionCommit, UndoAndRedoAcrossASolveThatWroteNothing)
{
    CommitFixture f;
    f.param("5");
    const GeomRef base = f.line(0, 0, 10, 0, true);
    const GeomRef other = f.line(0, 5, 10, 5, false);
    const TsDbObjectId moving = f.lastLine;
    f.addHost(new TsDbRotatedDimension(std::numbers::pi / 2, TsGePoint3d(0, 0, 0), TsGePoint3d(0, 5, 0),
                                       TsGePoint3d(12, 2, 0)));
    f.dimension<TsFwParallelDistanceConstr>(base, other, TsFwParallelDistanceConstr::kStartPoint,
                                            TsFwParallelDistanceConstr::kStartPoint);
    ASSERT_TRUE(solves(f));
    struct State {
        TsGePoint3d start, end, xLine2;
        double measurement;
    };
    const auto state = [&] {
        DbRef<TsDbLine> l(moving, TsDb::kForRead);
        DbRef<TsDbRotatedDimension> d(f.host, TsDb::kForRead);
        return State{l->startPoint(), l->endPoint(), d->xLine2Point(), d->measurement()};
    };
    const auto expectState = [](const State& now, const State& want) {
        EXPECT_EQ(now.start, want.start);
        EXPECT_EQ(now.end, want.end);
        EXPECT_EQ(now.xLine2, want.xLine2);
        EXPECT_EQ(now.measurement, want.measurement);
    };
    const State before = state();
    f.db->clearUndo();
    f.db->beginUndoStep();
    f.setValue("7");
    ASSERT_TRUE(solves(f));
    f.db->endUndoStep();
    const State changed = state();
    EXPECT_NEAR(changed.measurement, 7.0, 1e-9);
    f.db->beginUndoStep();
    ASSERT_TRUE(solves(f));
    f.db->endUndoStep();
    expectState(state(), changed);

    ASSERT_EQ(f.db->undo(), Tsrn::eOk);
    expectState(state(), changed);
    ASSERT_EQ(f.db->undo(), Tsrn::eOk);
    expectState(state(), before);
    EXPECT_NEAR(before.measurement, 5.0, 1e-9);
    ASSERT_EQ(f.db->redo(), Tsrn::eOk);
    expectState(state(), changed);
    // Solved again after the redo: the host already holds it, nothing moves.
    ASSERT_TRUE(solves(f));
    expectState(state(), changed);
}

namespace {
// The live entities of a host dimension's block.
std::vector<TsDbObjectId> blockEntities(const TsDbObjectId& dimension)
{
    DbRef<TsDbDimension> d(dimension, TsDb::kForRead);
    DbRef<TsDbBlockTableRecord> b(d.isOpen() ? d->dimBlockId() : TsDbObjectId(), TsDb::kForRead);
    return b.isOpen() ? b->entityIds() : std::vector<TsDbObjectId>{};
}

std::uint64_t handseedOf(const CommitFixture& f) { return f.db->handseed().value(); }

// Objects made in the database while it lives.
class AppendCounter : public TsDbDatabaseReactor {
public:
    explicit AppendCounter(TsDbDatabase* db) : mDb(db) { mDb->addReactor(this); }
    ~AppendCounter() override { mDb->removeReactor(this); }
    void objectAppended(const TsDbDatabase*, const TsDbObject*) override { ++count; }
    int count = 0;

private:
    TsDbDatabase* mDb;
};
} // namespace

// A solve that leaves a host dimension alone leaves its block alone, yet takes
// the handles the block's rebuild would have taken: whatever is made next is
// named as it always was. A dimension the solve changed is drawn again.
TEST(HostDimensionCommit, AnUnchangedDimensionKeepsItsBlockAndItsHandles)
{
    CommitFixture f;
    f.param("2");
    const GeomRef c = f.circle(2);
    f.addHost(new TsDbRadialDimension(TsGePoint3d(0, 0, 0), TsGePoint3d(0, 2, 0), 1.0));
    f.dimension<TsFwTsrnRadiusConstr>(c, GeomRef());
    ASSERT_TRUE(solves(f));
    const std::vector<TsDbObjectId> drawn = blockEntities(f.host);
    ASSERT_FALSE(drawn.empty());

    std::uint64_t before = handseedOf(f);
    ASSERT_TRUE(solves(f));
    EXPECT_EQ(blockEntities(f.host), drawn);
    const std::uint64_t kept = handseedOf(f) - before;

    f.setValue("3");
    before = handseedOf(f);
    ASSERT_TRUE(solves(f));
    const std::vector<TsDbObjectId> redrawn = blockEntities(f.host);
    EXPECT_EQ(redrawn.size(), drawn.size());
    for (const TsDbObjectId& id : drawn)
        EXPECT_TRUE(id.isErased());
    EXPECT_EQ(handseedOf(f) - before, kept);
    EXPECT_EQ(kept, drawn.size());
    EXPECT_NEAR(measurementOf(f), 3.0, 1e-9);
}

// Dimensioning one more circle of a row draws the new dimension's block and
// none of the others': what a solve makes does not grow with the sketch.
TEST(HostDimensionCommit, AnAddedDimensionRedrawsNoneOfTheOthers)
{
    const auto madeByTheLast = [](int row) {
        CommitFixture f;
        const auto* mgr = TsFwParamMgr::cast(tsmePeekObject(TsFwAppl::getParamMgr(f.db).id()));
        const auto dimensioned = [&](int i) {
            EXPECT_EQ(TsFwParam::make(f.p, ("d" + std::to_string(i)).c_str(), mgr->globalScope(), "2"), Fw::eOk);
            const GeomRef c = f.circle(2);
            f.addHost(new TsDbRadialDimension(TsGePoint3d(0, 0, 0), TsGePoint3d(0, 2, 0), 1.0));
            f.dimension<TsFwTsrnRadiusConstr>(c, GeomRef());
        };
        for (int i = 0; i < row; ++i)
            dimensioned(i);
        EXPECT_TRUE(solves(f));
        dimensioned(row);
        AppendCounter made(f.db);
        EXPECT_TRUE(solves(f));
        EXPECT_FALSE(blockEntities(f.host).empty());
        return made.count;
    };
    const int alone = madeByTheLast(1);
    EXPECT_GT(alone, 0);
    EXPECT_EQ(madeByTheLast(6), alone);
}
