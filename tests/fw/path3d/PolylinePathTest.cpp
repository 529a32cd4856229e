// 3D polyline paths: fillets fitted at the corners, the path's graph copied to its
// input and back, the record, the wire's names, the point table and its refusals.
#include "PartTestSupport.h"

#include "app/TsFwAppl.h"
#include "depid/ATTRIB_ANNOTAG.h"
#include "depmgr/TsFwDepMgr.h"
#include "feature/path3d/TsFwPath3dFeat.h"
#include "feature/path3d/TsFwPolyLinePath3d.h"
#include "feature/path3d/TsFwPolyLinePath3dTraits.h"
#include "feature/path3d/pointgraph/FwPointValues.h"
#include "feature/path3d/pointgraph/TsFwNodeAttribs.h"
#include "feature/path3d/pointgraph/TsFwPolyLineDAG.h"
#include "feature/path3d/pointgraph/TsFwPolyLineDAGAsTable.h"
#include "feature/path3d/pointgraph/TsFwPositionNodes.h"
#include "params/TsFwParam.h"
#include "part/TsFwPartInstance.h"

#include <tsme/DGrNodeResolveDb.h>
#include <tsme/TsMeDGraph.h>

#include <gkr/api.h>
#include <gkr/tolerances.h>
#include <gkr/topology.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDb3dPolyline.h>
#include <tsdb/entities/TsDbArc.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsge/TsGeCircArc3d.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
using P = TsGePoint3d;

// The helpers follow the route an edit takes: traits() builds an input, make() turns it into a
// feature in the part, editCell() copies the input out, changes it and applies it, and update()
// recomputes. The feature is reopened by its id for each step, so a test holds no stale view of
// it.
struct PolylineFixture : PartFixture, ::testing::Test {
    PolylineFixture()
    {
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
        appl.open(TsDb::kForWrite);
        appl->setActivePart(TsFwPartInstance(DbRef__TsFwPart(part)), 0);
    }
    // Gives the same radius to all points, the two ends included, since the radius list runs
    // parallel to the points. EXPECT is used here because ASSERT can stand only in functions that
    // return void.
    TsFwPolyLinePath3dTraits traits(const std::vector<P>& pts, double r, bool closed = false)
    {
        TsFwPolyLinePath3dTraits t(DbRef__TsFwPart(part), 0);
        EXPECT_EQ(t.setPolyLine(pts, std::vector<double>(pts.size(), r), closed), Fw::eOk);
        return t;
    }
    Fw::Status update()
    {
        // Starts as an error, so an update whose callback never ran is not taken for a success.
        Fw::Status st = Fw::eGenericError;
        withMgr([&](TsFwDepMgr* m) { st = m->updateModel(1, 0, nullptr); });
        return st;
    }
    // Makes the feature and recomputes at once, expecting both to succeed. A test that needs a
    // failing update has to call TsFwPath3dFeat::make itself.
    DbRef<TsFwPath3dFeat> make(const TsFwPolyLinePath3dTraits& t)
    {
        DbRef<TsFwPath3dFeat> out;
        EXPECT_EQ(TsFwPath3dFeat::make(t, out), Fw::eOk);
        EXPECT_EQ(update(), Fw::eOk);
        return out;
    }
    double length(const DbRef<TsFwPath3dFeat>& f)
    {
        DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForRead);
        // No path has a length of -1, so a value left unset shows up in the caller's comparison.
        double l = -1;
        EXPECT_EQ(p->getPathLength(l), Fw::eOk);
        return l;
    }
    // The cast is unchecked: it holds for features made from a polyline input, as in these tests.
    // The pointer belongs to the open feature, so keep p open while using it.
    static const TsFwPolyLinePath3d* polyline(const DbRef<TsFwPath3dFeat>& p)
    {
        return static_cast<const TsFwPolyLinePath3d*>(p->path());
    }
    // The input of the path, its table edited by cells, applied back.
    Fw::Status editCell(const DbRef<TsFwPath3dFeat>& f, int row, int column, const char* text)
    {
        // Starts as an empty input that getTraits fills from the path. Rows count from 0 and
        // columns from 1, so (1, 9) is the radius of the second point.
        TsFwPolyLinePath3dTraits t(DbRef__TsFwPart(part), 0);
        {
            // The braces end this read access before the feature is opened for write below.
            DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForRead);
            EXPECT_EQ(p->getTraits(t, 0), Fw::eOk);
        }
        TsFwDGraphAsTable* table = nullptr;
        EXPECT_EQ(t.graph()->getTable(table), Fw::eOk);
        TsFwCell cell;
        cell.setString(text);
        // A refused cell returns here, before the feature is opened for write, so the path stays
        // untouched. After a success the caller still has to run update() to see the new curve.
        if (Fw::Status st = table->setCellAt(row, column, cell); st != Fw::eOk)
            return st;
        DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForWrite);
        return p->applyTraits(t);
    }
};

