// Dragging a sketch by the grip of one of its sketch lines: a rectangle whose
// corners and right angles were inferred, dragged at a corner with GRIPEDIT,
// accepted, cancelled and undone, and the steps the drag must refuse.
#include "PartFixture.h"
#include "SketchGeomSupport.h"

#include "app/TsFwAppl.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwConstraintMgr.h"
#include "sketch/TsFwSketchEntities.h"
#include "sketch/TsFwConstrainedSegmentedSpline.h"
#include "sketch/TsFwVirtualBoundedSplineTsrn.h"

#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDbArc.h>
#include <tsdb/entities/TsDbCircle.h>
#include <tsdb/entities/TsDbEllipse.h>
#include <tsdb/entities/TsGiRecordingDraw.h>
#include <tsme/TsMeQueues.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

class FwDragTestSketch : public TsFwConstrainedSketch {
    TSRX_DECLARE_MEMBERS(FwDragTestSketch);

public:
    FwDragTestSketch() = default;
    FwDragTestSketch(const DbRef__TsFwPart& part, const TsDbObjectId& plane, const DbRef<TsFwConstraintGroup>& group)
        : TsFwConstrainedSketch(part, plane, group)
    {}
};
TSRX_DXF_DEFINE_MEMBERS(FwDragTestSketch, TsFwConstrainedSketch, 25, 0, 0, "FWDRAGTESTSKETCH", "FwSketchTests");

namespace {
constexpr double kDeg = 3.141592653589793 / 180.0;
std::string handle(const TsDbObjectId& id) { return id.handle().toString(); }

class SketchDrag : public PartFixture {
protected:
    TsDbObjectId sketch, group;
    std::vector<TsDbObjectId> lines; // bottom, right, top, left

    void SetUp() override
    {
        PartFixture::SetUp();
        static const bool registered = (FwDragTestSketch::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
    }
    TsDbObjectId install(const DbRef__TsFwPart& part, TsFwFeature* f, const char* name)
    {
        TsFwDepNodeDbContext ctx(db(), nullptr, 1);
        EXPECT_NE(f->addToDatabase(&ctx), nullptr);
        f->setName(name);
        const TsDbObjectId id = f->objectId();
        f->close();
        installAtEnd(part, id);
        return id;
    }
    // A sketch on the xy plane of a box part, made of the entities (appended
    // to model space) with its constraints inferred; the part is active.
    void makeSketch(const std::vector<TsDbEntity*>& entities)
    {
        const DbRef__TsFwPart part = boxPart("0,0,-10", "10,5,-1");
        auto* plane = new TsFwDatumOrientedPlane(part, TsDbObjectId(), TsDbObjectId(), 1, 0, 0);
        EXPECT_EQ(plane->setTransform(TsGeMatrix3d()), Tsrn::eOk);
        const TsDbObjectId planeId = install(part, plane, "SketchPlane1");
        auto* g = new TsFwConstraintGroup(TsGeMatrix3d(), TsGeMatrix3d());
        EXPECT_EQ(g->addToDatabaseWithDatums(db(), group), Tsrn::eOk);
        g->close();
        sketch = install(part, new FwDragTestSketch(part, planeId, DbRef<TsFwConstraintGroup>(group)), "Sketch1");
        for (TsDbEntity* e : entities) {
            e->setDatabaseDefaults(db());
            const bool isLine = TsDbLine::cast(e) != nullptr, isArc = TsDbArc::cast(e) != nullptr;
            const bool isEllipse = TsDbEllipse::cast(e) != nullptr;
            lines.push_back(addToModelSpace(db(), e));
            const TsDbObjectId record =
                isLine      ? addRecord<TsFwVirtualBoundedLineTsrn>(db(), lines.back(), group)
                : isArc     ? addRecord<TsFwVirtualArcTsrn>(db(), lines.back(), group)
                : isEllipse ? addRecord<TsFwVirtualEllipseTsrn>(db(), lines.back(), group)
                            : addRecord<TsFwVirtualCircleTsrn>(db(), lines.back(), group);
            addCurveNode(db(), group, record);
        }
        DbRef<TsFwConstraintGroup> gr(group);
        TsFwConstraintMgr::createTopologicalConstraints(gr, 0.01);
        TsFwConstraintMgr::inferLogicalConstraints(gr, 0.01, 1 * kDeg, 1, false);
        {
            DbRef<TsFwConstrainedSketch> s(sketch, TsDb::kForWrite);
            EXPECT_EQ(s->plantReactor(), Fw::eOk);
        }
        // Only the sketches of the active part are dragged.
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db());
        ASSERT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
        appl->setActivePart(DbRef<TsFwPart>(part.id()));
    }
    // A 10 x 5 rectangle of sketch lines: shared corners, two horizontal and
    // two vertical lines inferred.
    void drawRectangle()
    {
        const double ends[4][4] = {{0, 0, 10, 0}, {10, 0, 10, 5}, {10, 5, 0, 5}, {0, 5, 0, 0}};
        std::vector<TsDbEntity*> entities;
        for (const auto& e : ends)
            entities.push_back(new TsFwLine(TsGePoint3d(e[0], e[1], 0), TsGePoint3d(e[2], e[3], 0)));
        makeSketch(entities);
    }
    TsGePoint3d startOf(int i) const
    {
        DbRef<TsDbLine> l(lines[static_cast<std::size_t>(i)], TsDb::kForRead);
        return l->startPoint();
    }
    TsGePoint3d endOf(int i) const
    {
        DbRef<TsDbLine> l(lines[static_cast<std::size_t>(i)], TsDb::kForRead);
        return l->endPoint();
    }
    // The lines still close a rectangle with sides along the axes.
    void expectRectangle() const
    {
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_LT(endOf(i).distanceTo(startOf((i + 1) % 4)), 1e-9);
            const TsGeVector3d d = endOf(i) - startOf(i);
            EXPECT_LT(i % 2 == 0 ? std::fabs(d.y) : std::fabs(d.x), 1e-9);
        }
    }
    std::vector<TsGePoint3d> corners() const
    {
        std::vector<TsGePoint3d> out;
        for (int i = 0; i < 4; ++i)
            out.push_back(startOf(i));
        return out;
    }
};
} // namespace

