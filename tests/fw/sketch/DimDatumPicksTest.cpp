// Sketch geometry of dimensions to work features and model edges: lines on
// work axes, points on work points and at the ends of an axis's line, the
// point held at a curve's end, sketched work points brought into the sketch of
// the other item, and lines bound to straight model edges.
#include "PartFixture.h"

#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "feature/work/TsFwDatumAxisAbs.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "feature/work/TsFwDatumPoint.h"
#include "profile/TsFwProfile2d.h"
#include "sketch/TsFwConstrainedLine.h"
#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwImplicitConstr.h"
#include "sketch/TsFwVirtualDatumId.h"
#include "sketch/TsFwVirtualPointWorkPoint.h"
#include "sketch/TsFwWorkPointSketch.h"
#include "sketch/commands/FwDimDatumPicks.h"

#include <gkr/geometry.h>
#include <gkr/topology.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

namespace {

using P = TsGePoint3d;
using V = TsGeVector3d;
using Node = DbRef<TsFwConstrainedGeometry>;

class FixedWorkPoint : public TsFwDatumPoint {
public:
    FixedWorkPoint(const DbRef__TsFwPart& part, const P& at) : TsFwDatumPoint(part, 0, 0), mAt(at) {}
    bool placedPoint(position& out) const override
    {
        out = position(mAt.x, mAt.y, mAt.z);
        return true;
    }
    P mAt;
};

class DimDatumPicks : public PartFixture {
protected:
    DbRef__TsFwPart part;

    void SetUp() override
    {
        PartFixture::SetUp();
        part = boxPart("0,0,0", "10,10,10");
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db());
        ASSERT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
        appl->setActivePart(DbRef<TsFwPart>(part.id()));
        TsRnOutput::instance().clear();
    }
    TsDbObjectId install(TsFwFeature* f)
    {
        TsFwDepNodeDbContext ctx(db(), nullptr, 1);
        EXPECT_NE(f->addToDatabase(&ctx), nullptr);
        const TsDbObjectId id = f->objectId();
        f->close();
        return id;
    }
    // A sketch feature on a plane at height z (a sketched work point when `at`
    // is given: its own free point at (x, y) of the plane).
    TsDbObjectId sketch(double z, const P* at = nullptr)
    {
        TsGeMatrix3d m;
        m.entry[2][3] = z;
        auto* p = new TsFwDatumOrientedPlane(part, TsDbObjectId(), TsDbObjectId(), 1, 0, 0);
        EXPECT_EQ(p->setTransform(m), Tsrn::eOk);
        const TsDbObjectId plane = install(p);
        TsDbObjectId group;
        auto* g = new TsFwConstraintGroup(m, TsGeMatrix3d());
        EXPECT_EQ(g->addToDatabaseWithDatums(db(), group), Tsrn::eOk);
        g->close();
        if (at == nullptr) {
            const TsDbObjectId s = install(new TsFwConstrainedSketch(part, plane, DbRef<TsFwConstraintGroup>(group)));
            installAtEnd(part, s);
            return s;
        }
        const TsDbObjectId s = install(new TsFwWorkPointSketch(part, plane, DbRef<TsFwConstraintGroup>(group)));
        installAtEnd(part, s);
        TsDbObjectId rid, nid;
        auto* r = new TsFwVirtualPointWorkPointFree(TsFwWorkPtRefId(DbRef__TsFwFeature(s)), *at);
        db()->addTsDbObject(rid, r);
        r->close();
        auto* n = new TsFwConstrainedPoint(DbRef<TsFwVirtualPoint>(rid));
        db()->addTsDbObject(nid, n);
        n->close();
        DbRef<TsFwConstraintGroup> gw(group, TsDb::kForWrite);
        EXPECT_EQ(gw->addGeometryNode(Node(nid)), Fw::eOk);
        return s;
    }
    TsDbObjectId axis(const P& root, const V& dir)
    {
        return install(new TsFwDatumAxisAbs(
            part, straight(position(root.x, root.y, root.z), unit_vector(dir.x, dir.y, dir.z)), 0, 0));
    }
    static int nodeCount(const TsDbObjectId& s)
    {
        DbRef<TsFwConstrainedSketch> sk(s, TsDb::kForRead);
        DbRef<TsFwConstraintGroup> g(sk->refConstraintGroup().id(), TsDb::kForRead);
        TsFwConstrainedGeometryTsMeDbRefArray nodes;
        g->getGeometryNodes(nodes);
        return nodes.length();
    }
    static P pointOf(const Node& n)
    {
        DbRef<TsFwConstrainedGeometry> g(n.id(), TsDb::kForRead);
        const auto* p = TsFwConstrainedPoint::cast(g.get());
        return p != nullptr ? p->thePoint() : P(1e9, 1e9, 1e9);
    }
    template <class R>
    static bool recordIs(const Node& n)
    {
        DbRef<TsFwConstrainedGeometry> g(n.id(), TsDb::kForRead);
        DbRef<TsFwVirtualGeometry> r(g.isOpen() ? g->refTsFwVirtualGeometry().id() : TsDbObjectId(), TsDb::kForRead);
        return r.isOpen() && R::cast(r.get()) != nullptr;
    }
    // Whether `node` depends on `input`: making the input depend on the node
    // back is refused as a cycle.
    static bool dependsOn(const TsDbObjectId& node, const TsDbObjectId& input)
    {
        DbRef<TsFwDepNode> in(input, TsDb::kForWrite);
        return in->connectDepNode(DbRef__TsFwDepNode(node)) == static_cast<Fw::Status>(5007);
    }
};

} // namespace