TEST_F(PolylineFixture, FilletsFitWhereTheirSegmentsLeaveRoom)
{
    // Sine of 60 degrees. It places the third point 10 away from the corner with 60 degrees
    // between the two legs.
    const double s60 = std::sqrt(3.0) / 2;
    // Setback is the distance from the corner to the tangent point, radius / tan(half the angle
    // between the legs). Right angle, radius 2: setback 2, so 8 + 8 for the legs and 2 * pi/2 for
    // the arc. At 60 degrees, radius 1: setback 1.732 on legs of 10, and the arc turns 120
    // degrees, which gives 2 * pi/3.
    struct Case {
        const char* what;
        std::vector<P> pts;
        double radius, setback, length;
        // Tells an unapplied radius from a reduced one. Radius 5 on legs of 4 keeps its text but
        // has setback 0 and leaves a sharp path of 4 + 4. A radius over 4 by just 5 * resabs is
        // stored as 4 and uses up both legs, leaving a quarter arc of length 2 * pi.
        const char* radiusText;
    } cases[] = {
        {"right angle", {P(0, 0, 0), P(10, 0, 0), P(10, 10, 0)}, 2, 2, 16 + kPi, "2.000000"},
        {"60 degrees", {P(0, 0, 0), P(10, 0, 0), P(10 - 5, 10 * s60, 0)}, 1, std::sqrt(3.0),
         2 * (10 - std::sqrt(3.0)) + 2 * kPi / 3, "1.000000"},
        {"too big: not applied", {P(0, 0, 0), P(4, 0, 0), P(4, 4, 0)}, 5, 0, 8, "5.000000"},
        {"within 5 resabs: reduced and written back", {P(0, 0, 0), P(4, 0, 0), P(4, 4, 0)}, 4 + 5 * resabs, 4,
         2 * kPi, "4.000000"},
        {"straight corner", {P(0, 0, 0), P(5, 0, 0), P(10, 0, 0)}, 2, 0, 10, "2.000000"},
    };
    for (const Case& c : cases) {
        TsFwEditablePolyLineDAG g;
        // The end points get radius 0, so the middle corner alone decides the length.
        ASSERT_EQ(g.setPolyLine(c.pts, {0, c.radius, 0}, false, false, false), Fw::eOk) << c.what;
        const TsFwFilletGNodeAttrib* f = g.filletOf(g.nodeList()[1]);
        ASSERT_NE(f, nullptr);
        EXPECT_NEAR(f->setback(), c.setback, 1e-9) << c.what;
        double l = 0;
        ASSERT_EQ(g.curveLength(l), Fw::eOk) << c.what;
        EXPECT_NEAR(l, c.length, 1e-9) << c.what;
        TsMeDBString text;
        f->getString(text);
        EXPECT_EQ(text.str(), c.radiusText) << c.what;
    }
    double factor = 0;
    // The corner comes first, then its two neighbours. The factor is 1 / tan(half angle): 1 at 90
    // degrees and 1.732 at 60. With the neighbours on opposite sides there is no corner to round,
    // which is reported as an error.
    EXPECT_EQ(FwPointValues::filletSetbackFactor(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), factor), Fw::eOk);
    EXPECT_NEAR(factor, 1, 1e-12);
    EXPECT_EQ(FwPointValues::filletSetbackFactor(P(0, 0, 0), P(1, 0, 0), P(0.5, s60, 0), factor), Fw::eOk);
    EXPECT_NEAR(factor, 1.7320508, 1e-6);
    EXPECT_EQ(FwPointValues::filletSetbackFactor(P(0, 0, 0), P(1, 0, 0), P(-1, 0, 0), factor), Fw::eGenericError);
}

TEST_F(PolylineFixture, BadPointsMakeNoPathAndACollapsedPathHasNoCurve)
{
    const double nan = std::nan("");
    TsFwPolyLinePath3dTraits bad(DbRef__TsFwPart(part), 0);
    // Every refusal gets a fresh input, so one failed call cannot influence the next.
    EXPECT_NE(bad.setPolyLine({P(0, 0, 0), P(nan, 0, 0)}, {0, 0}, false), Fw::eOk);
    TsFwPolyLinePath3dTraits one(DbRef__TsFwPart(part), 0);
    EXPECT_NE(one.setPolyLine({P(0, 0, 0)}, {0}, false), Fw::eOk);
    TsFwPolyLinePath3dTraits negative(DbRef__TsFwPart(part), 0);
    EXPECT_NE(negative.setPolyLine({P(0, 0, 0), P(1, 0, 0), P(1, 1, 0)}, {0, -1, 0}, false), Fw::eOk);
    TsFwEditablePolyLineDAG same;
    // Coincident points are accepted as a definition, unlike the bad input above. The graph keeps
    // them and marks its curve invalid, and the failure then comes from isValidDefinition and
    // buildWire.
    ASSERT_EQ(same.setPolyLine({P(1, 1, 1), P(1, 1, 1), P(1, 1, 1)}, {0, 0, 0}, false, false, false), Fw::eOk);
    EXPECT_NE(same.flags() & TsFwPolyLineDAG::kCurveInvalid, 0u);
    EXPECT_EQ(same.isValidDefinition(), Fw::Status(5124));
    BODY* wire = nullptr;
    EXPECT_EQ(same.buildWire(wire), Fw::eGenericError);
    // A turn back on itself and a crossing both cross the path.
    TsFwEditablePolyLineDAG back, crossing;
    // The second segment runs from x = 10 back to x = 5, on top of the first one.
    back.setPolyLine({P(0, 0, 0), P(10, 0, 0), P(5, 0, 0)}, {0, 0, 0}, false, false, false);
    EXPECT_TRUE(back.isSelfIntersecting());
    // The last segment goes from (10, 10) down to (5, -5) and meets y = 0 at x = 6.67, which lies
    // on the first segment.
    crossing.setPolyLine({P(0, 0, 0), P(10, 0, 0), P(10, 10, 0), P(5, -5, 0)}, {0, 0, 0, 0}, false, false, false);
    EXPECT_TRUE(crossing.isSelfIntersecting());
    TsFwEditablePolyLineDAG fine;
    // An open U shape. The two fillets take 3 from each end of the middle side, leaving 4, and the
    // ends of the path stay 10 apart.
    fine.setPolyLine({P(0, 0, 0), P(10, 0, 0), P(10, 10, 0), P(0, 10, 0)}, {0, 3, 3, 0}, false, false, false);
    EXPECT_FALSE(fine.isSelfIntersecting());
}