TEST_F(SketchDrag, AcceptedCornerDragKeepsTheRectangleAndUndoTakesItBack)
{
    drawRectangle();
    const auto before = corners();
    ASSERT_TRUE(command({"GRIPEDIT", handle(lines[2]), "0", "12,7", ""}));
    expectRectangle();
    EXPECT_LT(startOf(2).distanceTo(TsGePoint3d(12, 7, 0)), 1e-9);
    ASSERT_TRUE(command({"U"}));
    const auto after = corners();
    for (int i = 0; i < 4; ++i)
        EXPECT_LT(after[static_cast<std::size_t>(i)].distanceTo(before[static_cast<std::size_t>(i)]), 1e-12) << i;
}

TEST_F(SketchDrag, CancelledDragLeavesTheSketchExactlyAsItWas)
{
    drawRectangle();
    const auto before = corners();
    ASSERT_TRUE(command({"GRIPEDIT", handle(lines[2]), "0", "12,7", "Cancel"}));
    const auto after = corners();
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(after[static_cast<std::size_t>(i)].isEqualTo(before[static_cast<std::size_t>(i)], TsGeTol(0, 0)))
            << i;
}

// The drag's own steps: each from the state before the drag; a step to a
// point that is not finite, or one the solver cannot meet, leaves the last
// good one, and the end writes that.
TEST_F(SketchDrag, ABadStepLeavesTheLastGoodOne)
{
    drawRectangle();
    TsDbObjectId corner;
    {
        DbRef<TsDbEntity> top(lines[2], TsDb::kForRead);
        corner = TsFwConstraintGroup::makeConnection(TsGePoint3d(10, 5, 0), top.get()).id();
        ASSERT_EQ(corner, group);
    }
    DbRef<TsFwConstraintGroup> g(group, TsDb::kForWrite);
    ASSERT_TRUE(TsFwConstrainedPoint::cast(tsmePeekObject(g->draggedGeometry())) != nullptr);
    g->notifyStartDrag(TsGePoint3d(10, 5, 0), lines[2]);
    g->notifyDrag(TsGeVector3d(3, 3, 0), 0);
    g->notifyDrag(TsGeVector3d(1, 1, 0), 0);
    g->notifyDrag(TsGeVector3d(std::numeric_limits<double>::quiet_NaN(), 0, 0), 0);
    g->notifyDrag(TsGeVector3d(1e300, 0, 0), 0);
    g->notifyEndDrag();
    g.release();
    expectRectangle();
    EXPECT_LT(startOf(2).distanceTo(TsGePoint3d(11, 6, 0)), 1e-9);
}

// A grip the host refuses: no such grip, a point beyond any drawing.
TEST_F(SketchDrag, GripEditRefusesBadInputAndMovesNothing)
{
    drawRectangle();
    const auto before = corners();
    EXPECT_EQ(TsRnCommandRunner::runWith({"GRIPEDIT", handle(lines[2]), "7", "12,7", ""}), TsRnCommandRunner::kFailed);
    EXPECT_EQ(TsRnCommandRunner::runWith({"GRIPEDIT", handle(lines[2]), "0", "1e20,7", ""}),
              TsRnCommandRunner::kFailed);
    const auto after = corners();
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(after[static_cast<std::size_t>(i)].isEqualTo(before[static_cast<std::size_t>(i)])) << i;
}

