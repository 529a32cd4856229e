// A sketch of host lines as a feature: hidden and shown, erased (and undone),
// audited without its plane, copied, asked for its curves and scaled.
#include "PartFixture.h"
#include "SketchGeomSupport.h"

#include "app/FwCommandHandlers.h"
#include "app/TsFwDbInfo.h"
#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamScope.h"
#include "part/TsFwPart.h"
#include "profile/TsFwClosedProfile2d.h"
#include "profile/TsFwPath2d.h"
#include "profile/TsFwCutLine.h"
#include "profile/FwSectionUses.h"
#include "sketch/SketchPlaneMoves.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwDistanceConstr.h"
#include "sketch/TsFwRadiusConstr.h"
#include "sketch/TsFwConstrainedSegmentedSpline.h"
#include "sketch/TsFwSketchEntities.h"
#include "sketch/TsFwVirtualBoundedSplineTsrn.h"

#include <tsdb/TsDbCloneReactor.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsdb/entities/TsDbRotatedDimension.h>
#include <tsdb/entities/TsDbSpline.h>
#include <tsme/DbUtil.h>
#include <tsme/TsMeTransactionMgr.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnOutput.h>
#include <tsrn/TsRnSysVars.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdSelection.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <algorithm>
#include <functional>
#include <memory>
#include <set>

// Sketches are filed under the names of their kinds; the tests have their own.
class FwHostTestSketch : public TsFwConstrainedSketch {
    TSRX_DECLARE_MEMBERS(FwHostTestSketch);

public:
    FwHostTestSketch() = default;
    FwHostTestSketch(const DbRef__TsFwPart& part, const TsDbObjectId& plane, const DbRef<TsFwConstraintGroup>& group)
        : TsFwConstrainedSketch(part, plane, group)
    {}
};
TSRX_DXF_DEFINE_MEMBERS(FwHostTestSketch, TsFwConstrainedSketch, 25, 0, 0, "FWHOSTTESTSKETCH", "FwSketchTests");

namespace {
std::string handle(const TsDbObjectId& id) { return id.handle().toString(); }

class SketchHostBehaviour : public PartFixture {
protected:
    DbRef__TsFwPart part;
    TsDbObjectId plane, sketch, group;
    std::vector<TsDbObjectId> lines, nodes;

