// Model edges, corners and circles of the part's own body as fixed sketch
// geometry: each record caches its target projected into the sketch plane,
// keeps its cache when the target is gone, and files its dependency id.
#include "NamingTestSupport.h"

#include "depid/TsFwCircleRefId.h"
#include "depid/TsFwCornerId.h"
#include "depid/TsFwStraightRefId.h"
#include "part/TsFwPart.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwVirtualDepId.h"
#include "sketch/TsFwVirtualSplineDepId.h"
#include "depid/TsFwCurveId.h"
#include "depid/TsFwEllipseRefId.h"
#include "sketch/TsFwConstrainedEllipse.h"
#include "sketch/TsFwConstrainedSpline.h"
#include "profile/TsFwClosedProfile2d.h"

#include <gkr/geometry.h>

#include <tsdb/TsRxClass.h>
#include <tsme/TsMeDGrNode.h>

#include <tsdb/TsDbDwgFiler.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using P = TsGePoint3d;
using V = TsGeVector3d;

class DepIdSketch : public ::testing::Test, public NamingFixture {
protected:
    void SetUp() override
    {
        block = addBlock(10, 10, 10);
        addCut(5, 5, 2, block);
        ASSERT_EQ(update(), Fw::eOk);
    }
    template <class T, class... Args>
    TsFwDepRefId add(Args... args)
    {
        auto* id = new T(DbRef__TsFwBodyId(bodyId), args...);
        EXPECT_NE(id->addToDatabase(1, db, 1, nullptr), nullptr);
        const TsDbObjectId out = id->objectId();
        id->close();
        return TsFwDepRefId(DbRef<TsFwDepId>(out));
    }
    template <class R>
    TsDbObjectId record(const TsFwDepRefId& id)
    {
        auto* r = new R(id);
        TsDbObjectId out;
        db->addTsDbObject(out, r);
        r->close();
        return out;
    }
    template <class R>
    int refresh(const TsDbObjectId& r, const TsGeMatrix3d& w)
    {
        DbRef<R> rec(r, TsDb::kForWrite);
        return rec->initCache(w, TsGeMatrix3d());
    }
    EDGE* rim(double z) const
    {
        for (ENTITY* e : body->entities(GK_EDGE))
            if (static_cast<EDGE*>(e)->geometry()->equation().type() == ellipse_type &&
                std::fabs(edge_mid_pos(static_cast<EDGE*>(e)).z() - z) < 1e-6)
                return static_cast<EDGE*>(e);
        return nullptr;
    }
    VERTEX* vertexAt(const position& p) const
    {
        for (ENTITY* e : body->entities(GK_VERTEX)) {
            const position q = static_cast<VERTEX*>(e)->geometry()->coords();
            if ((q - p).len() < 1e-6)
                return static_cast<VERTEX*>(e);
        }
        return nullptr;
    }
    TsDbObjectId block;
};

const transf kOnXY = coordinate_transf(position(0, 0, 0), unit_vector(1, 0, 0), unit_vector(0, 1, 0));

} // namespace

// An edge standing across the sketch plane runs along x through its trace; an
// oblique one is projected, with a unit direction.
TEST_F(DepIdSketch, ModelEdgesAreProjectedLines)
{
    const TsDbObjectId upright = record<TsFwVirtualLineDepId>(add<TsFwStraightRefId>(edgesAlong(2, 10, 0).at(0), kOnXY));
    ASSERT_EQ(refresh<TsFwVirtualLineDepId>(upright, TsGeMatrix3d()), 1);
    {
        DbRef<TsFwVirtualLineDepId> l(upright, TsDb::kForRead);
        EXPECT_EQ(P(l->rootPoint().x, l->rootPoint().y, 0), P(10, 0, 0));
        EXPECT_EQ(l->rootPoint().z, 0.0);
        EXPECT_EQ(l->direction(), V(1, 0, 0));
        EXPECT_EQ(l->isReadOnly(), 1);
        EXPECT_EQ(l->commitUpdate(TsGeMatrix3d(), TsGeMatrix3d()), 0);
    }
    // The sketch tilted 30 degrees about y: the top front edge (along x at z = 10)
    // projects onto a line along x.
    const TsGeMatrix3d tilt = TsGeMatrix3d::rotation(std::numbers::pi / 6, V(0, 1, 0));
    const TsDbObjectId oblique = record<TsFwVirtualLineDepId>(add<TsFwStraightRefId>(edgesAlong(0, 0, 10).at(0), kOnXY));
    ASSERT_EQ(refresh<TsFwVirtualLineDepId>(oblique, tilt), 1);
    DbRef<TsFwVirtualLineDepId> l(oblique, TsDb::kForRead);
    EXPECT_EQ(l->rootPoint().z, 0.0);
    EXPECT_EQ(l->direction(), V(1, 0, 0));
    EXPECT_NEAR(l->direction().length(), 1.0, 1e-12);
}

