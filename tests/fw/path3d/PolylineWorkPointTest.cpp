// Polyline corners tied to work points (typed on one, or a row changed to kind 0),
// their table rows and refusals, the record and the copies; host lightweight
// polylines as path curves; the sign of the z column on a mirrored part.
#include "PartTestSupport.h"

#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepMgr.h"
#include "feature/path3d/TsFwPath3dFeat.h"
#include "feature/path3d/TsFwPolyLinePath3d.h"
#include "feature/path3d/TsFwPolyLinePath3dTraits.h"
#include "feature/path3d/pointgraph/TsFwCnstrFeatPntGNode.h"
#include "feature/path3d/pointgraph/TsFwFeatPntCell.h"
#include "feature/path3d/pointgraph/TsFwPolyLineDAG.h"
#include "feature/path3d/pointgraph/TsFwPolyLineDAGAsTable.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "sketch/TsFwWorkPointSketch.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDbPolyline.h>
#include <tsge/TsGePoint2d.h>
#include <tsme/DGrNodeResolveDb.h>
#include <tsme/TsMeDGraph.h>
#include <tsme/TsMeWriteAccess.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
using P = TsGePoint3d;

struct WorkPointFixture : PartFixture, ::testing::Test {
    DbRef<TsFwDatumOrientedPlane> plane;
    TsDbObjectId point; // a sketched work point at 10,10,0

    WorkPointFixture()
    {
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
        appl.open(TsDb::kForWrite);
        appl->setActivePart(TsFwPartInstance(DbRef__TsFwPart(part)), 0);
        appl.release();
        auto* p = new TsFwDatumOrientedPlane(DbRef__TsFwPart(part), TsDbObjectId(), TsDbObjectId(), 1, 0, 0);
        EXPECT_EQ(p->setTransform(TsGeMatrix3d()), Tsrn::eOk);
        plane.setId(addFeature(p, "SketchPlane1"));
        point = addSketchedWorkPoint(plane.id(), TsGeMatrix3d(), P(10, 10, 0));
    }
    Fw::Status update()
    {
        Fw::Status st = Fw::eGenericError;
        withMgr([&](TsFwDepMgr* m) { st = m->updateModel(1, 0, nullptr); });
        return st;
    }
    // Moves the work point by an instance transform (what its point reports).
    void moveWorkPoint(const TsGeVector3d& by)
    {
        TsGeMatrix3d m;
        m.setToTranslation(by);
        TsMeWriteAccess access(point);
        TsFwWorkPointSketch::cast(access.object())->setPatternTransform(m);
    }
    static std::string read(TsFwDGraphAsTable* table, int row, int column, TsFwCell&& cell = TsFwCell())
    {
        const Fw::Status st = table->getCellAt(row, column, cell);
        std::string text;
        cell.getString(text);
        return st == Fw::eOk ? text : "#" + std::to_string(st);
    }
    static Fw::Status write(TsFwDGraphAsTable* table, int row, int column, const char* text)
    {
        TsFwCell cell;
        cell.setString(text);
        return table->setCellAt(row, column, cell);
    }
    static Fw::Status tie(TsFwDGraphAsTable* table, int row, int column, const TsDbObjectId& feature)
    {
        TsFwFeatPntCell cell{DbRef<TsFwFeature>(feature)};
        cell.setString(column == 1 ? "0" : "");
        return table->setCellAt(row, column, cell);
    }
    double length(const TsDbObjectId& path)
    {
        DbRef<TsFwPath3dFeat> p(path, TsDb::kForRead);
        double l = -1;
        EXPECT_EQ(p->getPathLength(l), Fw::eOk);
        return l;
    }
};