    void SetUp() override
    {
        PartFixture::SetUp();
        static const bool registered = (FwHostTestSketch::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
    }
    TsDbObjectId install(TsFwFeature* f, const char* name)
    {
        TsFwDepNodeDbContext ctx(db(), nullptr, 1);
        EXPECT_NE(f->addToDatabase(&ctx), nullptr);
        f->setName(name);
        const TsDbObjectId id = f->objectId(); // the context put it at the end of the part
        f->close();
        return id;
    }
    // A 10 x 5 rectangle of host lines (bottom, right, left, top) on the
    // part's xy plane, bottom and left fixed, the ends merged. A profile
    // sketch when asked (its geometry scales with the part).
    // Makes the sketch of drawSketch when set.
    std::function<TsFwFeature*(const DbRef<TsFwConstraintGroup>&)> makeSketch;
    void drawSketch(bool profile = false, bool path = false)
    {
        part = boxPart("0,0,-10", "10,5,-1");
        auto* p = new TsFwDatumOrientedPlane(part, TsDbObjectId(), TsDbObjectId(), 1, 0, 0);
        EXPECT_EQ(p->setTransform(TsGeMatrix3d()), Tsrn::eOk);
        plane = install(p, "SketchPlane1");
        auto* g = new TsFwConstraintGroup(TsGeMatrix3d(), TsGeMatrix3d());
        EXPECT_EQ(g->addToDatabaseWithDatums(db(), group), Tsrn::eOk);
        g->close();
        const DbRef<TsFwConstraintGroup> ref(group);
        TsFwFeature* s = makeSketch ? makeSketch(ref)
                         : path     ? static_cast<TsFwFeature*>(new TsFwPath2d(part, plane, ref, {}))
                         : profile  ? static_cast<TsFwFeature*>(new TsFwClosedProfile2d(part, plane, ref, {}))
                                    : new FwHostTestSketch(part, plane, ref);
        sketch = install(s, "Sketch1");
        const char* ends[4][2] = {{"0,0", "10,0"}, {"10,0", "10,5"}, {"0,5", "0,0"}, {"10,5", "0,5"}};
        for (const auto& e : ends) {
            EXPECT_TRUE(command({"LINE", e[0], e[1], ""}));
            lines.push_back(lastEntity());
            nodes.push_back(
                addCurveNode(db(), group, addRecord<TsFwVirtualBoundedLineTsrn>(db(), lines.back(), group)));
        }
        EXPECT_EQ(mergeEndPoints(db(), group, nodes).size(), 4u);
        fixNode(db(), group, nodes[0]);
        fixNode(db(), group, nodes[2]);
        DbRef<TsFwConstrainedSketch> sk(sketch, TsDb::kForWrite);
        EXPECT_EQ(sk->plantReactor(), Fw::eOk);
    }
    // A host spline through (0, 5), (5, 9), (10, 5) as a segmented spline of
    // the sketch, written back (the host then has the record's control
    // points, no fit data); the node.
    TsDbObjectId addSpline(TsDbObjectId& host)
    {
        EXPECT_TRUE(command({"SPLINE", "0,5", "5,9", "10,5", ""}));
        host = lastEntity();
        const TsDbObjectId record = addRecord<TsFwVirtualBoundedSplineTsrn>(db(), host, group);
        auto* made = new TsFwConstrainedSegmentedSpline(DbRef<TsFwVirtualGeometry>(record));
        const TsDbObjectId node = made->addToDatabase(db(), DbRef<TsFwConstraintGroup>(group));
        if (node.isNull())
            return node;
        DbRef<TsFwConstraintGroup> g(group, TsDb::kForWrite);
        g->addGeometryNode(DbRef<TsFwConstrainedGeometry>(node));
        g->setReactor(g->reactor()); // the reactor hears the spline too
        EXPECT_EQ(g->commitUpdate(), 1);
        return node;
    }
    template <class F>
    auto withSketch(F f)
    {
        DbRef<TsFwConstrainedSketch> s(sketch, TsDb::kForWrite);
        EXPECT_TRUE(s.isOpen());
        return f(s.get());
    }
    // The lines of model space that are not erased, as "x0,y0-x1,y1" texts.
    std::vector<std::string> shownLines() const
    {
        std::vector<TsDbObjectId> ids;
        tsrnSpaceEntities(db(), ids);
        std::vector<std::string> out;
        for (const TsDbObjectId& id : ids) {
            DbRef<TsDbLine> l(id, TsDb::kForRead);
            if (!l.isOpen() || l->visibility() != TsDb::kVisible)
                continue;
            char text[96];
            std::snprintf(text, sizeof text, "%g,%g-%g,%g", l->startPoint().x, l->startPoint().y, l->endPoint().x,
                          l->endPoint().y);
            out.push_back(text);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    int geometryCount() const
    {
        DbRef<TsFwConstraintGroup> g(group, TsDb::kForRead);
        TsFwConstrainedGeometryTsMeDbRefArray all;
        g->getGeometryNodes(all);
        return all.length();
    }
};

const std::vector<std::string> kRectangle = {"0,5-0,0", "10,0-10,5", "10,5-0,5", "0,0-10,0"};
std::vector<std::string> sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}
} // namespace

// Hidden sketches give their host entities up and make them again where the
// solve left them; a consumed sketch is never hidden this way, and an excluded
// one stays hidden when its visibility comes back.
TEST_F(SketchHostBehaviour, VisibilityIsSuppressedAndRestoredByTheFeatureState)
{
    drawSketch();
    struct Case {
        const char* name;
        std::uint32_t flagsBefore;  // set before hiding
        std::uint32_t flagsBetween; // set between hiding and showing
        bool hidden;                // after suppressVisibility
        bool shownAgain;            // after restoreSuppressedVisibility
    };
    const Case cases[] = {
        {"plain", 0, 0, true, true},
        {"consumed", TsFwFeature::kConsumed, 0, false, true},
        {"excluded", 0, TsFwDepNode::kSuppressed, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        withSketch([&](TsFwConstrainedSketch* s) {
            s->setFlagBitOn(c.flagsBefore);
            s->suppressVisibility();
            return 0;
        });
        EXPECT_EQ(shownLines().empty(), c.hidden);
        withSketch([&](TsFwConstrainedSketch* s) {
            s->setFlagBitOn(c.flagsBetween);
            s->restoreSuppressedVisibility();
            return 0;
        });
        EXPECT_EQ(shownLines() == sorted(kRectangle), c.shownAgain);
        // Back to a shown, plain sketch for the next case.
        withSketch([&](TsFwConstrainedSketch* s) {
            s->setFlagBitOff(c.flagsBefore | c.flagsBetween | TsFwFeature::kVisibilitySuppressed);
            s->unblank();
            return 0;
        });
        ASSERT_EQ(shownLines(), sorted(kRectangle));
    }
    // The lines made again are the sketch's own.
    EXPECT_EQ(geometryCount(), 4 + 4 + 2);
    DbRef<TsFwConstraintGroup> g(group, TsDb::kForRead);
    EXPECT_FALSE(g->refFindHostEntity(lastEntity()).isNull());
}

TEST_F(SketchHostBehaviour, ErasingTheSketchTakesItsLinesAndUndoBringsThemBack)
{
    drawSketch();
    db()->clearUndo();
    db()->beginUndoStep();
    EXPECT_EQ(withSketch([](TsFwConstrainedSketch* s) { return s->erase(); }), Tsrn::eOk);
    db()->endUndoStep();
    EXPECT_TRUE(sketch.isErased());
    EXPECT_TRUE(group.isErased());
    EXPECT_TRUE(shownLines().empty());
    ASSERT_EQ(db()->undo(), Tsrn::eOk);
    EXPECT_FALSE(sketch.isErased());
    EXPECT_FALSE(group.isErased());
    EXPECT_EQ(shownLines(), sorted(kRectangle));
    EXPECT_EQ(geometryCount(), 4 + 4 + 2);
}

// A host line that cannot be erased now (open elsewhere) keeps the whole
// sketch: the erase answers why, and nothing was taken.
TEST_F(SketchHostBehaviour, ASketchWhoseLineCannotBeErasedStaysWhole)
{
    drawSketch();
    {
        DbRef<TsDbLine> held(lines[1], TsDb::kForRead);
        ASSERT_TRUE(held.isOpen());
        EXPECT_EQ(withSketch([](TsFwConstrainedSketch* s) { return s->erase(); }), Tsrn::eWasOpenForRead);
    }
    EXPECT_FALSE(sketch.isErased());
    EXPECT_FALSE(group.isErased());
    for (const TsDbObjectId& n : nodes)
        EXPECT_FALSE(n.isErased());
    EXPECT_EQ(shownLines(), sorted(kRectangle));
    // Once the line is free the erase goes through.
    EXPECT_EQ(withSketch([](TsFwConstrainedSketch* s) { return s->erase(); }), Tsrn::eOk);
    EXPECT_TRUE(group.isErased());
}

TEST_F(SketchHostBehaviour, AnAuditRemovesASketchWhosePlaneIsGone)
{
    drawSketch();
    int found = 0, fixed = 0;
    EXPECT_EQ(withSketch([&](TsFwConstrainedSketch* s) { return s->audit(found, fixed); }), 1);
    EXPECT_EQ(found, 0);
    {
        DbRef<TsFwDatumOrientedPlane> p(plane, TsDb::kForWrite);
        ASSERT_EQ(p->erase(), Tsrn::eOk);
    }
    EXPECT_EQ(withSketch([&](TsFwConstrainedSketch* s) { return s->audit(found, fixed); }), 0);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(fixed, 1);
    EXPECT_TRUE(sketch.isErased());
    EXPECT_TRUE(group.isErased());
}

// COPY of a sketch line outside a copy of the part's block reference makes
// a plain line; the sketch keeps its own.
TEST_F(SketchHostBehaviour, ACopiedLineIsAPlainLine)
{
    drawSketch();
    ASSERT_TRUE(command({"COPY", handle(lines[0]), "", "0,0", "0,20", ""}));
    const TsDbObjectId copy = lastEntity();
    ASSERT_NE(copy, lines[0]);
    EXPECT_FALSE(copy.isErased());
    DbRef<TsFwConstraintGroup> g(group, TsDb::kForRead);
    EXPECT_TRUE(g->refFindHostEntity(copy).isNull());
    EXPECT_EQ(g->refFindHostEntity(lines[0]).id(), nodes[0]);
}

TEST_F(SketchHostBehaviour, NoFeatureConsumesAFreshSketch)
{
    drawSketch();
    EXPECT_TRUE(withSketch([](TsFwConstrainedSketch* s) { return s->getAssociatedFeature(); }).isNull());
}

// The curves that come from host entities: the datum lines and the points are
// left out; a selection names its lines.
TEST_F(SketchHostBehaviour, TheCurvesOfTheSketchAndOfASelection)
{
    drawSketch();
    TsFwConstrainedGeometryTsMeDbRefArray all, picked;
    withSketch([&](TsFwConstrainedSketch* s) {
        s->getConstrainedCurves(all);
        tds_name ss;
        EXPECT_EQ(tsrnMakeSelection({lines[3], lines[1]}, ss), TSRT_NORM);
        s->getConstrainedCurves(ss, picked);
        tsedSSFree(ss);
        return 0;
    });
    ASSERT_EQ(all.length(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(all[i].id(), nodes[static_cast<std::size_t>(i)]);
    ASSERT_EQ(picked.length(), 2);
    EXPECT_EQ(picked[0].id(), nodes[3]);
    EXPECT_EQ(picked[1].id(), nodes[1]);

    EXPECT_FALSE(hasConstructionGeometry(DbRef<TsFwConstraintGroup>(group)));
    {
        DbRef<TsFwConstrainedGeometry> n(nodes[2], TsDb::kForRead);
        DbRef<TsFwVirtualGeometry> r(n->refTsFwVirtualGeometry().id(), TsDb::kForWrite);
        r->setConstruction();
    }
    EXPECT_TRUE(hasConstructionGeometry(DbRef<TsFwConstraintGroup>(group)));
}

TEST_F(SketchHostBehaviour, TheSketchInItsPartIsReflectedForAMirroredPart)
{
    drawSketch();
    TsGeMatrix3d m;
    m.entry[0][3] = 99; // left alone when the sketch does not open
    EXPECT_EQ(matSketchToPart(DbRef<TsFwConstrainedSketch>(TsDbObjectId()), m), Fw::eGenericError);
    EXPECT_EQ(m.entry[0][3], 99);
    ASSERT_EQ(matSketchToPart(DbRef<TsFwConstrainedSketch>(sketch), m), Fw::eOk);
    EXPECT_TRUE(m == TsGeMatrix3d());
    {
        DbRef<TsFwPart> p(part.id(), TsDb::kForWrite);
        p->setMirrored(true);
    }
    ASSERT_EQ(matSketchToPart(DbRef<TsFwConstrainedSketch>(sketch), m), Fw::eOk);
    EXPECT_EQ(m.entry[2][2], -1);
    EXPECT_EQ(m.entry[0][0], 1);
}

// Scaling the part scales a profile's geometry and its length dimensions;
// the constraints stay, and the sketch solves to the scaled shape. A plain
// sketch has nothing to scale; factors that are no scale are refused.
TEST_F(SketchHostBehaviour, AScaledProfileKeepsItsConstraintsAndScalesItsDimensions)
{
    drawSketch(true);
    TsDbObjectId param;
    {
        DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
        DbRef<TsFwParam> made;
        ASSERT_EQ(TsFwParam::make(made, "d0", p->paramScope(), "5"), Fw::eOk);
        param = made.id();
    }
    auto* d = new TsFwDistanceConstr(DbRef<TsFwParam>(param));
    TsDbObjectId dim;
    db()->addTsDbObject(dim, d);
    d->close();
    {
        DbRef<TsFwConstraintGroup> g(group, TsDb::kForWrite);
        ASSERT_EQ(g->addConstraintNode(DbRef<TsFwGeomConstraint>(dim), DbRef<TsFwConstrainedGeometry>(nodes[0]),
                                       DbRef<TsFwConstrainedGeometry>(nodes[3]), nullptr, true),
                  Fw::eOk);
    }
    int constraintsBefore = 0;
    {
        DbRef<TsFwConstraintGroup> g(group, TsDb::kForRead);
        TsFwGeomConstraintTsMeDbRefArray all;
        g->getConstraintNodes(all);
        constraintsBefore = all.length();
    }
    for (double bad : {0.0, -2.0, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(withSketch([&](TsFwConstrainedSketch* s) { return s->scaleSketch(bad); }), Tsrn::eInvalidInput);
        EXPECT_EQ(shownLines(), sorted(kRectangle));
    }
    {
        DbRef<TsFwPart> p(part.id(), TsDb::kForWrite);
        ASSERT_EQ(p->scale(2), Tsrn::eOk);
    }
    withSketch([](TsFwConstrainedSketch* s) {
        s->scaleCompute();
        return 0;
    });
    EXPECT_EQ(shownLines(), sorted({"0,10-0,0", "20,0-20,10", "20,10-0,10", "0,0-20,0"}));
    {
        DbRef<TsFwParam> p(param, TsDb::kForRead);
        EXPECT_DOUBLE_EQ(std::stod(p->valueString()), 10);
    }
    DbRef<TsFwConstraintGroup> g(group, TsDb::kForRead);
    TsFwGeomConstraintTsMeDbRefArray after;
    g->getConstraintNodes(after);
    EXPECT_EQ(after.length(), constraintsBefore);
}

TEST_F(SketchHostBehaviour, APlainSketchDoesNotScale)
{
    drawSketch();
    EXPECT_EQ(withSketch([](TsFwConstrainedSketch* s) { return s->scaleSketch(2); }),
              static_cast<Tsrn::ErrorStatus>(34));
    EXPECT_EQ(shownLines(), sorted(kRectangle));
}

// Lookups in the sketch plane: lines through a point across a direction, the
// ends of the lines along the first one, the kinds of geometry.
TEST_F(SketchHostBehaviour, LinesAreFoundThroughAPointAndAlongTheFirstLine)
{
    drawSketch();
    ASSERT_TRUE(command({"LINE", "12,0", "15,0", ""}));
    nodes.push_back(addCurveNode(db(), group, addRecord<TsFwVirtualBoundedLineTsrn>(db(), lastEntity(), group)));
    DbRef<TsFwConstraintGroup> g(group, TsDb::kForWrite);
    struct Find {
        double dx, dy;
        int node; // index into nodes, -1 none
    };
    for (const Find& f : {Find{1, 0, 1}, Find{0, 1, 0}, Find{1, 1, 0}})
        EXPECT_EQ(g->refFindLineThruPoint(TsGePoint3d(10, 0, 0), TsGeVector3d(f.dx, f.dy, 0), 1e-6).id(),
                  f.node < 0 ? TsDbObjectId() : nodes[static_cast<std::size_t>(f.node)]);
    EXPECT_TRUE(g->refFindLineThruPoint(TsGePoint3d(15, 0, 0), TsGeVector3d(1, 0, 0), 1e-6).isNull());

    std::vector<TsGePoint3d> points;
    g->getAllLinePoints(points);
    ASSERT_EQ(points.size(), 4u); // the bottom line and the one along it
    EXPECT_EQ(points[2], TsGePoint3d(12, 0, 0));
    EXPECT_EQ(points[3], TsGePoint3d(15, 0, 0));

    EXPECT_EQ(g->validateGeometry(TsFwConstraintGroup::kLineKind | TsFwConstraintGroup::kPointKind), 1);
    EXPECT_EQ(g->validateGeometry(TsFwConstraintGroup::kLineKind), 0); // the merged end points
    EXPECT_EQ(g->validateGeometry(TsFwConstraintGroup::kCircleKind | TsFwConstraintGroup::kPointKind), 0);
}

// Moving the sketch within its plane moves the segments with their ends;
// turning it drops what was tied to the sketch axes and turns a horizontal
// distance into an aligned one of the same length.
TEST_F(SketchHostBehaviour, TurningTheSketchDropsAxisConstraintsAndAlignsDistances)
{
    drawSketch();
    TsDbObjectId horizontal, distance, param;
    {
        auto* h = new TsFwHorizontalConstr;
        db()->addTsDbObject(horizontal, h);
        h->close();
        DbRef<TsFwConstraintGroup> g(group, TsDb::kForWrite);
        ASSERT_EQ(g->addConstraintNode(DbRef<TsFwGeomConstraint>(horizontal), DbRef<TsFwConstrainedGeometry>(nodes[0]),
                                       DbRef<TsFwConstrainedGeometry>(), nullptr, true),
                  Fw::eOk);
    }
    {
        DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
        DbRef<TsFwParam> made;
        ASSERT_EQ(TsFwParam::make(made, "d0", p->paramScope(), "10"), Fw::eOk);
        param = made.id();
        auto* host = new TsDbRotatedDimension(0, TsGePoint3d(0, 0, 0), TsGePoint3d(25.5, 0, 0), TsGePoint3d(5, -3, 0));
        TdsName name = {0, 0};
        ASSERT_EQ(tsdbGetTdsName(name, addToModelSpace(db(), host)), Tsrn::eOk);
        auto* d = new TsFwHorizontalDistanceConstr(made, name);
        db()->addTsDbObject(distance, d);
        d->close();
        DbRef<TsFwConstraintGroup> g(group, TsDb::kForWrite);
        ASSERT_EQ(g->addConstraintNode(DbRef<TsFwGeomConstraint>(distance), DbRef<TsFwConstrainedGeometry>(nodes[2]),
                                       DbRef<TsFwConstrainedGeometry>(nodes[1]), nullptr, true),
                  Fw::eOk);
    }
    TsGeMatrix3d shift;
    shift.setToTranslation(TsGeVector3d(5, 0, 0));
    std::vector<TsGePoint3d> points;
    {
        DbRef<TsFwConstraintGroup> g(group, TsDb::kForWrite);
        g->transformInSketchPlane(shift);
        g->getAllLinePoints(points);
    }
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0], TsGePoint3d(5, 0, 0));
    EXPECT_EQ(points[1], TsGePoint3d(15, 0, 0));

    TsGeMatrix3d quarter;
    quarter.setToRotation(std::acos(-1.0) / 2, TsGeVector3d(0, 0, 1));
    ASSERT_EQ(rotateInSketchPlane(DbRef<TsFwConstraintGroup>(group), quarter), Fw::eOk);
    EXPECT_TRUE(horizontal.isErased());
    EXPECT_TRUE(distance.isErased());
    DbRef<TsFwConstraintGroup> g(group, TsDb::kForRead);
    g->getAllLinePoints(points);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NEAR(points[0].y, 5, 1e-9);
    EXPECT_NEAR(points[1].y, 15, 1e-9);
    TsFwGeomConstraintTsMeDbRefArray constraints;
    g->getConstraintNodes(constraints);
    int aligned = 0;
    for (int i = 0; i < constraints.length(); ++i)
        if (const auto* a = TsFwLinearDistanceConstr::cast(tsmePeekObject(constraints[i].id())))
            aligned += a->refparamConstraintValue().id() == param ? 1 : 0;
    EXPECT_EQ(aligned, 1);
    DbRef<TsFwParam> p(param, TsDb::kForRead);
    EXPECT_EQ(p->valueString(), "25.500000");
    // The datum lines did not turn.
    DbRef<TsFwConstrainedLine> datum(g->refHorizontalDatum().id(), TsDb::kForRead);
    DbRef<TsFwVirtualLine> l(datum->refTsFwVirtualGeometry().id(), TsDb::kForRead);
    EXPECT_NEAR(std::fabs(l->direction().x), 1, 1e-12);
}

// The host entities that show the sketch, the owner found from the group, and
// the drawing left unmarked outside an in-place reference edit.
TEST_F(SketchHostBehaviour, TheGroupNamesTheEntitiesThatShowItAndItsSketch)
{
    drawSketch();
    DbRef<TsFwConstraintGroup> g(group, TsDb::kForRead);
    DbRefTsMeValSet<TsDbEntity> shown;
    g->collectDisplayEntities(shown);
    ASSERT_EQ(shown.length(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(shown[i].id(), lines[static_cast<std::size_t>(i)]);

    DbRefTsMeValArray<TsDbEntity> curves, dims;
    g->queueTsDbEntities(curves, true, false);
    g->queueTsDbEntities(dims, false, true);
    EXPECT_EQ(curves.length(), 4);
    EXPECT_EQ(dims.length(), 0); // fixes and coincidences have no host entity

    DbRef<TsFwConstrainedSketch> owner;
    TsFwConstraintGroup::getAssociatedSketch(DbRef<TsFwConstraintGroup>(group), owner);
    EXPECT_EQ(owner.id(), sketch);

    db()->setDbModified(false);
    g->dirty(nullptr);
    EXPECT_FALSE(db()->isDbModified());
}

// A host spline changed outside its sketch so that the sketch can no longer
// follow it (it has fit data again where its record keeps control points)
// leaves the sketch when the change's transaction ends: the user is told, the
// spline's node and control polygon leave the group, and a copy of the host
// is left in model space as temporary graphics. The group is held open by
// its own end-of-transaction pass while the sketch hears of the erasure.
TEST_F(SketchHostBehaviour, ASplineItsSketchCannotFollowLeavesTheSketchAsACopy)
{
    drawSketch();
    const int before = geometryCount();
    TsDbObjectId host;
    const TsDbObjectId node = addSpline(host);
    ASSERT_FALSE(node.isNull());
    const int withSpline = geometryCount();
    EXPECT_EQ(withSpline, before + 1 + 4); // the spline and its four control segments
    {
        DbRef<TsDbSpline> s(host, TsDb::kForRead);
        ASSERT_FALSE(s->hasFitData());
    }

    // An edit the record follows (a control point moved) keeps the spline.
    TsMeTransactionMgr* mgr = TsMeTransactionMgr::of(db());
    const auto edit = [&](auto change) {
        mgr->openTransaction();
        {
            DbRef<TsDbSpline> s(host, TsDb::kForWrite);
            change(s.get());
        }
        mgr->closeTransaction();
    };
    const std::size_t alerts = TsRnOutput::instance().alerts().size();
    edit([](TsDbSpline* s) { EXPECT_EQ(s->moveGripPointsAt({1}, TsGeVector3d(0, 1, 0)), Tsrn::eOk); });
    EXPECT_EQ(geometryCount(), withSpline);
    EXPECT_EQ(TsRnOutput::instance().alerts().size(), alerts);

    edit([](TsDbSpline* s) {
        EXPECT_EQ(s->setFitData({TsGePoint3d(0, 5, 0), TsGePoint3d(5, 12, 0), TsGePoint3d(10, 5, 0)}, 3, 0.0,
                                TsGeVector3d(), TsGeVector3d()),
                  Tsrn::eOk);
    });
    EXPECT_EQ(geometryCount(), before);
    EXPECT_TRUE(node.isErased());
    ASSERT_EQ(TsRnOutput::instance().alerts().size(), alerts + 1);
    EXPECT_NE(TsRnOutput::instance().alerts().back().find("Sketch spline"), std::string::npos);
    // The copy carries the changed shape; the sketch gave its host up.
    std::vector<TsDbObjectId> ids;
    tsrnSpaceEntities(db(), ids);
    int copies = 0;
    for (const TsDbObjectId& id : ids) {
        DbRef<TsFwSpline> c(id, TsDb::kForRead);
        if (!c.isOpen() || id == host)
            continue;
        ++copies;
        EXPECT_FALSE(DbUtil::isEntTempGraphic(id)); // the user's spline: saved as any
        std::vector<TsGePoint3d> fit;
        int degree = 0;
        double tol = 0;
        bool tangents = false;
        TsGeVector3d t0, t1;
        ASSERT_EQ(c->getFitData(fit, degree, tol, tangents, t0, t1), Tsrn::eOk);
        ASSERT_EQ(fit.size(), 3u);
        EXPECT_TRUE(fit[1].isEqualTo(TsGePoint3d(5, 12, 0)));
    }
    EXPECT_EQ(copies, 1);
    EXPECT_TRUE(host.isErased());
}

// A transaction that changes only the group (here a write of the group
// itself) ends with the group's own pass: its nodes look at their hosts, and
// a spline whose host was reshaped while nobody listened (no transaction was
// open) leaves the sketch then. The group was handed over open for read and
// is left so.
TEST_F(SketchHostBehaviour, TheGroupsOwnTransactionEndAsksItsNodes)
{
    drawSketch();
    TsDbObjectId host;
    const TsDbObjectId node = addSpline(host);
    ASSERT_FALSE(node.isNull());
    {
        DbRef<TsDbSpline> s(host, TsDb::kForWrite);
        ASSERT_EQ(s->setFitData({TsGePoint3d(0, 5, 0), TsGePoint3d(5, 12, 0), TsGePoint3d(10, 5, 0)}, 3, 0.0,
                                TsGeVector3d(), TsGeVector3d()),
                  Tsrn::eOk);
    }
    EXPECT_FALSE(node.isErased());
    const std::size_t alerts = TsRnOutput::instance().alerts().size();
    TsMeTransactionMgr* mgr = TsMeTransactionMgr::of(db());
    mgr->openTransaction();
    {
        DbRef<TsFwConstraintGroup> g(group, TsDb::kForWrite);
        g->backup();
    }
    mgr->closeTransaction();
    EXPECT_TRUE(node.isErased());
    EXPECT_EQ(TsRnOutput::instance().alerts().size(), alerts + 1);
    TsDbObject* g = nullptr;
    ASSERT_EQ(tsdbOpenObject(g, group, TsDb::kForWrite), Tsrn::eOk); // no opening left behind
    g->close();
}

// A path no feature sweeps along yet solves again when a transaction on its
// group ends under the commands that add constraints or re-solve; here the
// right line leans off the perpendicular a constraint added while nobody
// listened asks for, and only the re-solve stands it up again.
TEST_F(SketchHostBehaviour, AnUnusedPathSolvesAgainWhenItsTransactionEnds)
{
    struct Case {
        const char* name;
        bool path;
        const char* command;
        bool consumed, brokenLoop, solved;
    } const cases[] = {
        {"path, re-solve command", true, "KVRSOLVESK", false, false, true},
        {"path, add-constraint command", true, "KVADDCON", false, false, true},
        {"path, another command", true, "MOVE", false, false, false},
        {"consumed path", true, "KVRSOLVESK", true, false, false},
        {"path whose loop is gone", true, "KVRSOLVESK", false, true, false},
        {"closed profile", false, "KVRSOLVESK", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(TsApDocManager::instance().newDocument(), nullptr); // a drawing of its own
        lines.clear();
        nodes.clear();
        drawSketch(!c.path, c.path);
        const auto setLine = [&](int i, TsGePoint3d a, TsGePoint3d b) {
            DbRef<TsDbLine> l(lines[i], TsDb::kForWrite);
            l->setStartPoint(a);
            l->setEndPoint(b);
        };
        setLine(1, TsGePoint3d(10, 0, 0), TsGePoint3d(11, 5, 0));
        setLine(3, TsGePoint3d(11, 5, 0), TsGePoint3d(0, 5, 0));
        {
            DbRef<TsFwConstraintGroup> g(group, TsDb::kForWrite);
            ASSERT_EQ(g->refreshFromHostEntities(), 1);
        }
        {
            auto* made = new TsFwPerpendicularConstr;
            TsDbObjectId id;
            db()->addTsDbObject(id, made);
            made->close();
            DbRef<TsFwConstraintGroup> g(group, TsDb::kForWrite);
            ASSERT_EQ(g->addConstraintNode(DbRef<TsFwGeomConstraint>(id), DbRef<TsFwConstrainedGeometry>(nodes[0]),
                                           DbRef<TsFwConstrainedGeometry>(nodes[1]), nullptr, true),
                      Fw::eOk);
        }
        withSketch([&](TsFwConstrainedSketch* s) {
            if (c.consumed)
                s->consume();
            // The profile's loop holds its four lines; a broken one names a node that is gone.
            TsMeUGrNodeTsMeDbRefArray loop;
            for (const TsDbObjectId& n : nodes)
                loop.append(DbRef<TsMeUGrNode>(n));
            if (c.brokenLoop)
                loop.append(DbRef<TsMeUGrNode>());
            static_cast<TsFwProfile2d*>(s)->setProfileDescriptors({new TsFwProfileDescriptor(loop)});
            return 0;
        });
        TsRnSysVars::instance().setInternal("CMDNAMES", TsRnVarValue::ofString(c.command));
        TsMeTransactionMgr* mgr = TsMeTransactionMgr::of(db());
        mgr->openTransaction();
        {
            DbRef<TsFwConstraintGroup> g(group, TsDb::kForWrite);
            g->backup();
        }
        mgr->closeTransaction();
        TsRnSysVars::instance().setInternal("CMDNAMES", TsRnVarValue::ofString(""));
        DbRef<TsDbLine> right(lines[1], TsDb::kForRead);
        // Stood up (perpendicular to the bottom line) or still leaning by 1.
        EXPECT_NEAR(right->endPoint().x - right->startPoint().x, c.solved ? 0.0 : 1.0, 1e-6);
    }
}

// A hidden host entity of the sketch may not go: erased in a transaction, it
// is back when the transaction ends and the sketch keeps its geometry. A
// visible line erased the same way leaves with its node; an aborted
// transaction leaves nothing for a later one to bring back.
TEST_F(SketchHostBehaviour, AnErasedHiddenEntityComesBackWhenTheTransactionEnds)
{
    drawSketch();
    {
        DbRef<TsDbLine> l(lines[1], TsDb::kForWrite);
        ASSERT_EQ(l->setVisibility(TsDb::kInvisible), Tsrn::eOk);
    }
    const int count = geometryCount();
    TsMeTransactionMgr* mgr = TsMeTransactionMgr::of(db());
    const auto eraseIn = [&](const TsDbObjectId& id) {
        DbRef<TsDbLine> l(id, TsDb::kForWrite);
        ASSERT_TRUE(l.isOpen());
        ASSERT_EQ(l->erase(true), Tsrn::eOk);
    };
    mgr->openTransaction();
    eraseIn(lines[1]);
    EXPECT_TRUE(lines[1].isErased());
    mgr->closeTransaction();
    EXPECT_FALSE(lines[1].isErased());
    EXPECT_FALSE(nodes[1].isErased());
    EXPECT_EQ(geometryCount(), count);
    {
        DbRef<TsFwConstraintGroup> g(group, TsDb::kForRead);
        EXPECT_EQ(g->refFindHostEntity(lines[1]).id(), nodes[1]);
        EXPECT_FALSE(g->recoverObjectErasure());
    }

    mgr->openTransaction();
    eraseIn(lines[3]);
    mgr->closeTransaction();
    EXPECT_TRUE(lines[3].isErased());
    EXPECT_TRUE(nodes[3].isErased());
    EXPECT_LT(geometryCount(), count);

    mgr->openTransaction();
    eraseIn(lines[1]);
    mgr->abortTransaction();
    EXPECT_FALSE(lines[1].isErased());
    DbRef<TsFwConstraintGroup> g(group, TsDb::kForRead);
    EXPECT_FALSE(g->recoverObjectErasure());
}

// A host edit of a sketch entity is settled when its transaction ends: the
// sketch takes the edit of a visible line (the lines merged with its ends
// follow), and puts a hidden line back where the sketch has it.
TEST_F(SketchHostBehaviour, AnEditIsSettledWhenItsTransactionEnds)
{
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "hidden" : "visible");
        ASSERT_NE(TsApDocManager::instance().newDocument(), nullptr);
        lines.clear();
        nodes.clear();
        drawSketch();
        if (hidden) {
            DbRef<TsDbLine> l(lines[1], TsDb::kForWrite);
            ASSERT_EQ(l->setVisibility(TsDb::kInvisible), Tsrn::eOk);
        }
        TsRnSysVars::instance().setInternal("CMDNAMES", TsRnVarValue::ofString("MOVE"));
        TsMeTransactionMgr* mgr = TsMeTransactionMgr::of(db());
        mgr->openTransaction();
        {
            DbRef<TsDbLine> l(lines[1], TsDb::kForWrite);
            l->setStartPoint(TsGePoint3d(12, 0, 0));
            l->setEndPoint(TsGePoint3d(12, 5, 0));
        }
        mgr->closeTransaction();
        TsRnSysVars::instance().setInternal("CMDNAMES", TsRnVarValue::ofString(""));
        DbRef<TsDbLine> right(lines[1], TsDb::kForRead), bottom(lines[0], TsDb::kForRead);
        EXPECT_NEAR(right->startPoint().x, hidden ? 10.0 : 12.0, 1e-6);
        EXPECT_NEAR(right->endPoint().x, hidden ? 10.0 : 12.0, 1e-6);
        EXPECT_NEAR(bottom->endPoint().x, hidden ? 10.0 : 12.0, 1e-6);
    }
}

// A cut line a section view uses keeps its host entities: erasing them tells
// the user once and brings them back when the transaction ends, the sketch
// whole; once no view uses it, an erased line leaves with its node.
TEST_F(SketchHostBehaviour, ACutLineInUseKeepsItsEntities)
{
    makeSketch = [&](const DbRef<TsFwConstraintGroup>& ref) { return new TsFwCutLine(part, plane, ref, {}); };
    drawSketch();
    withSketch([](TsFwConstrainedSketch* s) {
        s->setFlagBitOn(FwProfile::kUsedBySection);
        return 0;
    });
    const int count = geometryCount();
    TsMeTransactionMgr* mgr = TsMeTransactionMgr::of(db());
    const auto eraseIn = [&](std::initializer_list<int> which) {
        mgr->openTransaction();
        for (int i : which) {
            DbRef<TsDbLine> l(lines[i], TsDb::kForWrite);
            ASSERT_EQ(l->erase(true), Tsrn::eOk);
        }
        mgr->closeTransaction();
    };
    TsRnOutput::instance().clear();
    eraseIn({0, 1, 2, 3});
    EXPECT_EQ(shownLines(), sorted(kRectangle));
    EXPECT_EQ(geometryCount(), count);
    const std::string said = TsRnOutput::instance().text();
    const std::string message = "It is being used in a section view.";
    ASSERT_NE(said.find(message), std::string::npos) << said;
    EXPECT_EQ(said.find(message, said.find(message) + 1), std::string::npos) << "told once";

    withSketch([](TsFwConstrainedSketch* s) {
        s->setFlagBitOff(FwProfile::kUsedBySection);
        return 0;
    });
    eraseIn({3});
    EXPECT_TRUE(lines[3].isErased());
    EXPECT_LT(geometryCount(), count);
}

namespace {
// The pairs of the last clone's id map, as the clone left them.
class MapWatch : public TsDbCloneReactor {
public:
    MapWatch() { tsdbAddCloneReactor(this); }
    ~MapWatch() override { tsdbRemoveCloneReactor(this); }
    MapWatch(const MapWatch&) = delete;
    MapWatch& operator=(const MapWatch&) = delete;
    void endDeepClone(TsDbIdMapping& map) override { pairs = map.pairs(); }
    // An insert replicates its parts after its clone ended.
    void otherInsert(TsDbDatabase*, TsDbIdMapping& map, TsDbDatabase*) override { pairs = map.pairs(); }
    const TsDbIdPair* find(const TsDbObjectId& key) const
    {
        const auto at = std::find_if(pairs.begin(), pairs.end(), [&](const TsDbIdPair& p) { return p.key() == key; });
        return at == pairs.end() ? nullptr : &*at;
    }
    std::vector<TsDbIdPair> pairs;
};

// The sketch among the part's features (null for none).
TsDbObjectId sketchOf(const TsDbObjectId& part)
{
    DbRef<TsFwPart> p(part, TsDb::kForRead);
    if (!p.isOpen())
        return {};
    for (int i = 0; i < p->getAllFeatures().length(); ++i)
        if (TsFwConstrainedSketch::cast(tsmePeekObject(p->getAllFeatures()[i].id())) != nullptr)
            return p->getAllFeatures()[i].id();
    return {};
}

std::vector<TsDbObjectId> ownedBy(const TsDbObjectId& sketch)
{
    std::vector<TsDbObjectId> out;
    if (const auto* s = TsFwConstrainedSketch::cast(tsmePeekObject(sketch)))
        s->getOwnedObjects(out);
    return out;
}

// Every reference the object files.
std::vector<TsDbObjectId> referencesOf(const TsDbObjectId& id)
{
    std::vector<TsDbObjectId> out;
    TsDbObject* o = nullptr;
    if (tsdbOpenObject(o, id, TsDb::kForRead) != Tsrn::eOk)
        return out;
    TsDbDwgFiler filer(TsDb::kFileFiler, o->database());
    o->dwgOutFields(&filer);
    o->close();
    for (const auto& r : filer.references())
        if (!r.id.isNull())
            out.push_back(r.id);
    return out;
}
} // namespace

// A copy of a sketched part, within the drawing or inserted from a drawing
// written out of it, has a sketch of its own: its group, the group's nodes
// and records are new objects of the copy's drawing, mapped to themselves as
// clones in the copy's id map (so the host's translation takes them as the
// copy's own), and neither they nor the sketch refer to an object of the
// source's sketch, its lines, plane or part. The dimension's parameter is the
// copy's.
TEST_F(SketchHostBehaviour, ACopiedSketchIsTheCopysOwnInTheIdMapAndRefersToNothingOfTheSource)
{
    drawSketch();
    TsDbObjectId param;
    {
        DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
        DbRef<TsFwParam> made;
        ASSERT_EQ(TsFwParam::make(made, "d0", p->paramScope(), "5"), Fw::eOk);
        param = made.id();
    }
    auto* d = new TsFwDistanceConstr(DbRef<TsFwParam>(param));
    TsDbObjectId dim;
    db()->addTsDbObject(dim, d);
    d->close();
    {
        DbRef<TsFwConstraintGroup> g(group, TsDb::kForWrite);
        ASSERT_EQ(g->addConstraintNode(DbRef<TsFwGeomConstraint>(dim), DbRef<TsFwConstrainedGeometry>(nodes[0]),
                                       DbRef<TsFwConstrainedGeometry>(nodes[3]), nullptr, true),
                  Fw::eOk);
    }
    const std::vector<TsDbObjectId> sourceOwned = ownedBy(sketch);
    // Group, 4 lines with their records, 4 merged points with theirs, the
    // datums and the constraints among them.
    ASSERT_GT(sourceOwned.size(), 17u);
    std::set<TsDbObjectId> source(sourceOwned.begin(), sourceOwned.end());
    source.insert(lines.begin(), lines.end());
    source.insert({sketch, plane, part.id(), param, dim});

    auto expectOwn = [&](const TsDbObjectId& copy, const MapWatch& watch, TsDbDatabase* copyDb) {
        const TsDbObjectId copied = sketchOf(copy);
        ASSERT_FALSE(copied.isNull());
        ASSERT_NE(copied, sketch);
        const std::vector<TsDbObjectId> owned = ownedBy(copied);
        EXPECT_EQ(owned.size(), sourceOwned.size());
        for (const TsDbObjectId& id : owned) {
            EXPECT_EQ(source.count(id), 0u);
            EXPECT_EQ(id.database(), copyDb);
            const TsDbIdPair* pair = watch.find(id);
            ASSERT_NE(pair, nullptr) << "not in the id map: " << handle(id);
            EXPECT_EQ(pair->value(), id);
            EXPECT_TRUE(pair->isCloned());
        }
        std::vector<TsDbObjectId> all = owned;
        all.push_back(copied);
        for (const TsDbObjectId& id : all)
            for (const TsDbObjectId& ref : referencesOf(id)) {
                EXPECT_EQ(source.count(ref), 0u) << handle(id) << " refers to the source's " << handle(ref);
                EXPECT_EQ(ref.database(), copyDb) << handle(id);
            }
        // The source's sketch keeps its own.
        EXPECT_EQ(ownedBy(sketch), sourceOwned);
    };
    {
        SCOPED_TRACE("COPY");
        MapWatch watch;
        ASSERT_TRUE(command({"COPY", handle(part.id()), "", "0,0,0", "100,0,0", ""}));
        const TsDbIdPair* pair = watch.find(part.id());
        ASSERT_NE(pair, nullptr);
        expectOwn(pair->value(), watch, db());
    }
    {
        SCOPED_TRACE("INSERT");
        TsDbDatabase* raw = nullptr;
        ASSERT_EQ(db()->wblock(raw, std::vector<TsDbObjectId>{part.id()}), Tsrn::eOk);
        std::unique_ptr<TsDbDatabase> out(raw);
        const std::vector<TsDbObjectId> before = [&] {
            std::vector<TsDbObjectId> ids;
            tsrnSpaceEntities(db(), ids);
            return ids;
        }();
        MapWatch watch;
        ASSERT_EQ(db()->insert(TsGeMatrix3d::translation(TsGeVector3d(0, 50, 0)), out.get()), Tsrn::eOk);
        std::vector<TsDbObjectId> after;
        tsrnSpaceEntities(db(), after);
        TsDbObjectId inserted;
        for (const TsDbObjectId& id : after)
            if (std::find(before.begin(), before.end(), id) == before.end() &&
                TsFwPart::cast(tsmePeekObject(id)) != nullptr)
                inserted = id;
        ASSERT_FALSE(inserted.isNull());
        // What the written drawing holds counts as the source too.
        for (const TsDbIdPair& p : watch.pairs)
            if (p.key().database() == out.get())
                source.insert(p.key());
        expectOwn(inserted, watch, db());
    }
}

// Right after a COPY of the part (no save and reopen), the copy's sketch
// solves and hears its own lines: the copy's top line moved up 2 queues the
// copy's sketch, and the update solves the copy's rectangle to 10 x 7 while
// the source's stays 10 x 5.
TEST_F(SketchHostBehaviour, AnEditOfACopiedSketchsLineReachesTheCopyRightAfterTheCopy)
{
    drawSketch();
    {
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db());
        ASSERT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
        appl->setActivePart(DbRef<TsFwPart>(part.id()));
    }
    MapWatch watch;
    ASSERT_TRUE(command({"COPY", handle(part.id()), "", "0,0,0", "100,0,0", ""}));
    const TsDbIdPair* pair = watch.find(part.id());
    ASSERT_NE(pair, nullptr);
    const TsDbObjectId copied = sketchOf(pair->value());
    ASSERT_FALSE(copied.isNull());
    std::vector<std::string> copyRectangle;
    for (const std::string& l : kRectangle) {
        double x0, y0, x1, y1;
        ASSERT_EQ(std::sscanf(l.c_str(), "%lg,%lg-%lg,%lg", &x0, &y0, &x1, &y1), 4);
        char text[96];
        std::snprintf(text, sizeof text, "%g,%g-%g,%g", x0 + 100, y0, x1 + 100, y1);
        copyRectangle.push_back(text);
    }
    std::vector<std::string> both = kRectangle;
    both.insert(both.end(), copyRectangle.begin(), copyRectangle.end());
    ASSERT_EQ(shownLines(), sorted(both));
    {
        // The copy's translation read its nodes back in place: the group's
        // solver still holds every one of them.
        const auto* s = TsFwConstrainedSketch::cast(tsmePeekObject(copied));
        ASSERT_NE(s, nullptr);
        DbRef<TsFwConstraintGroup> g(s->refConstraintGroup().id(), TsDb::kForWrite);
        ASSERT_TRUE(g.isOpen());
        ASSERT_NE(g->getDimensionSystem(), nullptr);
        TsFwConstrainedGeometryTsMeDbRefArray all;
        g->getGeometryNodes(all);
        ASSERT_GT(all.length(), 0);
        for (int i = 0; i < all.length(); ++i)
            EXPECT_NE(DbRef<TsFwConstrainedGeometry>(all[i].id(), TsDb::kForRead)->dcmHandle(), nullptr);
    }
    const TsDbIdPair* top = watch.find(lines[3]);
    ASSERT_NE(top, nullptr);
    // Planting again (as showing the sketch does) keeps the one reactor.
    auto reactorsOf = [](const TsDbObjectId& id) {
        TsDbObject* o = nullptr;
        EXPECT_EQ(tsdbOpenObject(o, id, TsDb::kForRead), Tsrn::eOk);
        const std::vector<TsDbObjectId> r = o->persistentReactors();
        o->close();
        return r;
    };
    const std::vector<TsDbObjectId> heard = reactorsOf(top->value());
    {
        DbRef<TsFwConstrainedSketch> s(copied, TsDb::kForWrite);
        EXPECT_EQ(s->plantReactor(), Fw::eOk);
    }
    EXPECT_EQ(reactorsOf(top->value()), heard);
    ASSERT_TRUE(command({"MOVE", handle(top->value()), "", "0,0", "0,2"}));
    {
        DbRef<TsFwDepMgr> mgr(TsFwAppl::getDepMgr(db()).id(), TsDb::kForRead);
        bool queued = false;
        for (int i = 0; i < mgr->changedNodes().length(); ++i)
            queued = queued || mgr->changedNodes()[i].id() == copied;
        EXPECT_TRUE(queued);
    }
    ASSERT_EQ(TsRnCommandRunner::invoke("KVUPDATE", &onUpdateAll), TsRnCommandRunner::kEnded);
    EXPECT_EQ(shownLines(), sorted({"0,5-0,0", "10,0-10,5", "10,5-0,5", "0,0-10,0", "100,7-100,0", "110,0-110,7",
                                    "110,7-100,7", "100,0-110,0"}));
}

// The reactor planted again (as a shown sketch does) hears the host dimension
// of a constraint too: erasing the dimension takes its constraint with it.
TEST_F(SketchHostBehaviour, TheReactorHearsTheHostDimensionsOfTheConstraints)
{
    drawSketch();
    TsDbObjectId distance, dimension;
    {
        DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
        DbRef<TsFwParam> made;
        ASSERT_EQ(TsFwParam::make(made, "d0", p->paramScope(), "10"), Fw::eOk);
        auto* host = new TsDbRotatedDimension(0, TsGePoint3d(0, 0, 0), TsGePoint3d(10, 0, 0), TsGePoint3d(5, -3, 0));
        dimension = addToModelSpace(db(), host);
        TdsName name = {0, 0};
        ASSERT_EQ(tsdbGetTdsName(name, dimension), Tsrn::eOk);
        auto* d = new TsFwHorizontalDistanceConstr(made, name);
        db()->addTsDbObject(distance, d);
        d->close();
        DbRef<TsFwConstraintGroup> g(group, TsDb::kForWrite);
        ASSERT_EQ(g->addConstraintNode(DbRef<TsFwGeomConstraint>(distance), DbRef<TsFwConstrainedGeometry>(nodes[2]),
                                       DbRef<TsFwConstrainedGeometry>(nodes[1]), nullptr, true),
                  Fw::eOk);
        g->setReactor(g->reactor());
    }
    TsDbObjectId reactor;
    {
        DbRef<TsFwConstraintGroup> g(group, TsDb::kForRead);
        reactor = g->reactor();
    }
    {
        DbRef<TsDbObject> host(dimension, TsDb::kForRead);
        ASSERT_TRUE(host.isOpen());
        EXPECT_TRUE(host->hasPersistentReactor(reactor));
    }
    EXPECT_TRUE(command({"ERASE", handle(dimension), ""}));
    EXPECT_TRUE(distance.isErased());
}

namespace {
const TsFwDepMgr* depMgrOf(TsDbDatabase* db)
{
    TsFwDbInfo* info = TsFwDbInfo::getDbInfo(db);
    return info != nullptr ? TsFwDepMgr::cast(tsmePeekObject(info->getDepMgr())) : nullptr;
}
bool allErased(const TsDbObjectId& sketch)
{
    const auto* s = TsFwConstrainedSketch::cast(tsmePeekObject(sketch));
    return s != nullptr && s->allEntitiesErased();
}
} // namespace

// A profile nothing stands on goes with its last curve: one line erased only
// queues it for the next update (the record of the change is settled when the
// command ends, so later changes of state are not held back), the rest takes
// the sketch away and tells the user, in an alert box unless "EXPERT" is above
// 4. Undo brings it all back.
TEST_F(SketchHostBehaviour, ErasingEveryCurveOfAProfileNothingUsesInvalidatesIt)
{
    const std::string told = "This operation invalidates the sketch.";
    for (const int expert : {0, 5}) {
        SCOPED_TRACE(expert);
        ASSERT_NE(TsApDocManager::instance().newDocument(), nullptr);
        lines.clear();
        nodes.clear();
        drawSketch(true);
        TsRnSysVars::instance().setInternal("EXPERT", TsRnVarValue::ofShort(expert));
        TsRnOutput::instance().clear();
        TsRnOutput::instance().clearAlerts();

        EXPECT_TRUE(command({"ERASE", handle(lines[0]), ""}));
        EXPECT_FALSE(sketch.isErased());
        EXPECT_FALSE(allErased(sketch));
        const TsFwDepMgr* mgr = depMgrOf(db());
        ASSERT_NE(mgr, nullptr);
        EXPECT_NE(mgr->modelState(), FwModelState::SketchModified);
        bool queued = false;
        for (int i = 0; i < mgr->changedNodes().length(); ++i)
            queued = queued || mgr->changedNodes()[i].id() == sketch;
        EXPECT_TRUE(queued);

        EXPECT_TRUE(command({"ERASE", handle(lines[1]), handle(lines[2]), handle(lines[3]), ""}));
        EXPECT_TRUE(sketch.isErased());
        EXPECT_NE(TsRnOutput::instance().text().find(told), std::string::npos);
        EXPECT_EQ(TsRnOutput::instance().alerts().size(), expert > 4 ? 0u : 1u);

        EXPECT_TRUE(command({"U"}));
        EXPECT_FALSE(sketch.isErased());
        EXPECT_FALSE(lines[3].isErased());
        TsRnSysVars::instance().setInternal("EXPERT", TsRnVarValue::ofShort(0));
    }
}

// A profile a feature stands on keeps waiting for new curves when all of its
// lines are erased: it notes that it has none (and stops listening) and
// nobody is told; undo gives the sketch its lines and its listening back.
TEST_F(SketchHostBehaviour, AProfileAFeatureUsesWaitsForNewCurves)
{
    drawSketch(true);
    const DbRef__TsFwFeature user = addFeature(part, "Extrusion1");
    {
        DbRef<TsFwFeature> f(user.id(), TsDb::kForWrite);
        ASSERT_EQ(f->connectDepNode(DbRef__TsFwDepNode(sketch), true), Fw::eOk);
    }
    TsRnOutput::instance().clear();
    EXPECT_TRUE(command({"ERASE", handle(lines[0]), handle(lines[1]), handle(lines[2]), handle(lines[3]), ""}));
    EXPECT_FALSE(sketch.isErased());
    EXPECT_TRUE(allErased(sketch));
    EXPECT_EQ(TsRnOutput::instance().text().find("invalidates"), std::string::npos);
    EXPECT_TRUE(command({"U"}));
    EXPECT_FALSE(allErased(sketch));
    EXPECT_FALSE(lines[0].isErased());

    // New geometry handed to the sketch makes it listen again.
    EXPECT_TRUE(command({"ERASE", handle(lines[0]), handle(lines[1]), handle(lines[2]), handle(lines[3]), ""}));
    ASSERT_TRUE(allErased(sketch));
    FwSketchLoopList loops;
    EXPECT_EQ(withSketch([&](TsFwConstrainedSketch* s) {
                  return s->TsFwConstrainedSketch::migrate(DbRef<TsFwConstraintGroup>(group), loops);
              }),
              1);
    EXPECT_FALSE(allErased(sketch));
}