// A circle seen from below turns its normal up and keeps centre and radius; a
// corner becomes a point on the plane.
TEST_F(DepIdSketch, CirclesAndCorners)
{
    const TsDbObjectId circle = record<TsFwVirtualCircleDepId>(add<TsFwCircleRefId>(rim(10), kOnXY));
    const TsGeMatrix3d fromBelow = TsGeMatrix3d::rotation(std::numbers::pi, V(1, 0, 0));
    ASSERT_EQ(refresh<TsFwVirtualCircleDepId>(circle, fromBelow), 1);
    {
        DbRef<TsFwVirtualCircleDepId> c(circle, TsDb::kForRead);
        EXPECT_EQ(c->centerPoint(), P(5, -5, 0));
        EXPECT_EQ(c->normal(), V(0, 0, 1));
        EXPECT_NEAR(c->radius(), 2.0, 1e-9);
    }
    const TsDbObjectId corner = record<TsFwVirtualPointDepId>(add<TsFwCornerId>(vertexAt(position(10, 10, 10))));
    ASSERT_EQ(refresh<TsFwVirtualPointDepId>(corner, TsGeMatrix3d::translation(V(-1, 0, 0))), 1);
    DbRef<TsFwVirtualPointDepId> p(corner, TsDb::kForRead);
    EXPECT_EQ(p->thePoint(), P(9, 10, 0));
}

// A record whose dependency id is of a kind it does not take, or gone, keeps
// its cache and says the refresh failed; the id files for drawing and undo only.
TEST_F(DepIdSketch, FailedRefreshKeepsTheCacheAndIdsFile)
{
    const TsFwDepRefId cornerId = add<TsFwCornerId>(vertexAt(position(0, 0, 0)));
    const TsDbObjectId wrongKind = record<TsFwVirtualLineDepId>(cornerId);
    {
        DbRef<TsFwVirtualLineDepId> l(wrongKind, TsDb::kForWrite);
        l->setLine(P(1, 2, 0), V(0, 1, 0));
    }
    EXPECT_EQ(refresh<TsFwVirtualLineDepId>(wrongKind, TsGeMatrix3d()), 0);
    EXPECT_EQ(DbRef<TsFwVirtualLineDepId>(wrongKind, TsDb::kForRead)->rootPoint(), P(1, 2, 0));

    const TsDbObjectId point = record<TsFwVirtualPointDepId>(TsFwDepRefId());
    EXPECT_EQ(refresh<TsFwVirtualPointDepId>(point, TsGeMatrix3d()), 0);

    const TsDbObjectId corner = record<TsFwVirtualPointDepId>(cornerId);
    ASSERT_EQ(refresh<TsFwVirtualPointDepId>(corner, TsGeMatrix3d()), 1);
    for (TsDb::FilerType kind : {TsDb::kFileFiler, TsDb::kUndoFiler, TsDb::kCopyFiler}) {
        DbRef<TsFwVirtualPointDepId> r(corner, TsDb::kForRead);
        TsDbDwgFiler filer(kind, db);
        ASSERT_EQ(r->dwgOutFields(&filer), Tsrn::eOk);
        filer.seek(0);
        TsFwVirtualPointDepId back;
        ASSERT_EQ(back.dwgInFields(&filer), Tsrn::eOk);
        EXPECT_TRUE(filer.atEnd());
        const bool own = kind != TsDb::kCopyFiler;
        EXPECT_EQ(back.getGeometryID().isEqual(cornerId), own ? 1 : 0);
    }
}