TEST_F(PolylineFixture, WireNamesCornersAndSegmentsFromTheNodesTags)
{
    // Three segments and one rounded corner should give four edges, the arc among them.
    TsFwEditablePolyLineDAG g;
    ASSERT_EQ(g.setPolyLine({P(0, 0, 0), P(10, 0, 0), P(10, 10, 0), P(20, 10, 0)}, {0, 2, 0, 0}, false, false, false),
              Fw::eOk);
    BODY* body = nullptr;
    ASSERT_EQ(g.buildWire(body), Fw::eOk);
    ASSERT_EQ(g.tagWire(body), Fw::eOk);
    auto* wire = static_cast<WIRE*>(body->entities(GK_WIRE)[0]);
    std::vector<int> edges, vertices;
    // Walks the owner's attribute list and returns the number of the first tag of the wanted kind,
    // or -1 when there is none. Both arms of the conditional are cast to the common base because
    // they need one type.
    auto tag = [](ENTITY* owner, bool vertex) {
        for (ATTRIB* a = owner->attrib(); a; a = a->next())
            if (auto* t = vertex ? static_cast<ATTRIB_ANNOTAG*>(dynamic_cast<ATTRIB_VERTEXTAG*>(a))
                                 : static_cast<ATTRIB_ANNOTAG*>(dynamic_cast<ATTRIB_EDGETAG*>(a)))
                return int(t->number());
        return -1;
    };
    // Collects in wire order, taking the start vertex of each coedge. The end vertex of the last
    // edge is therefore not looked at.
    for (COEDGE* c : wire->coedges()) {
        edges.push_back(tag(c->edge(), false));
        vertices.push_back(tag(c->start(), true));
    }
    // Node tags 3, 6, 9: segment 3 from the sharp first point (its vertex 2), the
    // fillet 5 and the segment 6 of the filleted corner, the segment 9 from the sharp
    // corner 3 (its vertex 8).
    EXPECT_EQ(edges, (std::vector<int>{3, 5, 6, 9}));
    // The two -1 entries are the ends of the fillet arc, which carry no vertex tag. At the sharp
    // points the vertex number is one less than the segment's tag: 2 beside 3, and 8 beside 9.
    EXPECT_EQ(vertices, (std::vector<int>{2, -1, -1, 8}));
    // The body is the caller's to delete once buildWire has handed it over.
    api_del_entity(body);
}

TEST_F(PolylineFixture, EditThroughTheInputKeepsNodesAndDropsRemovedRows)
{
    DbRef<TsFwPath3dFeat> f = make(traits({P(0, 0, 0), P(10, 0, 0), P(10, 10, 0)}, 2));
    EXPECT_NEAR(length(f), 16 + kPi, 1e-6);
    // After the edit these pointers are used for comparing identity and are no longer
    // dereferenced.
    std::vector<TsFwPositionGraphNode*> before;
    {
        DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForRead);
        before = polyline(p)->graph().nodeList();
        // The first point holds its own coordinates and the next one an offset, which is why later
        // edits can move points along with their reference.
        EXPECT_EQ(before[0]->isA(), TsFwAbsPosGNode::desc());
        EXPECT_EQ(before[1]->isA(), TsFwCnstrRelativeGNode::desc());
    }
    // Radius 3 at the right angle takes 3 from each leg of 10, so the length becomes 7 + 7 + 3 *
    // pi/2.
    ASSERT_EQ(editCell(f, 1, 9, "3"), Fw::eOk);
    ASSERT_EQ(update(), Fw::eOk);
    EXPECT_NEAR(length(f), 14 + 1.5 * kPi, 1e-6);
    std::set<TsDbObjectId> refsBefore, refsAfter;
    {
        DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForRead);
        EXPECT_EQ(polyline(p)->graph().nodeList(), before) << "unchanged rows keep their nodes";
        polyline(p)->graph().scanRefs(refsBefore);
    }
    // The last row removed: its node and its parameters leave the path.
    TsFwPolyLinePath3dTraits t(DbRef__TsFwPart(part), 0);
    {
        DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForRead);
        ASSERT_EQ(p->getTraits(t, 0), Fw::eOk);
    }
    TsFwDGraphAsTable* table = nullptr;
    ASSERT_EQ(t.graph()->getTable(table), Fw::eOk);
    // This changes the input's table alone. The path keeps its three nodes until applyTraits.
    ASSERT_EQ(table->removeRowAt(2), Fw::eOk);
    {
        DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForWrite);
        ASSERT_EQ(p->applyTraits(t), Fw::eOk);
    }
    ASSERT_EQ(update(), Fw::eOk);
    // The former corner is now an end point. Its radius has nothing to round there, so the plain
    // distance of 10 remains.
    EXPECT_NEAR(length(f), 10, 1e-6);
    {
        DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForRead);
        ASSERT_EQ(polyline(p)->graph().numNodes(), 2);
        EXPECT_EQ(polyline(p)->graph().nodeList()[0], before[0]);
        polyline(p)->graph().scanRefs(refsAfter);
    }
    EXPECT_EQ(refsAfter.size() + 4, refsBefore.size()) << "three offsets and a radius released";
}

