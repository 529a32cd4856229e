// Sketch geometry that stands for the model follows it before a solve and
// takes the geometry constrained to it along.
#include "SketchFixture.h"

#include "sketch/SketchModelBound.h"
#include "sketch/TsFwConstrainedCircle.h"
#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwImplicitConstr.h"
#include "sketch/TsFwVirtualTsrn.h"

#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDbEntity.h>

#include <gtest/gtest.h>

#include <cmath>

using GeomRef = DbRef<TsFwConstrainedGeometry>;

// A circle that stands for the model: initCache reads where the model has it.
class TestModelCircle : public TsFwVirtualCircle {
    TSRX_DECLARE_MEMBERS(TestModelCircle);
    TEST_SKETCH_RECORD_MEMBERS_
    using TsFwVirtualCircle::TsFwVirtualCircle;
    int isReadOnly() const override { return 1; }
    int initCache(const TsGeMatrix3d&, const TsGeMatrix3d&) override
    {
        setCenterPoint(mModel);
        return 1;
    }
    TsGePoint3d mModel; // in memory only
};
TSRX_DXF_DEFINE_MEMBERS(TestModelCircle, TsFwVirtualCircle, 25, 0, 0, "FWTESTMODELCIRCLE", "FwSketchTests");

namespace {
template <class R, class Fn>
void withRecord(const GeomRef& node, Fn fn)
{
    DbRef<TsFwConstrainedGeometry> n(node.id(), TsDb::kForRead);
    DbRef<R> r(n->refTsFwVirtualGeometry().id(), TsDb::kForWrite);
    ASSERT_TRUE(r.isOpen());
    fn(r.get());
}
bool near(const TsGePoint3d& p, double x, double y) { return std::fabs(p.x - x) < 1e-9 && std::fabs(p.y - y) < 1e-9; }
} // namespace

TEST(SketchModelBound, AModelPointMovesAndTakesItsConstrainedPointAlong)
{
    SketchFixture f;
    const GeomRef model = f.addPoint(1, 1, true), free = f.addPoint(2, 2);
    f.constrain<TsFwPointCoincidenceConstr>(model, free);
    ASSERT_EQ(solveConstraintGroup(f.groupRef(), false), Fw::eOk);
    ASSERT_TRUE(near(f.pointOf(free), 1, 1));
    withRecord<TestSketchPoint>(model, [](TestSketchPoint* p) { p->mModel = TsGePoint3d(4, 5, 0); });
    bool touched = false;
    EXPECT_EQ(updateReadOnlyGeometries(f.groupRef(), nullptr, &touched), Fw::eOk);
    EXPECT_TRUE(touched);
    EXPECT_TRUE(near(f.pointOf(model), 4, 5));
    EXPECT_TRUE(near(f.pointOf(free), 4, 5));
    // Read again where it is: nothing moves and the solver is not called.
    EXPECT_EQ(updateReadOnlyGeometries(f.groupRef(), nullptr, &touched), Fw::eOk);
    EXPECT_FALSE(touched);
}