// Geometry bound to a model edge inside a sketch: it leaves the solver while
// its id is excluded and comes back; when the sketch gives the dependency up
// the circle goes with the centre point that only it held.
class FwModelBoundTestSketch : public TsFwConstrainedSketch {
    TSRX_DECLARE_MEMBERS(FwModelBoundTestSketch);

public:
    FwModelBoundTestSketch() = default;
    explicit FwModelBoundTestSketch(const DbRef<TsFwConstraintGroup>& group)
        : TsFwConstrainedSketch(DbRef__TsFwPart(), TsDbObjectId(), group)
    {}
};
TSRX_DXF_DEFINE_MEMBERS(FwModelBoundTestSketch, TsFwConstrainedSketch, 25, 0, 0, "FWMODELBOUNDTESTSKETCH",
                        "FwSketchTests");

TEST_F(DepIdSketch, ModelBoundCirclesAreSuppressedRestoredAndRemovedWithTheirCentre)
{
    static const bool registered = (FwModelBoundTestSketch::desc(), tsrxBuildClassHierarchy(), true);
    (void)registered;
    TsDbObjectId group;
    {
        auto* g = new TsFwConstraintGroup(TsGeMatrix3d(), TsGeMatrix3d());
        ASSERT_EQ(g->addToDatabaseWithDatums(db, group), Tsrn::eOk);
        g->close();
    }
    const TsFwDepRefId rimId = add<TsFwCircleRefId>(rim(10), kOnXY);
    const auto node = [&](TsDbObject* n) {
        TsDbObjectId id;
        db->addTsDbObject(id, n);
        n->close();
        return id;
    };
    // Two circles on the same edge; the first has its centre point.
    std::vector<TsDbObjectId> circles;
    for (int i = 0; i < 2; ++i) {
        const TsDbObjectId r = record<TsFwVirtualCircleDepId>(rimId);
        refresh<TsFwVirtualCircleDepId>(r, TsGeMatrix3d());
        circles.push_back(node(new TsFwConstrainedCircle(DbRef<TsFwVirtualCircle>(r))));
        DbRef<TsFwConstraintGroup> g(group, TsDb::kForWrite);
        ASSERT_EQ(g->addGeometryNode(DbRef<TsFwConstrainedGeometry>(circles.back())), Fw::eOk);
    }
    TsDbObjectId centre;
    {
        DbRef<TsFwConstrainedCircle> c(circles[0], TsDb::kForRead);
        const TsDbObjectId ip = node(new TsFwVirtualImplicitPoint(
            DbRef<TsFwVirtualCurve>(c->refTsFwVirtualGeometry().id()), kCenterPoint));
        c.release();
        centre = node(new TsFwConstrainedPoint(DbRef<TsFwVirtualPoint>(ip)));
        const TsDbObjectId constraint = node(new TsFwCenterPointConstr);
        DbRef<TsFwConstraintGroup> g(group, TsDb::kForWrite);
        ASSERT_EQ(g->addGeometryNode(DbRef<TsFwConstrainedGeometry>(centre)), Fw::eOk);
        ASSERT_EQ(g->addConstraintNode(DbRef<TsFwGeomConstraint>(constraint), DbRef<TsFwConstrainedGeometry>(circles[0]),
                                       DbRef<TsFwConstrainedGeometry>(centre), nullptr, true),
                  Fw::eOk);
        g->getDimensionSystem();
    }
    const TsDbObjectId sketch = node(new FwModelBoundTestSketch(DbRef<TsFwConstraintGroup>(group)));
    const auto inSolver = [&](const TsDbObjectId& n) {
        DbRef<TsFwConstrainedGeometry> g(n, TsDb::kForRead);
        return g->dcmHandle() != nullptr;
    };
    DbRef<FwModelBoundTestSketch> s(sketch, TsDb::kForWrite);
    std::vector<TsDbObjectId> features, nodes;
    int handled = 0;
    ASSERT_EQ(s->suppressAuxiliaryDepid(rimId.ref().id(), &handled, features, nodes), Fw::eOk);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(nodes, circles);
    EXPECT_EQ(features, std::vector<TsDbObjectId>(2, sketch));
    EXPECT_FALSE(inSolver(circles[0]) || inSolver(circles[1]));
    ASSERT_EQ(s->unsuppressAuxiliaryDepid(rimId.ref().id()), Fw::eOk);
    EXPECT_TRUE(inSolver(circles[0]));
    EXPECT_FALSE(inSolver(circles[1])); // only the first comes back
    // Another id binds nothing here.
    handled = 1;
    nodes.clear();
    const TsFwDepRefId other = add<TsFwCircleRefId>(rim(0), kOnXY);
    ASSERT_EQ(s->suppressAuxiliaryDepid(other.ref().id(), &handled, features, nodes), Fw::eOk);
    EXPECT_EQ(handled, 0);
    EXPECT_TRUE(nodes.empty());

    auto* rimNode = const_cast<TsFwDepNode*>(TsFwDepNode::cast(tsmePeekObject(rimId.ref().id())));
    ASSERT_NE(rimNode, nullptr);
    ASSERT_TRUE(s->removeSoftDependency(rimNode));
    EXPECT_TRUE(circles[0].isErased());
    EXPECT_TRUE(circles[1].isErased());
    EXPECT_TRUE(centre.isErased());
    DbRef<TsFwConstraintGroup> g(group, TsDb::kForRead);
    TsFwConstrainedGeometryTsMeDbRefArray left;
    g->getGeometryNodes(left);
    EXPECT_EQ(left.length(), 2); // the datum lines
}