// A typed point on a work point ties the corner to it; the table shows the row as
// kind 0 with the work point in column 2 and its place, not editable, in 3 to 5;
// the path follows the work point.
TEST_F(WorkPointFixture, ATypedPointOnAWorkPointTiesTheCornerAndThePathFollowsIt)
{
    TsFwPolyLinePath3dTraits t(DbRef__TsFwPart(part), 0);
    ASSERT_EQ(t.setPolyLine({P(0, 0, 0), P(10, 0, 0), P(10, 10, 0)}, {0, 2, 0}, false), Fw::eOk);
    ASSERT_TRUE(t.canConstrainToFeature(DbRef<TsFwFeature>(point)));
    ASSERT_EQ(t.graph()->nodeList()[2]->isA(), TsFwCnstrFeatPntGNode::desc());
    TsFwDGraphAsTable* table = nullptr;
    ASSERT_EQ(t.graph()->getTable(table), Fw::eOk);
    EXPECT_EQ(read(table, 2, 1), "   0");
    EXPECT_EQ(read(table, 2, 2), "#5000") << "the work point needs a work-point cell";
    TsFwFeatPntCell ref;
    ASSERT_EQ(table->getCellAt(2, 2, ref), Fw::eOk);
    EXPECT_EQ(ref.getFeature().id(), point);
    TsFwCell y;
    ASSERT_EQ(table->getCellAt(2, 4, y), Fw::eOk);
    EXPECT_FALSE(y.isEditable());
    EXPECT_EQ(read(table, 2, 4), "10.000000");
    EXPECT_EQ(write(table, 2, 4, "3"), Fw::Status(1002));

    DbRef<TsFwPath3dFeat> made;
    ASSERT_EQ(TsFwPath3dFeat::make(t, made), Fw::eOk);
    ASSERT_EQ(update(), Fw::eOk);
    EXPECT_NEAR(length(made.id()), 16 + kPi, 1e-9);
    {
        DbRef<TsFwPath3dFeat> p(made.id(), TsDb::kForRead);
        const TsFwPolyLineDAG& g = static_cast<const TsFwPolyLinePath3d*>(p->path())->graph();
        ASSERT_EQ(g.nodeList()[2]->isA(), TsFwCnstrFeatPntGNode::desc()) << "the path keeps the tie";
        EXPECT_TRUE(p->hasPredecessor(point)) << "the path depends on the work point";
    }
    EXPECT_TRUE(peek<TsFwWorkPointSketch>(point)->isConsumed()) << "the computed path uses it";
    // The work point moves 5 along y: the corner's second segment grows by 5.
    moveWorkPoint(TsGeVector3d(0, 5, 0));
    {
        TsMeWriteAccess access(made.id());
        auto* p = TsFwPath3dFeat::cast(access.object());
        ASSERT_EQ(const_cast<TsFwSpecificPath3d*>(p->path())->compute(), Fw::eOk);
    }
    EXPECT_NEAR(length(made.id()), 21 + kPi, 1e-9);
    moveWorkPoint(TsGeVector3d(0, 0, 0));
}