// A fixed corner does not follow the grip.
TEST_F(SketchDrag, AFixedCornerStaysPut)
{
    drawRectangle();
    {
        DbRef<TsFwConstraintGroup> g(group, TsDb::kForRead);
        const TsDbObjectId p = g->refFindPoint(TsGePoint3d(10, 5, 0), 1e-6).id();
        g.release();
        fixNode(db(), group, p);
    }
    ASSERT_TRUE(command({"GRIPEDIT", handle(lines[2]), "0", "12,7", ""}));
    EXPECT_LT(startOf(2).distanceTo(TsGePoint3d(10, 5, 0)), 1e-9);
    expectRectangle();
}

// A plain host line is moved by its grip as always.
TEST_F(SketchDrag, APlainLineMovesItsOwnGrip)
{
    ASSERT_TRUE(command({"LINE", "0,0", "4,0", ""}));
    const TsDbObjectId line = lastEntity();
    ASSERT_TRUE(command({"GRIPEDIT", handle(line), "2", "4,3", ""}));
    DbRef<TsDbLine> l(line, TsDb::kForRead);
    EXPECT_TRUE(l->endPoint().isEqualTo(TsGePoint3d(4, 3, 0)));
}

// A full circle dragged by a rim grip changes only its radius; an arc dragged
// by its middle grip is moved by the grip's offset and changes its radius too.
TEST_F(SketchDrag, ARimGripResizesACircleAndMovesAnArc)
{
    struct Case {
        const char* name;
        bool arc;
        const char* grip;
        const char* to;
        TsGePoint3d centre;
        double radius;
    };
    const double h = std::sqrt(0.5);
    const Case cases[] = {
        {"full circle", false, "1", "3,1", TsGePoint3d(0, 0, 0), 3.0},
        // moved by the grip's offset v, the radius grown by v along the grip's radius
        {"arc", true, "1", "2.5,2.5", TsGePoint3d(2.5 - 2 * h, 2.5 - 2 * h, 0), 2 + (2.5 - 2 * h) / h},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        lines.clear();
        if (c.arc)
            makeSketch({new TsFwArc(TsGePoint3d(0, 0, 0), 2, 0, 90 * kDeg)});
        else
            makeSketch({new TsFwCircle(TsGePoint3d(0, 0, 0), TsGeVector3d(0, 0, 1), 2)});
        ASSERT_TRUE(command({"GRIPEDIT", handle(lines[0]), c.grip, c.to, ""}));
        DbRef<TsDbCircle> circle(lines[0], TsDb::kForRead);
        DbRef<TsDbArc> arc(lines[0], TsDb::kForRead);
        const TsGePoint3d centre = c.arc ? arc->center() : circle->center();
        const double radius = c.arc ? arc->radius() : circle->radius();
        EXPECT_LT(centre.distanceTo(c.centre), 1e-9);
        EXPECT_NEAR(radius, c.radius, 1e-9);
    }
}

