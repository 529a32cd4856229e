// What a drawing view gets of a sketch dimension: the host dimension and the
// references of the geometry it hangs on, for the parallel, angle and
// ellipse-radius kinds; and the parametric-dimension service told of every
// host dimension made and asked for the text while it is loaded.
#include "SketchFixture.h"
#include "SketchGeomSupport.h"

#include "app/TsFwAppl.h"
#include "params/TsFwParamMgr.h"
#include "params/TsFwParamScope.h"
#include "sketch/TsFwAngleConstr.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwDistanceConstr.h"
#include "sketch/TsFwRadiusConstr.h"

#include <kd/TsKdClientDimDef.h>
#include <tsdb/entities/TsDbEllipse.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsdb/entities/TsDbRotatedDimension.h>
#include <tsme/TsMePardimService.h>
#include <tsme/TsMeWriteAccess.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {
using GeomRef = DbRef<TsFwConstrainedGeometry>;
using ConsRef = DbRef<TsFwGeomConstraint>;
using P = TsGePoint3d;
const TdsName kNoName = {0, 0};

// A sketch placed 10 along x; dimensions without a host dimension of their own.
struct ViewFixture : SketchFixture {
    TsDbObjectId sketch;
    ViewFixture()
    {
        {
            DbRef<TsFwConstraintGroup> g(group, TsDb::kForWrite);
            // A point (0, 0) of the sketch lies at (10, 0) in the drawing. This offset lets a test
            // see from the x alone whether a reference came from placed sketch geometry or from a
            // host entity that already lies in the model.
            EXPECT_EQ(g->setLocalToWorldTrans(TsGeMatrix3d::translation({10, 0, 0})), Tsrn::eOk);
        }
        auto* s = new TsFwConstrainedSketch(DbRef__TsFwPart(), TsDbObjectId(), groupRef());
        EXPECT_EQ(db->addTsDbObject(sketch, s), Tsrn::eOk);
        s->close();
    }
    DbRef<TsFwParam> param(const std::string& name, const std::string& text)
    {
        const auto* mgr = TsFwParamMgr::cast(tsmePeekObject(TsFwAppl::getParamMgr(db).id()));
        DbRef<TsFwParam> p;
        EXPECT_EQ(TsFwParam::make(p, name, mgr->globalScope(), text), Fw::eOk);
        return p;
    }
    template <class C, class... A>
    TsDbObjectId dimension(A&&... args)
    {
        auto* c = new C(std::forward<A>(args)...);
        TsDbObjectId id;
        db->addTsDbObject(id, c);
        c->close();
        return id;
    }
    // A bounded line backed by a real entity, in contrast to addLine. The order matters: the
    // record refers to the entity and the group's node refers to the record.
    GeomRef line(const P& s, const P& e)
    {
        const TsDbObjectId entity = addToModelSpace(db, new TsDbLine(s, e));
        return GeomRef(addCurveNode(db, group, addRecord<TsFwVirtualBoundedLineTsrn>(db, entity, group)));
    }
    // Asks the dimension for what a view would draw. The caller owns the returned definition, and
    // shown receives the id of the host dimension made for the view.
    std::unique_ptr<TsKdClientDimDef> definition(const TsDbObjectId& dimension, TsDbObjectId& shown)
    {
        DbRef<TsFwExplicitConstr> dim(dimension, TsDb::kForWrite);
        return std::unique_ptr<TsKdClientDimDef>(
            dim->buildDrawingDimDefn(db, DbRef<TsFwConstrainedSketch>(sketch), {}, shown));
    }
    // Reports a missing reference as a test failure and answers a default point, so the comparison
    // in the caller fails without reading through a null pointer.
    static TsGePoint3d refPoint(const TsRfGeom* ref)
    {
        EXPECT_NE(ref, nullptr);
        return ref != nullptr ? ref->geometry().start : TsGePoint3d();
    }
};

// Records what the service is told.
struct RecordingService : TsMePardimService {
    // Each entry pairs the host dimension with the constraint behind it, in that order.
    std::vector<std::pair<TsDbObjectId, TsDbObjectId>> created, texts;
    // Stays -1 until a text is asked for, so the 0 expected later can only come from a call.
    int mode = -1;
    void dimensionCreated(const TsDbObjectId& d, const TsDbObjectId& c) override { created.emplace_back(d, c); }
    void dimensionText(const TsDbObjectId& d, const TsDbObjectId& c, int displayMode, int, const char*,
                       const char*) override
    {
        texts.emplace_back(d, c);
        mode = displayMode;
    }
};
} // namespace