TEST_F(PolylineFixture, KindChangesInTheTableKeepThePointsAndReachThePath)
{
    // Column 1 holds the kind of a point: 1 is relative, 2 is absolute and 0 is a work point. The
    // three refusals that follow return from editCell before anything is applied.
    DbRef<TsFwPath3dFeat> f = make(traits({P(0, 0, 0), P(10, 0, 0), P(10, 10, 0)}, 2));
    EXPECT_EQ(editCell(f, 1, 1, "1"), Fw::eGenericError) << "its own kind";
    EXPECT_EQ(editCell(f, 1, 1, "0"), Fw::eGenericError) << "no work point offered";
    EXPECT_EQ(editCell(f, 1, 1, "two"), Fw::eGenericError);
    // The second point turns absolute where it stands, so the length must come out the same as
    // before.
    ASSERT_EQ(editCell(f, 1, 1, "2"), Fw::eOk);
    ASSERT_EQ(update(), Fw::eOk);
    EXPECT_NEAR(length(f), 16 + kPi, 1e-6);
    {
        DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForRead);
        const TsFwPolyLineDAG& g = polyline(p)->graph();
        ASSERT_EQ(g.numNodes(), 3);
        EXPECT_EQ(g.nodeList()[1]->isA(), TsFwAbsPosGNode::desc());
        // The third point was relative to the node that was replaced. It has to refer to the new
        // node now, or it would hang on one that has left the path.
        EXPECT_EQ(static_cast<TsFwCnstrRelativeGNode*>(g.nodeList()[2])->referenceNode(), g.nodeList()[1]);
        ASSERT_NE(g.filletOf(g.nodeList()[1]), nullptr);
        // The qualified call asks the base graph for its own count. It would catch a replaced node
        // that was dropped from the point list but is still held by the graph.
        EXPECT_EQ(g.TsMeDirectedGraph::numNodes(), 3) << "the replaced node left the path";
    }
    // Back to relative: relative to the first point, where it stands.
    ASSERT_EQ(editCell(f, 2, 1, "2"), Fw::eOk);
    // Row 2 was made absolute first, so the third point does not depend on the second when that
    // one is replaced here.
    ASSERT_EQ(editCell(f, 1, 1, "1"), Fw::eOk);
    ASSERT_EQ(update(), Fw::eOk);
    EXPECT_NEAR(length(f), 16 + kPi, 1e-6);
    DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForRead);
    const TsFwPolyLineDAG& g = polyline(p)->graph();
    EXPECT_EQ(g.nodeList()[1]->isA(), TsFwCnstrRelativeGNode::desc());
    EXPECT_EQ(g.nodeList()[2]->isA(), TsFwAbsPosGNode::desc());
}

TEST_F(PolylineFixture, UninstallReleasesEveryParameter)
{
    DbRef<TsFwPath3dFeat> f = make(traits({P(0, 0, 0), P(10, 0, 0), P(10, 10, 0)}, 2));
    std::set<TsDbObjectId> refs;
    {
        DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForWrite);
        // The const is cast away because polyline() returns a const pointer. The feature is open
        // for write at this point.
        auto* path = const_cast<TsFwPolyLinePath3d*>(polyline(p));
        // The ids have to be gathered before unInstall, which leaves a graph without nodes to
        // scan.
        path->graph().scanRefs(refs);
        ASSERT_EQ(path->unInstall(), Fw::eOk);
        EXPECT_EQ(path->graph().numNodes(), 0);
    }
    // With an empty set the loop below would pass without checking anything.
    ASSERT_FALSE(refs.empty());
    for (const TsDbObjectId& id : refs) {
        DbRef<TsFwParam> param(id, TsDb::kForRead);
        EXPECT_FALSE(param.isOpen()) << "erased with the path's inputs";
    }
}

TEST_F(PolylineFixture, AnInputThatCannotBeCopiedLeavesThePathAsItWas)
{
    DbRef<TsFwPath3dFeat> f = make(traits({P(0, 0, 0), P(10, 0, 0), P(10, 10, 0)}, 2));
    TsFwPolyLinePath3dTraits t(DbRef__TsFwPart(part), 0);
    {
        DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForRead);
        ASSERT_EQ(p->getTraits(t, 0), Fw::eOk);
    }
    TsFwEditablePolyLineDAG* g = t.graph();
    // Taking the fillet off the corner gives an input whose graph cannot be copied into the path.
    g->removeAttribFrom(g->nodeList()[1], g->filletOf(g->nodeList()[1]));
    {
        DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForWrite);
        EXPECT_NE(p->applyTraits(t), Fw::eOk);
    }
    // The refused input must not have been taken over in part: the update still succeeds and gives
    // the old length with its fillet.
    ASSERT_EQ(update(), Fw::eOk);
    EXPECT_NEAR(length(f), 16 + kPi, 1e-6);
}

TEST_F(PolylineFixture, ACrossingPathFailsItsComputeWith5067AndAFailedWriteIsTheRecordsFailure)
{
    // The input itself is accepted although its last segment crosses the first. The crossing is
    // found when the path is computed.
    TsFwPolyLinePath3dTraits t = traits({P(0, 0, 0), P(10, 0, 0), P(10, 10, 0), P(5, -5, 0)}, 0);
    DbRef<TsFwPath3dFeat> f;
    ASSERT_EQ(TsFwPath3dFeat::make(t, f), Fw::eOk);
    EXPECT_NE(update(), Fw::eOk);
    DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForRead);
    EXPECT_EQ(polyline(p)->computeStatus(), 5067);
    TsDbDwgFiler out(TsDb::kFileFiler, db);
    // The filer carries an error before the first write, and writeTo has to pass it on as a
    // non-zero result.
    out.setFilerStatus(Tsrn::eInvalidData);
    TsMeDirectedGraphOperation op(const_cast<TsFwPolyLineDAG*>(&polyline(p)->graph()),
                                  TsMeDirectedGraphOperation::kWrite, db);
    EXPECT_NE(polyline(p)->graph().writeTo(&out, op), 0);
}

