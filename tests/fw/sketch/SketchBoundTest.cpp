// Model edges of real parts brought into sketches: the projected-edge test,
// the bound geometry the edge projection makes, the ties of the sketch's free
// ends and the reversed-arc bit of a loop closed by a circle.
#include "PartFixture.h"
#include "SketchGeomSupport.h"

#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "part/TsFwPart.h"
#include "profile/TsFwProfile2d.h"
#include "select/FwModelEdgeRep.h"
#include "sketch/TsFwConstrainedLine.h"
#include "sketch/TsFwConstrainedEllipse.h"
#include "sketch/TsFwImplicitConstr.h"
#include "sketch/TsFwVirtualDepId.h"
#include "sketch/commands/FwEdgeProjection.h"
#include "sketch/commands/FwProjectedEdge.h"

#include <gkr/api.h>
#include <gkr/topology.h>

#include <tsdb/entities/TsDbLine.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using Node = DbRef<TsFwConstrainedGeometry>;

TsGeMatrix3d at(double z)
{
    TsGeMatrix3d m;
    m.entry[2][3] = z;
    return m;
}

bool near(const position& a, const TsGePoint3d& b)
{
    return std::fabs(a.x() - b.x) < 1e-6 && std::fabs(a.y() - b.y) < 1e-6 && std::fabs(a.z() - b.z) < 1e-6;
}

// The box part's body lies in its own coordinates, centred: [-20,20] x [-10,10] x [-5,5].
class SketchBound : public PartFixture {
protected:
    DbRef__TsFwPart part;
    TsDbObjectId group;

    void makePart(bool cylinder)
    {
        if (cylinder) {
            EXPECT_TRUE(command({"CYLINDER", "0,0,0", "5", "10"}));
            TsFwDepNodeDbContext ctx(db(), nullptr, 1);
            part = TsFwPart::make(&ctx, lastEntity(), db()->modelSpaceId());
        } else {
            part = boxPart("0,0,0", "40,20,10");
        }
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db());
        ASSERT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
        appl->setActivePart(DbRef<TsFwPart>(part.id()));
        TsRnOutput::instance().clear();
    }
    // The edge of the part's body between the two points (either way), or the
    // closed edge through the first when the second is null.
    EDGE* edge(const TsGePoint3d& a, const TsGePoint3d* b) const
    {
        DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
        ENTITY_LIST edges;
        api_get_edges(p->getBody(), edges);
        for (ENTITY* e = edges.first(); e != nullptr; e = edges.next()) {
            auto* ed = static_cast<EDGE*>(e);
            if (b == nullptr) {
                if (ed->start() == ed->end() && near(ed->start_pos(), a))
                    return ed;
            } else if ((near(ed->start_pos(), a) && near(ed->end_pos(), *b)) ||
                       (near(ed->start_pos(), *b) && near(ed->end_pos(), a))) {
                return ed;
            }
        }
        return nullptr;
    }
    EDGE* edge(const TsGePoint3d& a, const TsGePoint3d& b) const { return edge(a, &b); }
    // A group on the plane with the lines (pairs of points in world coordinates),
    // their ends merged.
    void sketchOf(const TsGeMatrix3d& localToWorld, const std::vector<std::pair<const char*, const char*>>& lines)
    {
        auto* g = new TsFwConstraintGroup(localToWorld, TsGeMatrix3d());
        ASSERT_EQ(g->addToDatabaseWithDatums(db(), group), Tsrn::eOk);
        g->close();
        std::vector<TsDbObjectId> nodes;
        for (const auto& l : lines) {
            ASSERT_TRUE(command({"LINE", l.first, l.second, ""}));
            nodes.push_back(
                addCurveNode(db(), group, addRecord<TsFwVirtualBoundedLineTsrn>(db(), lastEntity(), group)));
        }
        if (!nodes.empty())
            mergeEndPoints(db(), group, nodes);
    }
    static int constraintsOf(const Node& n)
    {
        DbRef<TsFwConstrainedGeometry> g(n.id(), TsDb::kForRead);
        TsFwGeomConstraintTsMeDbRefArray c;
        g->getConnectedConstraints(c);
        return c.length();
    }
    template <class R>
    static bool recordIs(const Node& n)
    {
        DbRef<TsFwConstrainedGeometry> g(n.id(), TsDb::kForRead);
        DbRef<TsFwVirtualGeometry> r(g.isOpen() ? g->refTsFwVirtualGeometry().id() : TsDbObjectId(), TsDb::kForRead);
        return r.isOpen() && R::cast(r.get()) != nullptr && r->isReadOnly() != 0;
    }
};