TEST(DrawingDimensions, AParallelDistanceGivesAPointOfEachLineAndTheFirstLineAsDirection)
{
    ViewFixture f;
    GeomRef a = f.addLine(0, 0, 1, 0), b = f.addLine(0, 2, 1, 0);
    f.constrain<TsFwFixedConstraint>(a);
    f.constrain<TsFwParallelConstr>(a, b);
    // Different point types for the two lines, so that each one's effect shows in the positions
    // below.
    const TsDbObjectId d = f.dimension<TsFwParallelDistanceConstr>(
        f.param("d0", "5"), kNoName, TsFwParallelDistanceConstr::kRootPoint, TsFwParallelDistanceConstr::kEndPoint);
    ASSERT_EQ(checkAndAddConstraint(ConsRef(d), a, b, f.groupRef(), 1, 1, 1), Fw::eOk);
    ASSERT_EQ(solveConstraintGroup(f.groupRef(), true), Fw::eOk);
    TsDbObjectId shown;
    const auto def = f.definition(d, shown);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->type(), 3);
    EXPECT_EQ(def->angleType(), 0);
    ASSERT_EQ(def->reference(0)->kind(), TsRfGeom::kPointLine);
    EXPECT_EQ(f.refPoint(def->reference(0)), P(10, 0, 0)) << "the root point as the start point";
    const TsGePoint3d second = f.refPoint(def->reference(1));
    // The solved line passes 5 from the first along direction (1, 0). Its end point is its root
    // moved by that direction, x = 0 + 1, and the placement adds 10, which gives 11. The side is
    // left open.
    EXPECT_NEAR(std::fabs(second.y), 5.0, 1e-9) << "the second line, one step along it for its end";
    EXPECT_NEAR(second.x, 11.0, 1e-9);
    // The third reference carries the direction to measure against, taken from the first line;
    // there is no fourth.
    const auto* direction = dynamic_cast<const TsRfLine*>(def->reference(2));
    ASSERT_NE(direction, nullptr);
    EXPECT_EQ(direction->startPoint(), P(10, 0, 0));
    EXPECT_EQ(def->reference(3), nullptr);
}

TEST(DrawingDimensions, AnAngleGivesTwoPointsOnEachLine)
{
    using A = TsFwTsrnAngleConstr;
    // p1a and p1b are the two points expected on the first line, in this order. crossing is where
    // the lines meet, in the same coordinates as the references of that case.
    struct Case {
        const char* name;
        bool bounded;
        A::AdjacentLineType first;
        P crossing, p1a, p1b;
    };
    const Case cases[] = {
        // Bounded host lines (in the model): their start and end, exchanged
        // for a reversed line.
        {"bounded", true, A::kForward, P(0, 0, 0), P(0, 0, 0), P(4, 0, 0)},
        {"bounded, first reversed", true, A::kBoundedReversed, P(0, 0, 0), P(4, 0, 0), P(0, 0, 0)},
        // Unbounded lines (sketch coordinates, placed 10 along x): from the
        // crossing, as far as the other line's points lie.
        {"unbounded", false, A::kForward, P(10, 0, 0), P(10, 0, 0), P(11, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewFixture f;
        GeomRef a = c.bounded ? f.line(P(0, 0, 0), P(4, 0, 0)) : f.addLine(0, 0, 1, 0);
        GeomRef b = c.bounded ? f.line(P(0, 0, 0), P(3, 3, 0)) : f.addLine(0, 0, 1, 1);
        f.constrain<TsFwFixedConstraint>(a);
        // Only the bounded lines have end points that can be merged; both were drawn starting at
        // (0, 0, 0).
        if (c.bounded)
            mergeEndPoints(f.db, f.group, {a.id(), b.id()});
        const TsDbObjectId d = f.dimension<A>(f.param("d0", "30"), kNoName, kFwAngleMeasured, c.first, A::kForward);
        ASSERT_EQ(checkAndAddConstraint(ConsRef(d), a, b, f.groupRef(), 1, 1, 1), Fw::eOk);
        TsDbObjectId shown;
        const auto def = f.definition(d, shown);
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->type(), 7);
        EXPECT_EQ(def->angleType(), kFwAngleMeasured);
        // Fatal, because the checks after the loop read through these references.
        for (int i = 0; i < 4; ++i)
            ASSERT_NE(def->reference(i), nullptr) << i;
        EXPECT_EQ(def->reference(0)->kind(), c.bounded ? TsRfGeom::kPointLine : TsRfGeom::kPointLnUBLn);
        // Reversing the first bounded line exchanges its points: (4, 0, 0) comes first and (0, 0,
        // 0) second.
        EXPECT_TRUE(f.refPoint(def->reference(0)).isEqualTo(c.p1a)) << f.refPoint(def->reference(0)).x;
        EXPECT_TRUE(f.refPoint(def->reference(1)).isEqualTo(c.p1b)) << f.refPoint(def->reference(1)).x;
        // The second line's points lie on it, off the first line, on the
        // side its direction gives.
        const TsGeVector3d toA = f.refPoint(def->reference(2)) - c.crossing;
        const TsGeVector3d toB = f.refPoint(def->reference(3)) - c.crossing;
        EXPECT_GT(toB.y, 0.5) << "the second line's far point";
        // A zero cross product means both vectors from the crossing run along one line, so the two
        // points and the crossing are in a row.
        EXPECT_NEAR(toA.crossProduct(toB).length(), 0.0, 1e-6) << "both on the second line";
        // Not on opposite sides of the crossing. The product may be 0, since the near point can be
        // the crossing itself, hence the small allowance below zero.
        EXPECT_GE(toA.dotProduct(toB), -1e-9);
    }
}

// Runs the same ellipse through both radius kinds: the kind and the opposite byte come back as the
// two flags, while the reference is the whole ellipse in either case.
TEST(DrawingDimensions, AnEllipseRadiusGivesTheEllipseAndItsFlags)
{
    struct Case {
        TsFwRadiusConstr::RadiusConstrType kind;
        std::uint8_t opposite;
        int flag1, flag2;
        const char* value;
    } const cases[] = {{TsFwRadiusConstr::kMajorRadius, 1, 1, 1, "4"}, {TsFwRadiusConstr::kMinorRadius, 0, 0, 0, "2"}};
    for (const Case& c : cases) {
        ViewFixture f;
        // A major axis of 4 and a ratio of 0.5 give a minor radius of 2, so the parameter values 4
        // and 2 match the ellipse as drawn.
        const TsDbObjectId entity =
            addToModelSpace(f.db, new TsDbEllipse(P(0, 0, 0), TsGeVector3d(0, 0, 1), TsGeVector3d(4, 0, 0), 0.5));
        GeomRef el(addCurveNode(f.db, f.group, addRecord<TsFwVirtualEllipseTsrn>(f.db, entity, f.group)));
        const TsDbObjectId d =
            f.dimension<TsFwTsrnEllipseRadiusConstr>(f.param("d0", c.value), c.kind, kNoName, c.opposite);
        // A radius hangs on a single geometry, so the second reference is null.
        ASSERT_EQ(checkAndAddConstraint(ConsRef(d), el, GeomRef(), f.groupRef(), 1, 1, 1), Fw::eOk);
        TsDbObjectId shown;
        const auto def = f.definition(d, shown);
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->type(), 8);
        EXPECT_EQ(def->flag1(), c.flag1);
        EXPECT_EQ(def->flag2(), c.flag2);
        const auto* ref = dynamic_cast<const TsRfEllipse*>(def->reference(0));
        ASSERT_NE(ref, nullptr);
        EXPECT_EQ(ref->center(), P(0, 0, 0)) << "where the host ellipse lies in the model";
        // The major radius, also in the case that dimensions the minor one.
        EXPECT_NEAR(ref->geometry().radius, 4.0, 1e-9);
        EXPECT_EQ(def->reference(1), nullptr);
    }
}