namespace {
// A sketch of the fixture's part on the XY plane.
class FwPartSketch : public TsFwConstrainedSketch {
    TSRX_DECLARE_MEMBERS(FwPartSketch);

public:
    FwPartSketch() = default;
    FwPartSketch(const TsDbObjectId& part, const DbRef<TsFwConstraintGroup>& group)
        : TsFwConstrainedSketch(DbRef__TsFwPart(part), TsDbObjectId(), group)
    {}
};
} // namespace
TSRX_DXF_DEFINE_MEMBERS(FwPartSketch, TsFwConstrainedSketch, 25, 0, 0, "FWPARTSKETCH", "FwSketchTests");

// A picked rim of the hole becomes a circle (or an ellipse) of the sketch, the
// same node each time it is picked; a straight edge is refused; the centre of
// a circle is made once with its centre-point constraint.
TEST_F(DepIdSketch, PickedModelEdgesBecomeSketchCurvesOnce)
{
    static const bool registered = (FwPartSketch::desc(), tsrxBuildClassHierarchy(), true);
    (void)registered;
    TsDbObjectId group, sketch;
    {
        auto* g = new TsFwConstraintGroup(TsGeMatrix3d(), TsGeMatrix3d());
        ASSERT_EQ(g->addToDatabaseWithDatums(db, group), Tsrn::eOk);
        g->close();
        DbRef<TsFwPart> p(part, TsDb::kForWrite);
        p->setBodyId(DbRef<TsFwBodyId>(bodyId)); // the ids a sketch makes name the part's body
        p.release();
        auto* s = new FwPartSketch(part, DbRef<TsFwConstraintGroup>(group));
        db->addTsDbObject(sketch, s);
        s->close();
    }
    const auto geometryCount = [&] {
        TsFwConstrainedGeometryTsMeDbRefArray nodes;
        DbRef<TsFwConstraintGroup>(group, TsDb::kForRead)->getGeometryNodes(nodes);
        return nodes.length();
    };
    FwModelEdgeRep rimPick;
    rimPick.set(rim(10));
    FwModelEdgeRep straightPick;
    straightPick.set(edgesAlong(2, 10, 0).at(0));
    DbRef<TsFwConstrainedGeometry> circle, again, ellipse, none;
    {
        DbRef<FwPartSketch> s(sketch, TsDb::kForWrite);
        ASSERT_EQ(s->getCircleGeometry(rimPick, circle), Fw::eOk);
        ASSERT_EQ(s->getCircleGeometry(rimPick, again), Fw::eOk);
        EXPECT_EQ(again.id(), circle.id());
        EXPECT_EQ(s->getCircleGeometry(straightPick, none), static_cast<Fw::Status>(5042));
        EXPECT_EQ(s->getEllipseGeometry(straightPick, none), static_cast<Fw::Status>(5042));
        EXPECT_TRUE(none.isNull());
        ASSERT_EQ(s->getEllipseGeometry(rimPick, ellipse), Fw::eOk);
    }
    EXPECT_EQ(geometryCount(), 4); // datum lines, circle, ellipse
    EXPECT_NE(TsFwConstrainedCircle::cast(tsmePeekObject(circle.id())), nullptr);
    EXPECT_NE(TsFwConstrainedEllipse::cast(tsmePeekObject(ellipse.id())), nullptr);
    {
        // The circle in the sketch's frame: the rim of radius 2 about (5, 5).
        DbRef<TsFwConstrainedCircle> c(circle.id(), TsDb::kForRead);
        DbRef<TsFwVirtualCircle> r(c->refTsFwVirtualGeometry().id(), TsDb::kForRead);
        ASSERT_TRUE(r.isOpen());
        EXPECT_NEAR(r->centerPoint().distanceTo(P(5, 5, 0)), 0.0, 1e-9);
        EXPECT_NEAR(r->radius(), 2.0, 1e-9);
    }
    DbRef<FwPartSketch> s(sketch, TsDb::kForWrite);
    const DbRef<TsFwConstrainedGeometry> centre = s->getCenterForConstraint(circle, FwModelEdgeRep());
    ASSERT_FALSE(centre.isNull());
    EXPECT_EQ(s->getCenterForConstraint(circle, FwModelEdgeRep()).id(), centre.id());
    EXPECT_TRUE(s->getCenterForConstraint(DbRef<TsFwConstrainedGeometry>(), straightPick).isNull());
    EXPECT_TRUE(s->getCenterForConstraint(DbRef<TsFwConstrainedGeometry>(), FwModelEdgeRep()).isNull());
    s.release();
    EXPECT_EQ(geometryCount(), 5);
}