// Every call makes its own line on the axis and ties the sketch to it; a work
// point has no line.
TEST_F(DimDatumPicks, AWorkAxisGivesANewBoundLineEachTime)
{
    const TsDbObjectId s = sketch(2);
    const TsDbObjectId a = axis(P(3, 0, 2), V(0, 1, 0));
    const DbRef<TsFwConstrainedSketch> sk(s);
    Node l1, l2;
    ASSERT_EQ(getStraightDatumGeometry(DbRef__TsFwFeature(a), sk, &l1, 1), Fw::eOk);
    ASSERT_EQ(getStraightDatumGeometry(DbRef__TsFwFeature(a), sk, &l2, 1), Fw::eOk);
    EXPECT_NE(l1, l2);
    EXPECT_TRUE(recordIs<TsFwVirtualBoundedLineDatumId>(l1));
    {
        DbRef<TsFwConstrainedGeometry> g(l1.id(), TsDb::kForRead);
        DbRef<TsFwVirtualLine> r(g->refTsFwVirtualGeometry().id(), TsDb::kForRead);
        EXPECT_NEAR(r->rootPoint().x, 3, 1e-9);
        EXPECT_NEAR(std::fabs(r->direction().y), 1, 1e-9);
    }
    EXPECT_TRUE(dependsOn(s, a));

    const TsDbObjectId wp = install(new FixedWorkPoint(part, P(1, 1, 2)));
    Node none;
    EXPECT_EQ(getStraightDatumGeometry(DbRef__TsFwFeature(wp), sk, &none, 1), Fw::eGenericError);
    EXPECT_TRUE(none.isNull());
}

// A work point is its own dimension point (no line made); on a work axis the
// point is the end of a new line nearer the position, both ends made as points
// held on the line (a tie takes the second end).
TEST_F(DimDatumPicks, DimensionPointsOnWorkPointsAndAxes)
{
    const TsDbObjectId s = sketch(0);
    const DbRef<TsFwConstrainedSketch> sk(s);
    const int before = nodeCount(s);
    const TsDbObjectId wp = install(new FixedWorkPoint(part, P(3, 4, 0)));
    Node p;
    ASSERT_EQ(getDimensionPointFromDatum(P(0, 0, 0), DbRef__TsFwFeature(wp), sk, &p, 1), Fw::eOk);
    EXPECT_EQ(nodeCount(s), before + 1);
    EXPECT_TRUE(recordIs<TsFwVirtualPointDatumId>(p));
    EXPECT_NEAR(pointOf(p).distanceTo(P(3, 4, 0)), 0, 1e-9);
    EXPECT_TRUE(dependsOn(s, wp));

    // Along x through (0, 5): its line runs from the root to one unit on.
    const TsDbObjectId a = axis(P(0, 5, 0), V(1, 0, 0));
    struct Case {
        P near;
        P expected;
    };
    for (const Case& c :
         {Case{P(-4, 5, 0), P(0, 5, 0)}, Case{P(7, 9, 0), P(1, 5, 0)}, Case{P(0.5, 0, 0), P(1, 5, 0)}}) {
        SCOPED_TRACE(c.near.x);
        const int count = nodeCount(s);
        Node end;
        ASSERT_EQ(getDimensionPointFromDatum(c.near, DbRef__TsFwFeature(a), sk, &end, 1), Fw::eOk);
        EXPECT_EQ(nodeCount(s), count + 3) << "a line and its two ends";
        EXPECT_NEAR(pointOf(end).distanceTo(c.expected), 0, 1e-9);
    }
}