// A model line moves by a rotation about where its old and new places cross,
// by a shift across when they are parallel, and not at all along itself or by
// less than the tolerance.
TEST(SketchModelBound, AModelLineMovesRigidlyFromItsOldPlaceToItsNewOne)
{
    struct Case {
        const char* name;
        TsGeLine3d model;
        double lineY;         // the y of the line's root afterwards (parallel moves)
        TsGePoint3d follower; // the point held on the line
    };
    const Case cases[] = {
        {"along itself", TsGeLine3d(TsGePoint3d(5, 0, 0), TsGeVector3d(1, 0, 0)), 0, TsGePoint3d(3, 0, 0)},
        // The solver keeps the point on the line with the least movement.
        {"turned about (1, 0)", TsGeLine3d(TsGePoint3d(1, 7, 0), TsGeVector3d(0, 1, 0)), 0, TsGePoint3d(1, 0, 0)},
        {"offset by 1e-7", TsGeLine3d(TsGePoint3d(0, 1e-7, 0), TsGeVector3d(1, 0, 0)), 0, TsGePoint3d(3, 0, 0)},
        {"offset by 1e-5", TsGeLine3d(TsGePoint3d(0, 1e-5, 0), TsGeVector3d(1, 0, 0)), 1e-5, TsGePoint3d(3, 1e-5, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SketchFixture f;
        const GeomRef line = f.addLine(0, 0, 1, 0), p = f.addPoint(3, 0);
        withRecord<TestSketchLine>(line, [](TestSketchLine* l) { l->mModel = l->mLine; });
        {
            DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForWrite);
            g->regenDimensionSystem(); // the line is model geometry now: fixed
        }
        f.constrain<TsFwPointCurveConstr>(p, line);
        ASSERT_EQ(solveConstraintGroup(f.groupRef(), false), Fw::eUnderConstrained);
        withRecord<TestSketchLine>(line, [&](TestSketchLine* l) { l->mModel = c.model; });
        EXPECT_EQ(updateReadOnlyGeometries(f.groupRef()), Fw::eOk);
        const TsGePoint3d at = f.pointOf(p);
        EXPECT_NEAR(at.x, c.follower.x, 1e-9);
        EXPECT_NEAR(at.y, c.follower.y, 1e-9);
        const TsGeLine3d now = f.lineOf(line);
        if (std::string(c.name) == "turned about (1, 0)") {
            EXPECT_NEAR(std::fabs(now.direction().y), 1.0, 1e-9);
            EXPECT_NEAR(now.pointOnLine().x, 1.0, 1e-9);
        } else {
            EXPECT_NEAR(now.direction().x, 1.0, 1e-12);
            EXPECT_EQ(now.pointOnLine().y, c.lineY);
        }
    }
}

// A centre follows its curve only when the curve is one of the listed nodes;
// other implicit points, and points of their own, never do.
TEST(SketchModelBound, ACentreIsOfAListedCurveOnlyWhenItsCurveIsListed)
{
    SketchFixture f;
    const auto record = [&](TsDbObject* r) {
        TsDbObjectId id;
        f.db->addTsDbObject(id, r);
        r->close();
        return id;
    };
    const auto node = [&](TsFwConstrainedGeometry* n) {
        TsDbObjectId id;
        f.db->addTsDbObject(id, n);
        n->close();
        return id;
    };
    const TsDbObjectId listed = record(new TsFwVirtualCircleTsrn()), unlisted = record(new TsFwVirtualCircleTsrn());
    const auto pointOn = [&](const TsDbObjectId& curve, TsFwImplicitPointType kind) {
        return node(new TsFwConstrainedPoint(
            DbRef<TsFwVirtualPoint>(record(new TsFwVirtualImplicitPoint(DbRef<TsFwVirtualCurve>(curve), kind)))));
    };
    TsFwConstrainedGeometryTsMeDbRefArray nodes;
    nodes.append(pointOn(listed, kCenterPoint));   // 0: centre of a listed circle
    nodes.append(pointOn(unlisted, kCenterPoint)); // 1: centre of a circle not listed
    nodes.append(pointOn(listed, kStartPoint));    // 2: not a centre
    nodes.append(f.addPoint(0, 0).id());           // 3: a point of its own
    nodes.append(node(new TsFwConstrainedCircle(DbRef<TsFwVirtualCircle>(listed))));
    const int expected[] = {1, 0, 0, 0, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(isCentreOfListedCurve(i, nodes), expected[i]) << i;
    EXPECT_EQ(isCentreOfListedCurve(5, nodes), 0);
    EXPECT_EQ(isCentreOfListedCurve(-1, nodes), 0);
}

// A model circle moves by its centre. Its centre point, fixed like all model
// geometry, is let go while the circle moves (so it can follow the circle and
// take the point joined to it along) and is fixed again afterwards.
TEST(SketchModelBound, AModelCircleMovesWithItsCentreLetGoAndFixedAgain)
{
    SketchFixture f;
    TestModelCircle::desc();
    tsrxBuildClassHierarchy();
    const auto add = [&](TsDbObject* o) {
        TsDbObjectId id;
        f.db->addTsDbObject(id, o);
        o->close();
        return id;
    };
    const TsDbObjectId record = add(new TestModelCircle(TsGeCircArc3d(TsGePoint3d(0, 0, 0), TsGeVector3d(0, 0, 1), 2)));
    const GeomRef circle(add(new TsFwConstrainedCircle(DbRef<TsFwVirtualCircle>(record))));
    const GeomRef centre(add(new TsFwConstrainedPoint(
        DbRef<TsFwVirtualPoint>(add(new TsFwVirtualImplicitPoint(DbRef<TsFwVirtualCurve>(record), kCenterPoint))))));
    {
        DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForWrite);
        ASSERT_EQ(g->addGeometryNode(circle), Fw::eOk);
        ASSERT_EQ(g->addGeometryNode(centre), Fw::eOk);
    }
    const GeomRef free = f.addPoint(0, 0);
    f.constrain<TsFwCenterPointConstr>(centre, circle);
    f.constrain<TsFwPointCoincidenceConstr>(free, centre);
    {
        DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForWrite);
        g->regenDimensionSystem(); // the circle and its centre are fixed
    }
    ASSERT_EQ(solveConstraintGroup(f.groupRef(), false), Fw::eOk);
    {
        DbRef<TsFwVirtualCircle> r(record, TsDb::kForWrite);
        static_cast<TestModelCircle*>(r.get())->mModel = TsGePoint3d(5, 2, 0);
    }
    EXPECT_EQ(updateReadOnlyGeometries(f.groupRef()), Fw::eOk);
    {
        DbRef<TsFwVirtualCircle> r(record, TsDb::kForRead);
        EXPECT_TRUE(near(r->centerPoint(), 5, 2));
        EXPECT_DOUBLE_EQ(r->radius(), 2);
    }
    EXPECT_TRUE(near(f.pointOf(free), 5, 2));
    // Held again as it was: the sketch solves after the move as before it, the
    // centre merely fixed, not a second hold that repeats its circle.
    EXPECT_EQ(solveConstraintGroup(f.groupRef(), true), Fw::eOk);
    EXPECT_TRUE(near(f.pointOf(free), 5, 2));
    DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForWrite);
    DbRef<TsFwConstrainedGeometry> c(centre.id(), TsDb::kForRead);
    EXPECT_EQ(g->getDimensionSystem()->DCM_status_g(c->dcmHandle()), G_FIXED);
}