// A model curve taken as a sketch spline through a curve id: nothing cached but
// the matrix, every answer read from the model curve through it, the kernel
// curve moved down onto the sketch plane; a curve id of another kind gives the
// neutral answers; the matrix files with the id.
// A vertex of a picked straight edge becomes a sketch point at the vertex: one
// node per vertex and kind (horizontal, vertical, corner), the same node when
// the vertex is picked again.
TEST_F(DepIdSketch, PickedModelVerticesBecomeSketchPointsOnce)
{
    static const bool registered = (FwPartSketch::desc(), tsrxBuildClassHierarchy(), true);
    (void)registered;
    TsDbObjectId group, sketch;
    {
        auto* g = new TsFwConstraintGroup(TsGeMatrix3d(), TsGeMatrix3d());
        ASSERT_EQ(g->addToDatabaseWithDatums(db, group), Tsrn::eOk);
        g->close();
        DbRef<TsFwPart> p(part, TsDb::kForWrite);
        p->setBodyId(DbRef<TsFwBodyId>(bodyId));
        p.release();
        auto* s = new FwPartSketch(part, DbRef<TsFwConstraintGroup>(group));
        db->addTsDbObject(sketch, s);
        s->close();
    }
    FwModelEdgeRep pick;
    pick.set(edgesAlong(2, 10, 0).at(0));
    const VERTEX* start = pick.edge()->start();
    const VERTEX* end = pick.edge()->end();
    DbRef<TsFwConstrainedGeometry> h, hAgain, v, corner, other;
    {
        DbRef<FwPartSketch> s(sketch, TsDb::kForWrite);
        ASSERT_EQ(s->getHVRefGeometry(pick, start, 0, h), Fw::eOk);
        ASSERT_EQ(s->getHVRefGeometry(pick, start, 0, hAgain), Fw::eOk);
        ASSERT_EQ(s->getHVRefGeometry(pick, start, 1, v), Fw::eOk);
        ASSERT_EQ(s->getCornerGeometry(pick, start, corner), Fw::eOk);
        ASSERT_EQ(s->getCornerGeometry(pick, end, other), Fw::eOk);
        EXPECT_EQ(s->getCornerGeometry(pick, nullptr, other), Fw::eGenericError);
    }
    EXPECT_EQ(hAgain.id(), h.id());
    EXPECT_NE(v.id(), h.id());
    EXPECT_NE(corner.id(), h.id());
    EXPECT_NE(other.id(), corner.id());
    const auto at = [](const DbRef<TsFwConstrainedGeometry>& node) {
        DbRef<TsFwConstrainedPoint> p(node.id(), TsDb::kForRead);
        return p.isOpen() ? p->thePoint() : P(1e9, 1e9, 1e9);
    };
    const position s0 = start->coords(), e0 = end->coords();
    for (const auto& node : {h, v, corner})
        EXPECT_NEAR(at(node).distanceTo(P(s0.x(), s0.y(), 0)), 0.0, 1e-9);
    EXPECT_NEAR(at(other).distanceTo(P(e0.x(), e0.y(), 0)), 0.0, 1e-9);
}