// Only a point-on-curve constraint holds a point at a curve's end.
TEST_F(DimDatumPicks, ThePointOnACurveIsTheOneHeldOnIt)
{
    const TsDbObjectId s = sketch(0);
    const DbRef<TsFwConstrainedSketch> sk(s);
    const TsDbObjectId a = axis(P(0, 0, 0), V(0, 1, 0));
    Node line;
    ASSERT_EQ(getStraightDatumGeometry(DbRef__TsFwFeature(a), sk, &line, 1), Fw::eOk);
    TsDbObjectId group;
    {
        DbRef<TsFwConstrainedSketch> k(s, TsDb::kForRead);
        group = k->refConstraintGroup().id();
    }
    const auto pointAtEnd = [&](TsFwGeomConstraint* c) {
        DbRef<TsFwConstrainedGeometry> l(line.id(), TsDb::kForRead);
        auto* record =
            new TsFwVirtualImplicitPoint(DbRef<TsFwVirtualCurve>(l->refTsFwVirtualGeometry().id()), kEndPoint);
        l.release();
        TsDbObjectId rid, nid, cid;
        db()->addTsDbObject(rid, record);
        record->initCache(TsGeMatrix3d(), TsGeMatrix3d());
        record->close();
        auto* n = new TsFwConstrainedPoint(DbRef<TsFwVirtualPoint>(rid));
        db()->addTsDbObject(nid, n);
        n->close();
        db()->addTsDbObject(cid, c);
        c->close();
        DbRef<TsFwConstraintGroup> g(group, TsDb::kForWrite);
        EXPECT_EQ(g->addGeometryNode(Node(nid)), Fw::eOk);
        EXPECT_EQ(g->addConstraintNode(DbRef<TsFwGeomConstraint>(cid), Node(nid), line, nullptr, true), Fw::eOk);
        return Node(nid);
    };
    pointAtEnd(new TsFwProjectionConstr);
    EXPECT_TRUE(getPointOnCurve(line, P(0, 3, 0)).isNull());
    const Node held = pointAtEnd(new TsFwPointCurveConstr);
    EXPECT_EQ(getPointOnCurve(line, P(0, 3, 0)), held);
    EXPECT_TRUE(getPointOnCurve(line, P(0, -3, 0)).isNull()) << "nothing is held at the start";
}

// Two sketched work points: the later one's sketch takes the earlier one as a
// fixed point and depends on it. A sketch and a work point made after it are
// refused; without work points the item of a sketch goes first.
TEST_F(DimDatumPicks, FreeGeometryOrdersTheItemsAndBringsTheWorkPointIn)
{
    const P at1(2, 3, 0), at2(6, 1, 0);
    const TsDbObjectId early = sketch(0);
    const TsDbObjectId w1 = sketch(1, &at1);
    const TsDbObjectId w2 = sketch(1, &at2);
    auto own = [](const TsDbObjectId& w) {
        DbRef<TsFwWorkPointSketch> k(w, TsDb::kForRead);
        return k->workPointNode();
    };
    TsFwPickList l1, l2;
    DbRef<TsFwProfile2d> p1, p2;
    DbRef<TsFwWorkPointSketch> s1(w1), s2(w2);
    Node g1 = own(w1), g2 = own(w2);
    int k1 = 64, k2 = 65;
    const int count = nodeCount(w2);
    ASSERT_EQ(getFreeGeometry(l1, p1, s1, g1, k1, l2, p2, s2, g2, k2), Fw::eOk);
    EXPECT_EQ(s1.id(), w2);
    EXPECT_EQ(k1, 65);
    EXPECT_EQ(g1, own(w2));
    EXPECT_EQ(nodeCount(w2), count + 1);
    EXPECT_TRUE(recordIs<TsFwVirtualPointWorkPointFixed>(g2));
    EXPECT_NEAR(pointOf(g2).distanceTo(at1), 0, 1e-9);
    EXPECT_TRUE(dependsOn(w2, w1));
    // Given the other way round they keep their places.
    {
        DbRef<TsFwWorkPointSketch> later(w2), earlier(w1);
        Node gl = own(w2), ge = own(w1);
        int kl = 65, ke = 64;
        ASSERT_EQ(getFreeGeometry(l1, p1, later, gl, kl, l2, p2, earlier, ge, ke), Fw::eOk);
        EXPECT_EQ(later.id(), w2);
        EXPECT_EQ(kl, 65);
        EXPECT_TRUE(recordIs<TsFwVirtualPointWorkPointFixed>(ge));
    }

    // The sketch made before the work point is refused with message 75.
    DbRef<TsFwProfile2d> profile(early);
    DbRef<TsFwWorkPointSketch> none, wp(w2);
    Node gp, gw = own(w2);
    int kp = 1, kw = 64;
    EXPECT_EQ(getFreeGeometry(l1, profile, none, gp, kp, l2, p2, wp, gw, kw), static_cast<Fw::Status>(5039));
    EXPECT_NE(TsRnOutput::instance().text().find("created after it"), std::string::npos);
    EXPECT_EQ(gw, own(w2));

    // A model item first and the sketch's item second change places.
    DbRef<TsFwProfile2d> noProfile;
    DbRef<TsFwWorkPointSketch> n1, n2;
    Node a, b;
    int ka = 1, kb = 2;
    EXPECT_EQ(getFreeGeometry(l1, noProfile, n1, a, ka, l2, profile, n2, b, kb), Fw::eOk);
    EXPECT_EQ(noProfile.id(), early);
    EXPECT_EQ(ka, 2);
}