TEST(DrawingDimensions, TheParametricDimensionServiceHearsOfHostsAndWritesTheText)
{
    ViewFixture f;
    GeomRef a = f.addPoint(0, 0), b = f.addPoint(3, 1);
    f.constrain<TsFwFixedConstraint>(a);
    const TsDbObjectId d = f.dimension<TsFwHorizontalDistanceConstr>(f.param("d0", "5"), kNoName);
    ASSERT_EQ(checkAndAddConstraint(ConsRef(d), a, b, f.groupRef(), 1, 1, 1), Fw::eOk);
    RecordingService service;
    // Installed only after the dimension has been added, so the record starts with what building
    // the definition causes.
    ptrPardimService = &service;
    TsDbObjectId shown;
    const auto def = f.definition(d, shown);
    ASSERT_NE(def, nullptr);
    ASSERT_EQ(service.created.size(), 1u) << "the view's host dimension is announced";
    EXPECT_EQ(service.created[0], std::make_pair(shown, d));
    EXPECT_EQ(service.texts.size(), 1u) << "and its text is the service's";
    {
        DbRef<TsFwExplicitConstr> dim(d, TsDb::kForWrite);
        // Makes a second host dimension, this time in model space, so the service must hear of it
        // separately from the one made for the view.
        ASSERT_EQ(dim->dimCreate(f.db->modelSpaceId()), Fw::eOk);
    }
    ASSERT_EQ(service.created.size(), 2u);
    EXPECT_EQ(service.created[1].second, d);
    ASSERT_EQ(solveConstraintGroup(f.groupRef(), true), Fw::eUnderConstrained);
    // A lower bound, as the test does not fix how many times creation and solve each ask for the
    // text.
    EXPECT_GE(service.texts.size(), 2u);
    EXPECT_EQ(service.mode, 0);
    // The service's record is the test's only source for the id of this host dimension.
    DbRef<TsDbRotatedDimension> host(service.created[1].first, TsDb::kForRead);
    ASSERT_TRUE(host.isOpen());
    EXPECT_EQ(host->dimensionText(), "") << "the service owns the text: none is written here";
    // Let go before the next solve, which has to write to this dimension.
    host.release();
    // With the service gone, the next solve has to write the text itself.
    ptrPardimService = nullptr;
    ASSERT_EQ(solveConstraintGroup(f.groupRef(), true), Fw::eUnderConstrained);
    DbRef<TsDbRotatedDimension> again(service.created[1].first, TsDb::kForRead);
    EXPECT_EQ(again->dimensionText(), "<>") << "without the service the text is written again";
}