// Points against box edges and the cylinder's top circle, in sketch planes at
// several heights and one standing across the circle.
TEST_F(SketchBound, PointOnProjectedEdge)
{
    makePart(false);
    EDGE* front = edge({-20, -10, 5}, {20, -10, 5});
    EDGE* upright = edge({-20, -10, -5}, {-20, -10, 5});
    ASSERT_NE(front, nullptr);
    ASSERT_NE(upright, nullptr);
    struct Row {
        EDGE* e;
        double z, x, y;
        bool on;
    } rows[] = {
        {front, 5, -20, -10, true},    // end vertex
        {front, 5, 0, -10, true},      // inside
        {front, -5, 0, -10, true},     // the same, seen from a plane below
        {front, 5, 0, -9.5, false},    // beside it
        {front, 5, 25, -10, false},    // on the line beyond its end
        {upright, 5, -20, -10, true},  // along the normal: its end vertex only
        {upright, 0, -20, -10, false}, // along the normal: nothing between the ends
    };
    for (const Row& r : rows)
        EXPECT_EQ(isPointOnProjectedEdge(r.e, TsGePoint3d(r.x, r.y, 0), at(r.z), 1e-6), r.on)
            << r.z << " " << r.x << "," << r.y;
    EXPECT_FALSE(isPointOnProjectedEdge(nullptr, TsGePoint3d(), at(0), 1e-6));
}

TEST_F(SketchBound, PointOnProjectedCircle)
{
    makePart(true);
    EDGE* top = edge({5, 0, 10}, nullptr);
    ASSERT_NE(top, nullptr);
    // Closed: every point of the circle, nothing inside it.
    EXPECT_TRUE(isPointOnProjectedEdge(top, TsGePoint3d(3, 4, 0), at(10), 1e-6));
    EXPECT_TRUE(isPointOnProjectedEdge(top, TsGePoint3d(0, -5, 0), at(0), 1e-6));
    EXPECT_FALSE(isPointOnProjectedEdge(top, TsGePoint3d(4, 4, 0), at(10), 1e-6));
    // Seen edge-on from a plane whose normal runs along -y (sketch x = x, y = z):
    // the circle is its diameter at z = 10.
    TsGeMatrix3d across;
    across.setCoordSystem(TsGePoint3d(), TsGeVector3d(1, 0, 0), TsGeVector3d(0, 0, 1), TsGeVector3d(0, -1, 0));
    EXPECT_TRUE(isPointOnProjectedEdge(top, TsGePoint3d(2, 10, 0), across, 1e-6));
    EXPECT_FALSE(isPointOnProjectedEdge(top, TsGePoint3d(2, 9, 0), across, 1e-6));
}

// The open U closed by the box's front edge: one bound line, both free ends tied
// to it by projection, one loop of the three lines and the edge.
TEST_F(SketchBound, OpenSketchClosedByEdge)
{
    makePart(false);
    sketchOf(at(5), {{"-10,-10,5", "-10,5,5"}, {"-10,5,5", "10,5,5"}, {"10,5,5", "10,-10,5"}});
    TsFwConstrainedPointArray ends;
    ASSERT_EQ(collectFreeSketchEnds(DbRef<TsFwConstraintGroup>(group), ends), Fw::eOk);
    EXPECT_EQ(ends.size(), 2u);
    FwModelEdgeRep pick;
    pick.set(edge({-20, -10, 5}, {20, -10, 5}), transf(), position(0, -10, 5));
    ENTITY_LIST used;
    TsFwConstrainedGeometryTsMeDbRefArray made;
    TsFwProfileDescriptorTsMePtrList loops;
    ASSERT_EQ(addEdgesToConsGroup(DbRef<TsFwConstraintGroup>(group), {&pick}, used, made, &loops, 0), Fw::eOk);
    ASSERT_EQ(made.length(), 1);
    EXPECT_TRUE(recordIs<TsFwVirtualLineDepId>(made[0]));
    EXPECT_NE(TsFwConstrainedLine::cast(tsmePeekObject(made[0].id())), nullptr);
    EXPECT_EQ(constraintsOf(made[0]), 2);
    EXPECT_EQ(used.iteration_count(), 1);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(loops[0]->length(), 8);
    for (auto* d : loops)
        delete d;
}