TEST_F(DepIdSketch, AModelSplineIsReadThroughItsMatrixEveryTime)
{
    const TsFwDepRefId rimId = add<TsFwCurveId>(rim(10));
    const TsDbObjectId spline = record<TsFwVirtualSplineDepId>(rimId);
    const TsGeMatrix3d shift = TsGeMatrix3d::translation(V(-5, 0, -3));
    ASSERT_EQ(refresh<TsFwVirtualSplineDepId>(spline, shift), 1);
    {
        DbRef<TsFwVirtualSplineDepId> s(spline, TsDb::kForRead);
        EXPECT_EQ(s->isBounded(), 0);  // the rim closes on itself
        EXPECT_EQ(s->treatAsPolyline(), 0);
        const double t = (s->startParam() + s->endParam()) / 2;
        EXPECT_NEAR(s->pointAtParam(t).z, 7.0, 1e-9);
        EXPECT_NEAR(s->pointAtParam(t).distanceTo(P(0, 5, 7)), 2.0, 1e-9);
        EXPECT_NEAR(s->paramAtPoint(s->pointAtParam(t)), t, 1e-9);
        EXPECT_TRUE(s->midPoint().isEqualTo(s->pointAtParam(t)));
        EXPECT_NEAR(s->project(P(0, 9, 7)).distanceTo(P(0, 7, 7)), 0.0, 1e-9);
        EXPECT_NEAR(s->firstDeriv(t).length(), 2.0, 1e-9);
        std::unique_ptr<curve> c(s->pMakeAcisCurve());
        ASSERT_NE(c, nullptr);
        EXPECT_NEAR(c->eval_position(c->param_range().start_pt()).z(), 0.0, 1e-9);
        for (TsDb::FilerType kind : {TsDb::kFileFiler, TsDb::kUndoFiler}) {
            TsDbDwgFiler filer(kind, db);
            ASSERT_EQ(s->dwgOutFields(&filer), Tsrn::eOk);
            filer.seek(0);
            TsFwVirtualSplineDepId back;
            ASSERT_EQ(back.dwgInFields(&filer), Tsrn::eOk);
            EXPECT_TRUE(filer.atEnd());
            EXPECT_TRUE(back.modelToSketch().isEqualTo(shift));
            EXPECT_EQ(back.getGeometryID().isEqual(rimId), 1);
        }
    }
    // A corner id is no curve: neutral answers, handed over as a line.
    const TsDbObjectId other = record<TsFwVirtualSplineDepId>(add<TsFwCornerId>(vertexAt(position(0, 0, 0))));
    ASSERT_EQ(refresh<TsFwVirtualSplineDepId>(other, shift), 1);
    DbRef<TsFwVirtualSplineDepId> n(other, TsDb::kForRead);
    EXPECT_EQ(n->treatAsPolyline(), 1);
    EXPECT_EQ(n->isBounded(), 0);
    EXPECT_EQ(n->startPoint(), P(0, 0, 0));
    EXPECT_EQ(n->firstDeriv(1.0), V(0, 0, 0));
    EXPECT_EQ(n->pMakeAcisCurve(), nullptr);
}