TEST_F(PolylineFixture, CopiesOfAnInputOwnTheirGraphs)
{
    TsFwPolyLinePath3dTraits t = traits({P(0, 0, 0), P(10, 0, 0), P(10, 10, 0)}, 2);
    TsFwFeatureTraits* copied = nullptr;
    // The copy comes back as a base class pointer and belongs to the caller, who deletes it below.
    ASSERT_EQ(t.makeCopy(copied), Fw::eOk);
    auto* copy = static_cast<TsFwPolyLinePath3dTraits*>(copied);
    ASSERT_NE(copy->graph(), t.graph());
    TsFwDGraphAsTable* table = nullptr;
    ASSERT_EQ(copy->graph()->getTable(table), Fw::eOk);
    TsFwCell cell;
    cell.setString("1");
    ASSERT_EQ(table->setCellAt(1, 9, cell), Fw::eOk);
    TsMeDBString mine, theirs;
    t.graph()->filletOf(t.graph()->nodeList()[1])->getString(mine);
    copy->graph()->filletOf(copy->graph()->nodeList()[1])->getString(theirs);
    EXPECT_EQ(mine.str(), "2.000000");
    // A typed cell keeps its text as entered, while a radius given as a number reads back with six
    // decimals. The two texts also show that the edit did not reach the source.
    EXPECT_EQ(theirs.str(), "1");
    delete copied;
    // In spite of the variable's name this is copy construction, not assignment. It too has to
    // produce a graph of its own.
    TsFwPolyLinePath3dTraits assigned = t;
    EXPECT_NE(assigned.graph(), t.graph());
    EXPECT_EQ(assigned.graph()->numNodes(), 3);
}

TEST_F(PolylineFixture, RecordReadsBackAndADamagedOneLeavesAPathWithoutPoints)
{
    // The last point is lifted to z = 5, so the two corners do not lie in one plane.
    DbRef<TsFwPath3dFeat> f = make(traits({P(0, 0, 0), P(10, 0, 0), P(10, 10, 0), P(0, 10, 5)}, 2));
    const double l = length(f);
    DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForRead);
    const TsFwPolyLinePath3d* path = polyline(p);
    // Both kinds of filer are run through the same round trip, as a record has to survive saving
    // to a file as well as undo.
    for (TsDb::FilerType kind : {TsDb::kFileFiler, TsDb::kUndoFiler}) {
        TsDbDwgFiler out(kind, db);
        ASSERT_EQ(path->dwgOutFields(&out), Tsrn::eOk);
        TsDbDwgFiler in(kind, db);
        in.setBuffer(out.buffer());
        TsFwPolyLinePath3d back;
        ASSERT_EQ(back.dwgInFields(&in), Tsrn::eOk);
        // Reading must consume exactly what was written. A leftover would put whatever follows the
        // record out of step.
        EXPECT_TRUE(in.atEnd());
        ASSERT_EQ(back.graph().numNodes(), 4);
        double again = 0;
        // The length is available straight after reading, before compute. Computing afterwards has
        // to confirm it.
        ASSERT_EQ(back.graph().curveLength(again), Fw::eOk);
        EXPECT_NEAR(again, l, 1e-9);
        ASSERT_EQ(back.compute(), Fw::eOk);
        back.graph().curveLength(again);
        EXPECT_NEAR(again, l, 1e-9);
    }
    // A node with two fillets: the record is refused, the rest of the drawing reads.
    auto& graph = const_cast<TsFwPolyLineDAG&>(path->graph());
    // The third point already has its fillet of radius 2, so this makes a second one on the same
    // node.
    graph.addAttributeFor(graph.nodeList()[2], new TsFwFilletParamGNodeAttrib());
    TsDbDwgFiler out(TsDb::kFileFiler, db);
    ASSERT_EQ(path->dwgOutFields(&out), Tsrn::eOk);
    // A marker behind the record. It reads back as 1234 only if the refused record was consumed to
    // its end.
    out.writeInt32(1234);
    TsDbDwgFiler in(TsDb::kFileFiler, db);
    in.setBuffer(out.buffer());
    TsFwPolyLinePath3d back;
    // The read reports success although the points are dropped. The damage shows up later, when
    // compute fails on the empty path.
    ASSERT_EQ(back.dwgInFields(&in), Tsrn::eOk);
    EXPECT_EQ(back.graph().numNodes(), 0);
    std::int32_t next = 0;
    in.readInt32(&next);
    EXPECT_EQ(next, 1234) << "the filer stays in step";
    EXPECT_NE(back.compute(), Fw::eOk);
}