// Edges that hold no free end, or do not close the sketch, are refused.
TEST_F(SketchBound, EdgesThatDoNotClose)
{
    makePart(false);
    sketchOf(at(5), {{"-10,-10,5", "-10,5,5"}, {"-10,5,5", "10,5,5"}, {"10,5,5", "10,-10,5"}});
    FwModelEdgeRep side;
    side.set(edge({20, -10, 5}, {20, 10, 5}), transf(), position(20, 0, 5));
    ENTITY_LIST used;
    TsFwConstrainedGeometryTsMeDbRefArray made;
    TsFwProfileDescriptorTsMePtrList loops;
    EXPECT_EQ(addEdgesToConsGroup(DbRef<TsFwConstraintGroup>(group), {&side}, used, made, &loops, 0),
              Fw::eGenericError);
    EXPECT_NE(TsRnOutput::instance().text().find("Unable to project sketch ends to selected edges."),
              std::string::npos);
    EXPECT_TRUE(loops.empty());
    // An edge along the sketch normal projects to nothing: no geometry, 5000.
    FwModelEdgeRep upright;
    upright.set(edge({-20, -10, -5}, {-20, -10, 5}), transf(), position(-20, -10, 0));
    ENTITY_LIST none;
    TsFwConstrainedGeometryTsMeDbRefArray nothing;
    EXPECT_EQ(addEdgesToConsGroup(DbRef<TsFwConstraintGroup>(group), {&upright}, none, nothing, nullptr, 0),
              Fw::eGenericError);
    EXPECT_EQ(nothing.length(), 0);
}

// Two edges meeting at a corner of the box: one bound corner point, tied to both;
// the same edge picked twice is projected twice and still closes the U.
TEST_F(SketchBound, CornersAndTwicePickedEdge)
{
    makePart(false);
    sketchOf(at(5), {});
    FwModelEdgeRep front, left;
    front.set(edge({-20, -10, 5}, {20, -10, 5}), transf(), position(0, -10, 5));
    left.set(edge({-20, -10, 5}, {-20, 10, 5}), transf(), position(-20, 0, 5));
    ENTITY_LIST used;
    TsFwConstrainedGeometryTsMeDbRefArray made;
    ASSERT_EQ(addEdgesToConsGroup(DbRef<TsFwConstraintGroup>(group), {&front, &left}, used, made, nullptr, 0),
              Fw::eOk);
    ASSERT_EQ(made.length(), 3);
    EXPECT_TRUE(recordIs<TsFwVirtualPointDepId>(made[2]));
    EXPECT_EQ(constraintsOf(made[2]), 2);
    EXPECT_EQ(constraintsOf(made[0]), 1);
    EXPECT_EQ(constraintsOf(made[1]), 1);

    sketchOf(at(5), {{"-10,-10,5", "-10,5,5"}, {"-10,5,5", "10,5,5"}, {"10,5,5", "10,-10,5"}});
    ENTITY_LIST used2;
    TsFwConstrainedGeometryTsMeDbRefArray made2;
    TsFwProfileDescriptorTsMePtrList loops;
    ASSERT_EQ(addEdgesToConsGroup(DbRef<TsFwConstraintGroup>(group), {&front, &front}, used2, made2, &loops, 0),
              Fw::eOk);
    EXPECT_GE(made2.length(), 2);
    EXPECT_FALSE(loops.empty());
    for (auto* d : loops)
        delete d;
}

// A chord closed by the cylinder's top circle: the side of the pick decides
// which part of the circle the loop takes, so the two picks set opposite bits.
TEST_F(SketchBound, ReversedBitOfFullCircleByPickSide)
{
    makePart(true);
    int bits[2] = {-1, -1};
    const position picks[2] = {position(0, 5, 10), position(0, -5, 10)};
    for (int k = 0; k < 2; ++k) {
        sketchOf(at(10), {{"-3,-4,10", "3,-4,10"}});
        FwModelEdgeRep top;
        top.set(edge({5, 0, 10}, nullptr), transf(), picks[k]);
        ENTITY_LIST used;
        TsFwConstrainedGeometryTsMeDbRefArray made;
        TsFwProfileDescriptorTsMePtrList loops;
        ASSERT_EQ(addEdgesToConsGroup(DbRef<TsFwConstraintGroup>(group), {&top}, used, made, &loops, 0), Fw::eOk);
        ASSERT_EQ(made.length(), 1);
        EXPECT_TRUE(recordIs<TsFwVirtualEllipseDepId>(made[0]));
        ASSERT_EQ(loops.size(), 1u);
        for (int i = 0; i < loops[0]->length(); ++i)
            if (loops[0]->geometry()[i].id() == made[0].id())
                bits[k] = loops[0]->indexValue(i) & TsFwProfileDescriptor::kReversedPeriodic;
        for (auto* d : loops)
            delete d;
    }
    EXPECT_NE(bits[0], -1);
    EXPECT_NE(bits[0], bits[1]);
}

} // namespace