// Closed loops of model geometry: the full rim of the hole, as an ellipse and as
// a spline, each closes by itself; the rim of a notch cut into the block's side
// runs between two vertices and closes nothing on its own.
TEST_F(DepIdSketch, ModelEllipsesAndSplinesCloseByThemselvesUnlessTheirEdgeIsAnArc)
{
    // The rims at the top, told apart by their centres: the hole's at (5, 5), the notch's at (10, 5).
    const auto rimAt = [&](double cx) -> EDGE* {
        for (ENTITY* e : body->entities(GK_EDGE)) {
            auto* edge = static_cast<EDGE*>(e);
            const curve& c = edge->geometry()->equation();
            if (c.type() == ellipse_type && std::fabs(edge_mid_pos(edge).z() - 10) < 1e-6 &&
                (static_cast<const ellipse&>(c).centre - position(cx, 5, 10)).len() < 1e-6)
                return edge;
        }
        return nullptr;
    };
    EDGE* holeRim = rimAt(5);
    ASSERT_NE(holeRim, nullptr);
    const TsDbObjectId full = record<TsFwVirtualEllipseDepId>(add<TsFwEllipseRefId>(holeRim));
    const TsDbObjectId spline = record<TsFwVirtualSplineDepId>(add<TsFwCurveId>(holeRim));
    ASSERT_EQ(refresh<TsFwVirtualEllipseDepId>(full, TsGeMatrix3d()), 1);
    ASSERT_EQ(refresh<TsFwVirtualSplineDepId>(spline, TsGeMatrix3d()), 1);
    EXPECT_FALSE(DbRef<TsFwVirtualEllipseDepId>(full, TsDb::kForRead)->isPartEdgeBounded());

    TsDbObjectId group;
    {
        auto* g = new TsFwConstraintGroup(TsGeMatrix3d(), TsGeMatrix3d());
        ASSERT_EQ(g->addToDatabaseWithDatums(db, group), Tsrn::eOk);
        g->close();
    }
    std::vector<TsDbObjectId> nodes;
    const auto addNode = [&](TsFwConstrainedGeometry* n) {
        TsDbObjectId id;
        db->addTsDbObject(id, n);
        n->close();
        DbRef<TsFwConstraintGroup> g(group, TsDb::kForWrite);
        EXPECT_EQ(g->addGeometryNode(DbRef<TsFwConstrainedGeometry>(id)), Fw::eOk);
        nodes.push_back(id);
    };
    addNode(new TsFwConstrainedEllipse(DbRef<TsFwVirtualEllipse>(full)));
    addNode(new TsFwConstrainedSpline(DbRef<TsFwVirtualSpline>(spline)));
    const auto loneLoops = [&] {
        TsMeUGrNodeTsMeDbRefArrayTsMePtrArray loops;
        DbRef<TsFwConstraintGroup> g(group, TsDb::kForRead);
        EXPECT_EQ(g->findProfiles(&loops, false), Fw::eOk);
        std::vector<TsDbObjectId> alone;
        for (auto* loop : loops) {
            EXPECT_EQ(loop->length(), 1);
            alone.push_back((*loop)[0].id());
            delete loop;
        }
        return alone;
    };
    EXPECT_EQ(loneLoops(), nodes);

    // The notch's rim is an arc of the body: no loop of its own.
    addCut(10, 5, 2, block);
    ASSERT_EQ(update(), Fw::eOk);
    EDGE* notchRim = rimAt(10);
    ASSERT_NE(notchRim, nullptr);
    ASSERT_NE(notchRim->start(), notchRim->end());
    const TsDbObjectId arc = record<TsFwVirtualEllipseDepId>(add<TsFwEllipseRefId>(notchRim));
    ASSERT_EQ(refresh<TsFwVirtualEllipseDepId>(arc, TsGeMatrix3d()), 1);
    EXPECT_TRUE(DbRef<TsFwVirtualEllipseDepId>(arc, TsDb::kForRead)->isPartEdgeBounded());
    addNode(new TsFwConstrainedEllipse(DbRef<TsFwVirtualEllipse>(arc)));
    const std::vector<TsDbObjectId> loops = loneLoops();
    EXPECT_EQ(std::count(loops.begin(), loops.end(), nodes[2]), 0);
}