// Replication for an array instance (context 1): every parameter reference maps to
// its counterpart; one that does not open stops the copy with 15.
TEST_F(PolylineFixture, ReplicationMapsEveryParameterToItsCounterpart)
{
    DbRef<TsFwPath3dFeat> f = make(traits({P(0, 0, 0), P(10, 0, 0), P(10, 10, 0)}, 2));
    DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForRead);
    const TsFwPolyLineDAG& source = polyline(p)->graph();
    std::set<TsDbObjectId> refs;
    source.scanRefs(refs);
    ASSERT_EQ(refs.size(), 12u) << "three coordinates, two times three offsets, three radii";
    // The resolver is built without a graph, so the pairs added below are the mapping it works
    // with.
    DGrNodeResolveDb resolver{DbRef<TsMeDGraph>()};
    // Each parameter maps to the next one round the set: a copy that only copied
    // references would keep the old ones.
    std::vector<TsDbObjectId> ids(refs.begin(), refs.end());
    // The modulo closes the ring: with 12 ids, number 11 maps to number 0. No id maps to itself.
    for (std::size_t i = 0; i < ids.size(); ++i)
        resolver.addPair(ids[i], ids[(i + 1) % ids.size()]);
    TsFwPolyLineDAG copy;
    TsMeDirectedGraphOperation op(&source, &copy, TsMeDirectedGraphOperation::kReplicate);
    ASSERT_EQ(copy.replicate(op, &resolver), 0);
    ASSERT_EQ(copy.numNodes(), 3);
    EXPECT_EQ(copy.nodeList()[1]->isA(), TsFwCnstrRelativeGNode::desc());
    // References between nodes have to point into the copy, not back to the source graph.
    EXPECT_EQ(static_cast<TsFwCnstrRelativeGNode*>(copy.nodeList()[1])->referenceNode(), copy.nodeList()[0]);
    std::set<TsDbObjectId> mapped;
    copy.scanRefs(mapped);
    // A rotation leaves the set as a whole unchanged, so this check alone would also pass for a
    // plain copy. The comparison of the first coordinate below shows that the ids really moved.
    EXPECT_EQ(mapped, refs) << "the same set, each one moved on";
    const auto* a = static_cast<const TsFwAbsPosGNode*>(source.nodeList()[0]);
    const auto* b = static_cast<const TsFwAbsPosGNode*>(copy.nodeList()[0]);
    const auto at = std::find(ids.begin(), ids.end(), a->coordinateParameter(0).id());
    ASSERT_NE(at, ids.end());
    EXPECT_EQ(b->coordinateParameter(0).id(), ids[static_cast<std::size_t>(at - ids.begin() + 1) % ids.size()]);
    EXPECT_EQ(copy.flags(), source.flags());
    // Without a resolver nothing can be mapped.
    TsFwPolyLineDAG none;
    TsMeDirectedGraphOperation op2(&source, &none, TsMeDirectedGraphOperation::kReplicate);
    EXPECT_EQ(none.replicate(op2, nullptr), TsMeDGr::eNotOpen);
}

TEST_F(PolylineFixture, TableColumnsReadAndWrite)
{
    TsFwPolyLinePath3dTraits t = traits({P(0, 0, 0), P(10, 0, 0), P(10, 10, 0)}, 2);
    TsFwDGraphAsTable* table = nullptr;
    ASSERT_EQ(t.graph()->getTable(table), Fw::eOk);
    // Returns the text of a cell, or "#" and the status on failure, so one comparison covers both
    // outcomes.
    auto read = [&](int row, int column) {
        TsFwCell cell;
        const Fw::Status st = table->getCellAt(row, column, cell);
        std::string text;
        cell.getString(text);
        return st == Fw::eOk ? text : "#" + std::to_string(st);
    };
    // The middle point in column order: kind, row of its reference, x, y, z, then length, azimuth
    // and elevation of the segment that follows, and the radius. From (10, 0, 0) to (10, 10, 0)
    // that is 10, 90 and 0.
    const std::vector<std::string> corner = {"   1", "   0", "10.000000", "0.000000", "0.000000",
                                             "10.000000", "90.000000", "0.000000", "2.000000"};
    for (int c = 1; c <= 9; ++c)
        EXPECT_EQ(read(1, c), corner[static_cast<std::size_t>(c - 1)]) << "column " << c;
    EXPECT_EQ(read(0, 1), "   2");
    // Status 1002 stands for a cell that exists but has no value in this row, here the reference
    // of an absolute point. A row or column outside the table gives 5000 instead.
    EXPECT_EQ(read(0, 2), "#1002");
    EXPECT_EQ(read(0, 9), "#1002") << "no fillet at the ends of an open path";
    EXPECT_EQ(read(2, 6), "#1002") << "no segment after the last point";
    EXPECT_EQ(read(0, 10), "#5000");
    EXPECT_EQ(read(3, 1), "#5000");
    auto write = [&](int row, int column, const char* text) {
        TsFwCell cell;
        cell.setString(text);
        return table->setCellAt(row, column, cell);
    };
    // Refusals change nothing.
    EXPECT_EQ(write(1, 9, "abc"), Fw::eGenericError);
    EXPECT_EQ(write(1, 9, "-1"), Fw::eGenericError);
    // The table is stricter than setPolyLine, which accepts a radius that does not fit and leaves
    // it unapplied. Here 20 would need a setback of 20 on segments of 10.
    EXPECT_EQ(write(1, 9, "20"), Fw::eGenericError) << "overlaps the segments";
    EXPECT_EQ(write(1, 12, "1"), Fw::eGenericError);
    EXPECT_EQ(write(1, 2, "abc"), Fw::eGenericError) << "a row that is no number is not row 0";
    EXPECT_EQ(write(1, 2, "7"), Fw::eGenericError);
    EXPECT_EQ(write(1, 1, "x"), Fw::eGenericError);
    // The word must not get through as a coordinate, even though number parsers commonly accept
    // it.
    EXPECT_EQ(write(0, 3, "nan"), Fw::eGenericError);
    EXPECT_EQ(read(1, 9), "2.000000");
    EXPECT_EQ(read(0, 3), "0.000000");
    EXPECT_EQ(read(1, 2), "   0");
    // Length of the first segment 5: the next point moves, and the one after it.
    ASSERT_EQ(write(0, 6, "5"), Fw::eOk);
    // The third point is stored as an offset from the second, so it follows from x = 10 to x = 5.
    EXPECT_EQ(read(1, 3), "5.000000");
    EXPECT_NEAR(t.graph()->nodeList()[2]->position().x, 5, 1e-12);
    // Azimuth 90: the segment turns to +y; elevation 90 keeps the azimuth.
    ASSERT_EQ(write(0, 7, "90"), Fw::eOk);
    EXPECT_NEAR(t.graph()->nodeList()[1]->position().y, 5, 1e-9);
    ASSERT_EQ(write(0, 8, "90"), Fw::eOk);
    // The segment now stands upright with no extent in x or y. Its azimuth can no longer be worked
    // out from the points, so the 90 read back below has to have been kept.
    EXPECT_NEAR(t.graph()->nodeList()[1]->position().z, 5, 1e-9);
    EXPECT_EQ(read(0, 7), "90.000000");
    // Rows removed: a point relative to the removed one keeps its place, relative to
    // an independent absolute point when there is one, else made absolute.
    const P second = t.graph()->nodeList()[1]->position();
    ASSERT_EQ(table->removeRowAt(0), Fw::eOk);
    EXPECT_EQ(table->getNumRows(), 2);
    EXPECT_EQ(read(0, 1), "   2") << "no independent point: it became absolute";
    EXPECT_NEAR(t.graph()->nodeList()[0]->position().distanceTo(second), 0, 1e-12);
    // With two rows left, inserting before row 2 appends at the end.
    ASSERT_EQ(table->insertRowBefore(2), Fw::eOk);
    EXPECT_EQ(table->getNumRows(), 3);
    EXPECT_EQ(read(2, 1), "   2");
    const P third = t.graph()->nodeList()[1]->position();
    ASSERT_EQ(table->removeRowAt(0), Fw::eOk);
    EXPECT_EQ(read(0, 1), "   1") << "relative to the inserted absolute point now";
    // The inserted point has moved up to row 1. A point may thus refer to a row that comes after
    // its own.
    EXPECT_EQ(read(0, 2), "   1");
    // Evaluating works the positions out again from the stored values. The point stays in place
    // only if its offsets were rewritten for the new reference.
    ASSERT_EQ(t.graph()->evaluate(), Fw::eOk);
    EXPECT_NEAR(t.graph()->nodeList()[0]->position().distanceTo(third), 0, 1e-9);
    EXPECT_EQ(t.graph()->numNodes(), 2);
}