// A straight model edge picked twice gives one line node; an edge along the
// sketch normal is the trace of a planar neighbour standing across the sketch
// plane; a ray is a line of its own from the vertex.
TEST_F(DimDatumPicks, StraightModelEdgesBecomeBoundLines)
{
    const TsDbObjectId s = sketch(10);
    const DbRef<TsFwConstrainedSketch> sk(s);
    BODY* body = nullptr;
    {
        DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
        body = p->getBody();
    }
    ASSERT_NE(body, nullptr);
    EDGE* alongX = nullptr;
    EDGE* alongZ = nullptr;
    for (ENTITY* e : body->entities(GK_EDGE)) {
        auto* edge = static_cast<EDGE*>(e);
        const vector d = edge->end_pos() - edge->start_pos();
        if (alongX == nullptr && std::fabs(d.x()) > 1 && std::fabs(d.y()) < 1e-9 && std::fabs(d.z()) < 1e-9)
            alongX = edge;
        if (alongZ == nullptr && std::fabs(d.z()) > 1 && std::fabs(d.x()) < 1e-9 && std::fabs(d.y()) < 1e-9)
            alongZ = edge;
    }
    ASSERT_NE(alongX, nullptr);
    ASSERT_NE(alongZ, nullptr);
    FwModelEdgeRep x, z;
    x.set(alongX);
    z.set(alongZ);
    Node a, b, c, ray;
    ASSERT_EQ(getStraightGeometry(x, sk, &a, 1), Fw::eOk);
    const int count = nodeCount(s);
    ASSERT_EQ(getStraightGeometry(x, sk, &b, 1), Fw::eOk);
    EXPECT_EQ(a, b);
    EXPECT_EQ(nodeCount(s), count);
    // The body lies in the part through its transform.
    const auto inPart = [&](position p) { return body->transform() != nullptr ? p * *body->transform() : p; };
    // Upright: the trace of a side face through it, which passes its foot.
    ASSERT_EQ(getStraightGeometry(z, sk, &c, 1), Fw::eOk);
    const position foot = inPart(alongZ->start_pos());
    {
        DbRef<TsFwConstrainedGeometry> g(c.id(), TsDb::kForRead);
        DbRef<TsFwVirtualLine> r(g->refTsFwVirtualGeometry().id(), TsDb::kForRead);
        const V toFoot = P(foot.x(), foot.y(), 0) - r->rootPoint();
        EXPECT_NEAR(toFoot.x * r->direction().y - toFoot.y * r->direction().x, 0, 1e-9);
    }
    ASSERT_EQ(getRayGeometry(x, alongX->start(), sk, &ray), Fw::eOk);
    EXPECT_NE(ray, a);
    {
        DbRef<TsFwConstrainedGeometry> g(ray.id(), TsDb::kForRead);
        DbRef<TsFwVirtualLine> r(g->refTsFwVirtualGeometry().id(), TsDb::kForRead);
        EXPECT_NEAR(std::fabs(r->direction().x), 1, 1e-9);
        EXPECT_NEAR(r->rootPoint().y, inPart(alongX->start_pos()).y(), 1e-9);
    }
}