// A profile's loop standing on one model edge and a loose circle on another:
// the loop's edge is part of the profile and cannot be given up (5000), its
// exclusion leaves the loop alone; the loose circle leaves the solver while
// its id is excluded, and giving that id up deletes the circle and lets the
// profile go of the id.
TEST_F(DepIdSketch, ProfilesKeepTheirModelEdgesAndGiveUpLooseGeometry)
{
    TsDbObjectId group;
    {
        auto* g = new TsFwConstraintGroup(TsGeMatrix3d(), TsGeMatrix3d());
        ASSERT_EQ(g->addToDatabaseWithDatums(db, group), Tsrn::eOk);
        g->close();
    }
    const auto node = [&](TsDbObject* n) {
        TsDbObjectId id;
        db->addTsDbObject(id, n);
        n->close();
        return id;
    };
    const TsFwDepRefId top = add<TsFwCircleRefId>(rim(10), kOnXY);
    const TsFwDepRefId bottom = add<TsFwCircleRefId>(rim(0), kOnXY);
    std::vector<TsDbObjectId> circles;
    for (const TsFwDepRefId* id : {&top, &bottom}) {
        const TsDbObjectId r = record<TsFwVirtualCircleDepId>(*id);
        refresh<TsFwVirtualCircleDepId>(r, TsGeMatrix3d());
        circles.push_back(node(new TsFwConstrainedCircle(DbRef<TsFwVirtualCircle>(r))));
        DbRef<TsFwConstraintGroup> g(group, TsDb::kForWrite);
        ASSERT_EQ(g->addGeometryNode(DbRef<TsFwConstrainedGeometry>(circles.back())), Fw::eOk);
    }
    DbRef<TsFwConstraintGroup>(group, TsDb::kForWrite)->getDimensionSystem();
    TsMeUGrNodeTsMeDbRefArray loop;
    loop.append(circles[0]);
    const TsDbObjectId profile = node(new TsFwClosedProfile2d(DbRef__TsFwPart(), TsDbObjectId(),
                                                              DbRef<TsFwConstraintGroup>(group),
                                                              {new TsFwProfileDescriptor(loop)}));
    withNode(profile, [&](TsFwDepNode* p) {
        ASSERT_EQ(p->connectDepNode(DbRef__TsFwDepNode(top.ref().id())), Fw::eOk);
        ASSERT_EQ(p->connectDepNode(DbRef__TsFwDepNode(bottom.ref().id())), Fw::eOk);
    });
    const auto inSolver = [&](const TsDbObjectId& n) {
        return DbRef<TsFwConstrainedGeometry>(n, TsDb::kForRead)->dcmHandle() != nullptr;
    };
    const auto partOfProfile = [&](const TsFwDepRefId& id) {
        DbRef<TsFwFeature> found;
        const int r = DbRef<TsFwDepId>(id.ref().id(), TsDb::kForRead)->bIsPartOfProfile(&found);
        EXPECT_EQ(found.id(), r != 0 ? profile : TsDbObjectId());
        return r;
    };
    EXPECT_EQ(partOfProfile(top), 1);
    EXPECT_EQ(partOfProfile(bottom), 0);

    for (const TsFwDepRefId* id : {&top, &bottom})
        withNode(id->ref().id(), [](TsFwDepNode* n) { n->setExclusionFlags(TsFwDepNode::kSuppressed, 2, 0); });
    EXPECT_TRUE(inSolver(circles[0]));
    EXPECT_FALSE(inSolver(circles[1]));
    for (const TsFwDepRefId* id : {&top, &bottom})
        withNode(id->ref().id(), [](TsFwDepNode* n) { n->clearExclusionFlags(TsFwDepNode::kAllExclusion, 0); });
    EXPECT_TRUE(inSolver(circles[1]));

    const auto giveUp = [&](const TsFwDepRefId& id, int& resolved) {
        int st = -1, second = 0;
        withNode(id.ref().id(), [&](TsFwDepNode* n) {
            st = static_cast<TsFwDepId*>(n)->resolveAsInput(nullptr, DbRef__TsFwDepNode(), &resolved, &second, nullptr);
        });
        return st;
    };
    int resolved = 0;
    EXPECT_EQ(giveUp(top, resolved), Fw::eGenericError);
    EXPECT_FALSE(circles[0].isErased());
    EXPECT_EQ(giveUp(bottom, resolved), 0);
    EXPECT_EQ(resolved, 1);
    EXPECT_TRUE(circles[1].isErased());
    EXPECT_FALSE(DbRef<TsMeDGrNode>(profile, TsDb::kForRead)->hasPredecessor(bottom.ref().id()));
    EXPECT_TRUE(DbRef<TsMeDGrNode>(profile, TsDb::kForRead)->hasPredecessor(top.ref().id()));
    // An input with no geometry bound to it stays, and the answer says so.
    const TsFwDepRefId loose = add<TsFwCornerId>(vertexAt(position(0, 0, 0)));
    withNode(profile, [&](TsFwDepNode* p) { ASSERT_EQ(p->connectDepNode(DbRef__TsFwDepNode(loose.ref().id())), Fw::eOk); });
    EXPECT_EQ(giveUp(loose, resolved), 0);
    EXPECT_EQ(resolved, 0);
    EXPECT_TRUE(DbRef<TsMeDGrNode>(profile, TsDb::kForRead)->hasPredecessor(loose.ref().id()));
}