// Kind changes through column 1: to kind 0 only with a work point the input offers;
// back and forth the path keeps the point where the work point is.
TEST_F(WorkPointFixture, ARowTiedAndUntiedThroughItsKind)
{
    TsFwPolyLinePath3dTraits t(DbRef__TsFwPart(part), 0);
    ASSERT_EQ(t.setPolyLine({P(0, 0, 0), P(10, 0, 0), P(12, 8, 0)}, {0, 2, 0}, false), Fw::eOk);
    TsFwDGraphAsTable* table = nullptr;
    ASSERT_EQ(t.graph()->getTable(table), Fw::eOk);
    EXPECT_EQ(read(table, 2, 1), "   1");
    // Refusals change nothing: a plain cell, a work point not offered (made after the
    // input's list), a feature that is no work point.
    const TsDbObjectId later = addSketchedWorkPoint(plane.id(), TsGeMatrix3d(), P(20, 0, 0));
    EXPECT_EQ(write(table, 2, 1, "0"), Fw::eGenericError);
    EXPECT_EQ(tie(table, 2, 1, later), Fw::Status(5123));
    EXPECT_EQ(tie(table, 2, 1, plane.id()), Fw::Status(5123));
    EXPECT_EQ(read(table, 2, 1), "   1");
    TsFwCnstrFeatPntGNode loose;
    EXPECT_EQ(loose.bindToFeature(DbRef<TsFwFeature>(plane.id())), Fw::eGenericError);
    EXPECT_EQ(loose.bindToFeature(DbRef<TsFwFeature>()), Fw::eGenericError);
    DbRef<TsFwFeature> none;
    loose.getFeature(none);
    EXPECT_TRUE(none.isNull()) << "a refused binding leaves the node unbound";

    ASSERT_EQ(tie(table, 2, 1, point), Fw::eOk);
    EXPECT_EQ(read(table, 2, 1), "   0");
    EXPECT_NEAR(t.graph()->nodeList()[2]->position().distanceTo(P(10, 10, 0)), 0, 1e-12) << "evaluated";
    EXPECT_EQ(tie(table, 2, 1, point), Fw::eGenericError) << "its present kind";
    // Columns 6 to 8 of the segment into a work point: the free point moves.
    ASSERT_EQ(write(table, 1, 6, "5"), Fw::eOk);
    EXPECT_NEAR(t.graph()->nodeList()[1]->position().distanceTo(P(10, 5, 0)), 0, 1e-9);
    EXPECT_NEAR(t.graph()->nodeList()[2]->position().distanceTo(P(10, 10, 0)), 0, 1e-12);

    DbRef<TsFwPath3dFeat> made;
    ASSERT_EQ(TsFwPath3dFeat::make(t, made), Fw::eOk);
    ASSERT_EQ(update(), Fw::eOk);
    // 0,0 - 10,5 - 10,10: sqrt(125) + 5 less the fillet's cut, plus its arc.
    const double before = length(made.id());

    // Untied in the path's input (kind 2 where it stands) and applied: the path no
    // longer depends on the work point, and the point stays when the work point moves.
    TsFwPolyLinePath3dTraits edit(DbRef__TsFwPart(part), 0);
    {
        DbRef<TsFwPath3dFeat> p(made.id(), TsDb::kForRead);
        ASSERT_EQ(p->getTraits(edit, 0), Fw::eOk);
    }
    TsFwDGraphAsTable* t2 = nullptr;
    ASSERT_EQ(edit.graph()->getTable(t2), Fw::eOk);
    ASSERT_EQ(write(t2, 2, 1, "2"), Fw::eOk);
    {
        DbRef<TsFwPath3dFeat> p(made.id(), TsDb::kForWrite);
        ASSERT_EQ(p->applyTraits(edit), Fw::eOk);
    }
    ASSERT_EQ(update(), Fw::eOk);
    EXPECT_NEAR(length(made.id()), before, 1e-9);
    {
        DbRef<TsFwPath3dFeat> p(made.id(), TsDb::kForRead);
        EXPECT_FALSE(p->hasPredecessor(point));
    }
    EXPECT_FALSE(peek<TsFwWorkPointSketch>(point)->isConsumed()) << "free again, and kept";
}