TEST(PolylineChain, ArcsBecomeCornersBetweenTheirEndTangents)
{
    // One corner stands for an arc as long as its end tangents meet ahead of it. At 180 degrees
    // they are parallel, so at least two corners are needed, and wider arcs may take more.
    struct Case {
        double degrees;
        std::size_t corners;
    } cases[] = {{90, 1}, {140, 1}, {180, 2}, {210, 2}, {300, 3}};
    for (const Case& c : cases) {
        TsGeCircArc3d arc(P(0, 0, 0), TsGeVector3d(0, 0, 1), TsGeVector3d(1, 0, 0), 2, 0, c.degrees * kPi / 180);
        std::vector<P> corners;
        TsFwPolyLinePath3dTraits::arcToCornerPoints(arc, corners);
        EXPECT_EQ(corners.size(), c.corners) << c.degrees;
    }
    TsGeCircArc3d quarter(P(0, 0, 0), TsGeVector3d(0, 0, 1), TsGeVector3d(1, 0, 0), 2, 0, kPi / 2);
    std::vector<P> corner;
    TsFwPolyLinePath3dTraits::arcToCornerPoints(quarter, corner);
    ASSERT_EQ(corner.size(), 1u);
    // The quarter arc runs from (2, 0) to (0, 2). Its end tangents x = 2 and y = 2 meet at (2, 2).
    EXPECT_NEAR(corner[0].distanceTo(P(2, 2, 0)), 0, 1e-12);
}

struct ChainFixture : PolylineFixture {
    // Puts the entity into model space and closes both it and the block record, so that the chain
    // code can open the curve by its id. The database owns the entity from then on.
    TsDbObjectId add(TsDbEntity* e)
    {
        TsDbBlockTableRecord* ms = nullptr;
        tsdbOpenObject(ms, db->modelSpaceId(), TsDb::kForWrite);
        TsDbObjectId id;
        ms->appendTsDbEntity(id, e);
        e->close();
        ms->close();
        return id;
    }
    // The near point picks the end of the chain at which the path starts. It need not lie on a
    // curve.
    Fw::Status chain(const std::vector<TsDbObjectId>& ids, const P& near, TsFwPolyLinePath3dTraits& t)
    {
        return t.setPolyLineFromCurves(ids, near);
    }
};