// An ellipse dragged by a grip near its major axis changes its major radius,
// elsewhere its minor radius; its centre stays.
TEST_F(SketchDrag, AnEllipseGripChangesTheRadiusNearestItsDirection)
{
    struct Case {
        const char* name;
        const char* grip;
        const char* to;
        double major, minor;
    };
    const Case cases[] = {
        {"major axis end", "1", "5,0", 5.0, 2.0},
        {"minor axis end", "2", "0,3", 4.0, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        lines.clear();
        makeSketch({new TsFwEllipse(TsGePoint3d(0, 0, 0), TsGeVector3d(0, 0, 1), TsGeVector3d(4, 0, 0), 0.5, 0,
                                    2 * 3.141592653589793)});
        ASSERT_TRUE(command({"GRIPEDIT", handle(lines[0]), c.grip, c.to, ""}));
        DbRef<TsDbEllipse> e(lines[0], TsDb::kForRead);
        EXPECT_LT(e->center().distanceTo(TsGePoint3d(0, 0, 0)), 1e-9);
        const double a = e->majorAxis().length();
        EXPECT_NEAR(std::max(a, a * e->radiusRatio()), std::max(c.major, c.minor), 1e-9);
        EXPECT_NEAR(std::min(a, a * e->radiusRatio()), std::min(c.major, c.minor), 1e-9);
        EXPECT_NEAR(std::fabs(e->majorAxis().normal().x), c.major > c.minor ? 1.0 : 0.0, 1e-9);
    }
}

// While a grip edit drags the sketch, the host draws the dragged entity again:
// the entity draws the step's preview instead of itself, each moved record in
// its host curve's traits, hidden curves left out.
TEST_F(SketchDrag, TheDragPreviewDrawsTheMovedCurvesInTheirOwnTraits)
{
    struct Case {
        const char* name;
        bool hideRight;
    };
    const Case cases[] = {{"right side coloured", false}, {"right side hidden", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        lines.clear();
        drawRectangle();
        {
            DbRef<TsDbEntity> right(lines[1], TsDb::kForWrite);
            right->setColorIndex(3);
            if (c.hideRight)
                right->setVisibility(TsDb::kInvisible);
        }
        TsGiRecordingDraw rec;
        TsGiRecordingDraw* old = TsDbEntity::setDisplayRecorder(&rec);
        const bool ok = command({"GRIPEDIT", handle(lines[2]), "0", "12,7", ""});
        TsDbEntity::setDisplayRecorder(old);
        ASSERT_TRUE(ok);
        // The preview is the last step, which the accepted drag wrote.
        auto drawn = [&](int i) {
            const TsGePoint3d s = startOf(i), e = endOf(i);
            std::vector<short> colours;
            for (const TsGiPrimitive& p : rec.primitives())
                if (p.kind == TsGiPrimitive::kPolyline && p.points.size() == 2 && p.points[0].isEqualTo(s) &&
                    p.points[1].isEqualTo(e))
                    colours.push_back(p.color);
            return colours;
        };
        EXPECT_EQ(drawn(1), c.hideRight ? std::vector<short>{} : std::vector<short>{3});
        EXPECT_EQ(drawn(2).size(), 1u);
        for (const TsGiPrimitive& p : rec.primitives())
            EXPECT_FALSE(!p.points.empty() && p.points[0].isEqualTo(TsGePoint3d(10, 5, 0)))
                << "the unmoved top side was drawn";
        expectRectangle();
    }
}

// A spline of a sketch of the active part that keeps fit points shows its end
// handles and fit points as grips; a sketch spline that no sketch uses keeps
// the host's own grips.
TEST_F(SketchDrag, ASketchSplineShowsItsHandlesAndFitPointsAsGrips)
{
    makeSketch({});
    const std::vector<TsGePoint3d> fit = {TsGePoint3d(0, 0, 0), TsGePoint3d(4, 3, 0), TsGePoint3d(8, 0, 0)};
    auto* spline = new TsFwSpline(fit, TsGeVector3d(1, 1, 0), TsGeVector3d(1, -1, 0), 4, 0.0);
    spline->setDatabaseDefaults(db());
    const TsDbObjectId entity = addToModelSpace(db(), spline);
    auto* loose = new TsFwSpline(fit, TsGeVector3d(1, 1, 0), TsGeVector3d(1, -1, 0), 4, 0.0);
    loose->setDatabaseDefaults(db());
    const TsDbObjectId other = addToModelSpace(db(), loose);
    const TsDbObjectId record = addRecord<TsFwVirtualBoundedSplineTsrn>(db(), entity, group);
    auto* node = new TsFwConstrainedSegmentedSpline(DbRef<TsFwVirtualGeometry>(record));
    TsDbObjectId nodeId;
    ASSERT_EQ(db()->addTsDbObject(nodeId, node), Tsrn::eOk);
    node->close();
    {
        DbRef<TsFwConstraintGroup> g(group, TsDb::kForWrite);
        ASSERT_EQ(g->addGeometryNode(DbRef<TsFwConstrainedGeometry>(nodeId)), Fw::eOk);
    }
    std::vector<TsGePoint3d> grips, hostGrips;
    std::vector<int> modes, ids;
    {
        DbRef<TsFwSpline> s(entity, TsDb::kForRead);
        ASSERT_EQ(s->getGripPoints(grips, modes, ids), Tsrn::eOk);
        ASSERT_EQ(s->TsDbSpline::getGripPoints(hostGrips, modes, ids), Tsrn::eOk);
    }
    ASSERT_EQ(grips.size(), fit.size() + 2);
    for (std::size_t i = 0; i < fit.size(); ++i)
        EXPECT_LT(grips[i + 1].distanceTo(fit[i]), 1e-9);
    EXPECT_GT(grips[0].distanceTo(fit[0]), 1e-6);  // the start handle lies off the first fit point
    DbRef<TsFwSpline> s2(other, TsDb::kForRead);
    std::vector<TsGePoint3d> looseGrips;
    ASSERT_EQ(s2->getGripPoints(looseGrips, modes, ids), Tsrn::eOk);
    EXPECT_EQ(looseGrips, hostGrips);
}