// The record keeps the tie; copies of the input keep it and the list of offered
// work points; an array copy maps the work point to its counterpart.
TEST_F(WorkPointFixture, RecordCopiesAndReplicationKeepTheTie)
{
    TsFwPolyLinePath3dTraits t(DbRef__TsFwPart(part), 0);
    ASSERT_EQ(t.setPolyLine({P(0, 0, 0), P(10, 0, 0), P(10, 10, 0)}, {0, 2, 0}, false), Fw::eOk);
    TsFwPolyLinePath3dTraits copy = t;
    ASSERT_EQ(copy.graph()->nodeList()[2]->isA(), TsFwCnstrFeatPntGNode::desc());
    EXPECT_TRUE(copy.canConstrainToFeature(DbRef<TsFwFeature>(point)));

    DbRef<TsFwPath3dFeat> made;
    ASSERT_EQ(TsFwPath3dFeat::make(copy, made), Fw::eOk);
    ASSERT_EQ(update(), Fw::eOk);
    DbRef<TsFwPath3dFeat> p(made.id(), TsDb::kForRead);
    const auto* path = static_cast<const TsFwPolyLinePath3d*>(p->path());
    TsDbDwgFiler out(TsDb::kFileFiler, db);
    ASSERT_EQ(path->dwgOutFields(&out), Tsrn::eOk);
    TsDbDwgFiler in(TsDb::kFileFiler, db);
    in.setBuffer(out.buffer());
    TsFwPolyLinePath3d back;
    ASSERT_EQ(back.dwgInFields(&in), Tsrn::eOk);
    EXPECT_TRUE(in.atEnd());
    ASSERT_EQ(back.graph().numNodes(), 3);
    ASSERT_EQ(back.graph().nodeList()[2]->isA(), TsFwCnstrFeatPntGNode::desc());
    DbRef<TsFwFeature> feature;
    static_cast<const TsFwCnstrFeatPntGNode*>(back.graph().nodeList()[2])->getFeature(feature);
    EXPECT_EQ(feature.id(), point);
    std::vector<TsDbObjectId> consumed;
    ASSERT_EQ(path->getConsumedSketch(consumed), Fw::eOk);
    EXPECT_EQ(consumed, std::vector<TsDbObjectId>{point});

    // Context 1: the work point maps to its counterpart; one that does not open: 15.
    const TsDbObjectId other = addSketchedWorkPoint(plane.id(), TsGeMatrix3d(), P(30, 0, 0));
    std::set<TsDbObjectId> refs;
    path->graph().scanRefs(refs);
    ASSERT_EQ(refs.count(point), 1u);
    DGrNodeResolveDb resolver{DbRef<TsMeDGraph>()};
    for (const TsDbObjectId& id : refs)
        resolver.addPair(id, id == point ? other : id);
    TsFwPolyLineDAG instance;
    TsMeDirectedGraphOperation op(&path->graph(), &instance, TsMeDirectedGraphOperation::kReplicate);
    ASSERT_EQ(instance.replicate(op, &resolver), 0);
    static_cast<const TsFwCnstrFeatPntGNode*>(instance.nodeList()[2])->getFeature(feature);
    EXPECT_EQ(feature.id(), other);
    TsFwPolyLineDAG none;
    TsMeDirectedGraphOperation op2(&path->graph(), &none, TsMeDirectedGraphOperation::kReplicate);
    EXPECT_EQ(none.replicate(op2, nullptr), TsMeDGr::eNotOpen);
}

// On a mirrored part worked on its logical body the z column shows the opposite
// sign of what is stored: '5' typed stores '-(5)' and reads back as '5'; the
// elevation column likewise. Unmirrored, the text is stored as typed.
TEST_F(WorkPointFixture, TheZColumnOfAMirroredPartShowsTheOppositeSign)
{
    for (bool mirrored : {false, true}) {
        {
            DbRef<TsFwPart> p(part, TsDb::kForWrite);
            p->setMirrored(mirrored);
        }
        TsFwPolyLinePath3dTraits t(DbRef__TsFwPart(part), 1);
        ASSERT_EQ(t.setPolyLine({P(0, 0, 0), P(10, 0, 0), P(10, 10, 0)}, {0, 0, 0}, false), Fw::eOk);
        TsFwDGraphAsTable* table = nullptr;
        ASSERT_EQ(t.graph()->getTable(table), Fw::eOk);
        TsFwCell cell;
        cell.setString("5");
        ASSERT_EQ(table->setCellAt(1, 5, cell), Fw::eOk);
        std::string typed;
        cell.getString(typed);
        EXPECT_EQ(typed, "5") << "the caller's cell is not changed";
        TsMeDBString stored;
        ASSERT_EQ(static_cast<TsFwCnstrRelRowGNode*>(t.graph()->nodeList()[1])->coordinateString(stored, 2), Fw::eOk);
        EXPECT_EQ(std::string(stored.c_str()), mirrored ? "-(5)" : "5");
        EXPECT_EQ(read(table, 1, 5), "5");
        EXPECT_NEAR(t.graph()->nodeList()[1]->position().z, mirrored ? -5 : 5, 1e-12);
        // The segment from row 0 rises (falls when mirrored) by atan(5 / 10).
        const double e = std::atan2(mirrored ? -5 : 5, 10) * 180 / kPi;
        EXPECT_NEAR(std::stod(read(table, 0, 8)), mirrored ? -e : e, 1e-5);
    }
}