TEST_F(ChainFixture, HostCurvesOfOneChainMakeCornersWithTheArcsRadii)
{
    // A line, a tangent quarter arc of radius 5 and a line, picked out of order and
    // one of them reversed: the fillet reproduces the arc.
    const TsDbObjectId a = add(new TsDbLine(P(0, 0, 0), P(10, 0, 0)));
    // Runs from (10, 0) to (15, 5), tangent to both lines. The line after it is drawn from its far
    // end back to the arc.
    const TsDbObjectId b = add(new TsDbArc(P(10, 5, 0), 5, -kPi / 2, 0));
    const TsDbObjectId c = add(new TsDbLine(P(15, 15, 0), P(15, 5, 0)));
    TsFwPolyLinePath3dTraits t(DbRef__TsFwPart(part), 0);
    ASSERT_EQ(chain({c, a, b}, P(0, 0, 0), t), Fw::eOk);
    std::vector<P> pts;
    t.graph()->getNodePositions(pts);
    ASSERT_EQ(pts.size(), 3u);
    // The arc's own end points do not become points of the path. They give way to the corner where
    // its tangents y = 0 and x = 15 meet.
    EXPECT_NEAR(pts[1].distanceTo(P(15, 0, 0)), 0, 1e-9);
    EXPECT_NEAR(pts[2].distanceTo(P(15, 15, 0)), 0, 1e-9);
    double l = 0;
    ASSERT_EQ(t.graph()->curveLength(l), Fw::eOk);
    EXPECT_NEAR(l, 10 + 10 + 2.5 * kPi, 1e-9);
    EXPECT_FALSE(t.isClosed());
    // Started from the other end.
    TsFwPolyLinePath3dTraits back(DbRef__TsFwPart(part), 0);
    // (15, 16) lies 1 beyond the end at (15, 15), which is the nearer one, so the path runs
    // backwards from there.
    ASSERT_EQ(chain({a, b, c}, P(15, 16, 0), back), Fw::eOk);
    back.graph()->getNodePositions(pts);
    EXPECT_NEAR(pts[0].distanceTo(P(15, 15, 0)), 0, 1e-9);
    // An open chain that starts with an arc starts on its tangent.
    TsFwPolyLinePath3dTraits arcFirst(DbRef__TsFwPart(part), 0);
    ASSERT_EQ(chain({b, c}, P(10, 0, 0), arcFirst), Fw::eOk);
    EXPECT_TRUE(arcFirst.isFirstPointTangent());
    arcFirst.graph()->getNodePositions(pts);
    // The corner is at x = 15 and the tangent length is 5, so the path starts at 15 - 7.5. That
    // leaves a straight piece of 2.5 in front of the arc's start at x = 10.
    EXPECT_NEAR(pts[0].distanceTo(P(7.5, 0, 0)), 0, 1e-9) << "1.5 tangent lengths before the corner";
    // A closed 3D polyline alone closes the path.
    const TsDbObjectId square =
        add(new TsDb3dPolyline(TsDb::k3dSimplePoly, {P(0, 0, 5), P(10, 0, 5), P(10, 10, 5), P(0, 10, 5)}, true));
    TsFwPolyLinePath3dTraits closed(DbRef__TsFwPart(part), 0);
    ASSERT_EQ(chain({square}, P(0, 0, 5), closed), Fw::eOk);
    EXPECT_TRUE(closed.isClosed());
    // The closing segment is implied by the closed flag; the first point is not repeated as a
    // fifth node.
    EXPECT_EQ(closed.graph()->numNodes(), 4);
}

TEST_F(ChainFixture, GapsBranchesAndKinksAreRefused)
{
    const TsDbObjectId a = add(new TsDbLine(P(0, 0, 0), P(10, 0, 0)));
    // Ends at (10, 0), where the line ends too, but heads along y there while the line runs along
    // x. The curves connect, so the refusal has its own status, 5122.
    const TsDbObjectId kink = add(new TsDbArc(P(15, 0, 0), 5, kPi / 2, kPi));
    const TsDbObjectId gap = add(new TsDbLine(P(11, 0, 0), P(20, 0, 0)));
    // Together with the first line this and the next one put three curve ends at (10, 0), where a
    // chain allows two.
    const TsDbObjectId b1 = add(new TsDbLine(P(10, 0, 0), P(10, 10, 0)));
    const TsDbObjectId b2 = add(new TsDbLine(P(10, 0, 0), P(10, -10, 0)));
    struct Case {
        const char* what;
        std::vector<TsDbObjectId> ids;
        Fw::Status want;
    } cases[] = {
        {"no curve", {}, Fw::Status(5124)},
        {"gap", {a, gap}, Fw::Status(5124)},
        {"branch", {a, b1, b2}, Fw::Status(5124)},
        {"arc not tangent", {a, kink}, Fw::Status(5122)},
        {"twice the same", {a, a}, Fw::Status(5124)},
    };
    for (const Case& c : cases) {
        TsFwPolyLinePath3dTraits t(DbRef__TsFwPart(part), 0);
        EXPECT_EQ(chain(c.ids, P(0, 0, 0), t), c.want) << c.what;
        // A refused chain leaves no points behind in the input.
        EXPECT_EQ(t.graph()->numNodes(), 0) << c.what;
    }
}

TEST(PointTable, NegationIsUndone)
{
    // Rewrites the text of a value as the text of its negative. A leading minus is taken off in
    // front of a number or a bracketed sum; otherwise a minus is put in front, with brackets
    // unless the text is a number or already bracketed. "-x" is not shortened but wrapped.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"-5", "5"}, {"5", "-5"}, {"-(a+b)", "a+b"}, {"a+b", "-(a+b)"}, {"(a+b)", "-(a+b)"},
                 {" -7 ", "7"}, {"x", "-(x)"}, {"-x", "-(-x)"}};
    for (const Case& c : cases) {
        std::string s = c.in;
        TsFwNodeAsRow::removeNegation(s);
        EXPECT_EQ(s, c.out) << c.in;
    }
    // Adding a negation and removing it again has to give back the very same text, with no
    // brackets piling up from one edit to the next.
    for (const char* text : {"a*(b+c)", "3.5", "p1"}) {
        std::string s = text;
        TsFwNodeAsRow::addNegation(s);
        TsFwNodeAsRow::removeNegation(s);
        EXPECT_EQ(s, text);
    }
}

} // namespace