struct LightweightFixture : WorkPointFixture {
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
    TsDbObjectId polyline(const std::vector<std::pair<TsGePoint2d, double>>& vertices, bool closed = false)
    {
        auto* pl = new TsDbPolyline();
        for (unsigned i = 0; i < vertices.size(); ++i)
            pl->addVertexAt(i, vertices[i].first, vertices[i].second);
        pl->setClosed(closed);
        return add(pl);
    }
};

// A lightweight polyline of lines and bulged arcs is one chain of its own: each
// tangent arc a corner with its radius, whichever way the arc turns and from
// whichever end the chain is walked; a closed one closes the path.
TEST_F(LightweightFixture, LightweightPolylinesAreChainsOfLinesAndArcs)
{
    const double quarter = std::tan(kPi / 8);
    struct Case {
        const char* what;
        double bulge;
        P near;
        P corner;
        P last;
    } cases[] = {
        {"left turn", quarter, P(0, 0, 0), P(15, 0, 0), P(15, 15, 0)},
        {"right turn", -quarter, P(0, 0, 0), P(15, 0, 0), P(15, -15, 0)},
        {"walked from its end", quarter, P(15, 16, 0), P(15, 0, 0), P(0, 0, 0)},
    };
    for (const Case& c : cases) {
        const double s = c.bulge > 0 ? 1 : -1;
        const TsDbObjectId id = polyline({{TsGePoint2d(0, 0), 0},
                                          {TsGePoint2d(10, 0), c.bulge},
                                          {TsGePoint2d(15, 5 * s), 0},
                                          {TsGePoint2d(15, 15 * s), 0}});
        TsFwPolyLinePath3dTraits t(DbRef__TsFwPart(part), 0);
        ASSERT_EQ(t.setPolyLineFromCurves({id}, c.near), Fw::eOk) << c.what;
        std::vector<P> pts;
        t.graph()->getNodePositions(pts);
        ASSERT_EQ(pts.size(), 3u) << c.what;
        EXPECT_NEAR(pts[1].distanceTo(c.corner), 0, 1e-9) << c.what;
        EXPECT_NEAR(pts[2].distanceTo(c.last), 0, 1e-9) << c.what;
        double l = 0;
        ASSERT_EQ(t.graph()->curveLength(l), Fw::eOk);
        EXPECT_NEAR(l, 10 + 10 + 2.5 * kPi, 1e-9) << c.what;
    }
    // A closed square of lines: four corners, closed.
    const TsDbObjectId square = polyline(
        {{TsGePoint2d(0, 0), 0}, {TsGePoint2d(10, 0), 0}, {TsGePoint2d(10, 10), 0}, {TsGePoint2d(0, 10), 0}}, true);
    TsFwPolyLinePath3dTraits closed(DbRef__TsFwPart(part), 0);
    ASSERT_EQ(closed.setPolyLineFromCurves({square}, P(0, 0, 0)), Fw::eOk);
    EXPECT_TRUE(closed.isClosed());
    EXPECT_EQ(closed.graph()->numNodes(), 4);
    // An arc that turns back (not tangent): 5122; a lightweight polyline of one vertex: refused.
    const TsDbObjectId kink = polyline({{TsGePoint2d(0, 0), 0}, {TsGePoint2d(10, 0), -1}, {TsGePoint2d(20, 0), 0}});
    TsFwPolyLinePath3dTraits bad(DbRef__TsFwPart(part), 0);
    EXPECT_EQ(bad.setPolyLineFromCurves({kink}, P(0, 0, 0)), Fw::Status(5122));
    const TsDbObjectId dot = polyline({{TsGePoint2d(3, 3), 0}});
    TsFwPolyLinePath3dTraits one(DbRef__TsFwPart(part), 0);
    EXPECT_NE(one.setPolyLineFromCurves({dot}, P(0, 0, 0)), Fw::eOk);
    EXPECT_EQ(one.graph()->numNodes(), 0);
}

} // namespace
