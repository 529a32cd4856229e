// Spline points tied to work points and relative rows: the table's kinds 0 and 1, their
// cells and refusals, removal and freeing, copies, records and conversions, and the
// path following its work point.
#include "PartTestSupport.h"

#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepMgr.h"
#include "feature/path3d/TsFwPath3dFeat.h"
#include "feature/path3d/TsFwSplinePath3d.h"
#include "feature/path3d/TsFwSplinePath3dTraits.h"
#include "feature/path3d/pointgraph/TsFwCnstrFeatPntGNode.h"
#include "feature/path3d/pointgraph/TsFwFeatPntCell.h"
#include "feature/path3d/pointgraph/TsFwPositionNodes.h"
#include "feature/path3d/pointgraph/TsFwSplineDAG.h"
#include "feature/path3d/pointgraph/TsFwSplineDAGAsTable.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "sketch/TsFwWorkPointSketch.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeWriteAccess.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using P = TsGePoint3d;
using V = TsGeVector3d;

// Each test gets its own part, sketch plane and work point. PartFixture is the first base, so db
// and part exist when the constructor body runs. The static helpers go through the table's cells,
// so the tests read and write ties by row and column.
struct SplineTieFixture : PartFixture, ::testing::Test {
    DbRef<TsFwDatumOrientedPlane> plane;
    TsDbObjectId point; // a sketched work point at 10,10,0

    SplineTieFixture()
    {
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
        appl.open(TsDb::kForWrite);
        // The application object is released before the features are added, so it is not held open
        // for write during that work.
        appl->setActivePart(TsFwPartInstance(DbRef__TsFwPart(part)), 0);
        appl.release();
        auto* p = new TsFwDatumOrientedPlane(DbRef__TsFwPart(part), TsDbObjectId(), TsDbObjectId(), 1, 0, 0);
        EXPECT_EQ(p->setTransform(TsGeMatrix3d()), Tsrn::eOk);
        plane.setId(addFeature(p, "SketchPlane1"));
        point = addSketchedWorkPoint(plane.id(), TsGeMatrix3d(), P(10, 10, 0));
    }
    // The status starts as an error, so an update whose callback is not run counts as failed.
    Fw::Status update()
    {
        Fw::Status st = Fw::eGenericError;
        withMgr([&](TsFwDepMgr* m) { st = m->updateModel(1, 0, nullptr); });
        return st;
    }
    // The matrix is built from this vector alone and is not added to an earlier move: V(0, 0, 0)
    // hands in the identity, whatever was set before.
    void moveWorkPoint(const V& by)
    {
        TsGeMatrix3d m;
        m.setToTranslation(by);
        TsMeWriteAccess access(point);
        TsFwWorkPointSketch::cast(access.object())->setPatternTransform(m);
    }
    // Points along x with bumps: 0,0 5,3 10,0 15,-3 20,0.
    TsFwSplinePath3dTraits wave()
    {
        // Neighbours are 5 apart in x and the bumps differ in sign, so a whole-spline shift shows
        // as one constant added to each of these points.
        TsFwSplinePath3dTraits t(DbRef__TsFwPart(part), 0);
        EXPECT_EQ(t.setFitPoints({P(0, 0, 0), P(5, 3, 0), P(10, 0, 0), P(15, -3, 0), P(20, 0, 0)}, false), Fw::eOk);
        return t;
    }
    // The tests keep using the returned pointer after edits and conversions of t. A copied input
    // needs its own call, because its table works on another graph.
    static TsFwDGraphAsTable* tableOf(TsFwSplinePath3dTraits& t)
    {
        TsFwDGraphAsTable* table = nullptr;
        EXPECT_EQ(t.getTable(table), Fw::eOk);
        return table;
    }
    // A failed read gives "#" and the status, which cannot match an expected number. Comparisons
    // are on exact text, including the leading blanks of the kind and reference columns. The
    // editable flag is filled in even when the read fails.
    static std::string read(TsFwDGraphAsTable* table, int row, int column, bool* editable = nullptr)
    {
        TsFwFeatPntCell cell;
        const Fw::Status st = table->getCellAt(row, column, cell);
        if (editable)
            *editable = cell.isEditable();
        std::string text;
        cell.getString(text);
        return st == Fw::eOk ? text : "#" + std::to_string(st);
    }
    // The cell sent here carries no feature, so it can set kinds 1 and 2, references and offsets,
    // but kind 0 is refused; use tie() for that.
    static Fw::Status write(TsFwDGraphAsTable* table, int row, int column, const char* text)
    {
        TsFwCell cell;
        cell.setString(text);
        return table->setCellAt(row, column, cell);
    }
    // Kind and work point travel in one cell: in column 1 the text "0" names the kind while the
    // feature says which point to tie to.
    static Fw::Status tie(TsFwDGraphAsTable* table, int row, int column, const TsDbObjectId& feature)
    {
        TsFwFeatPntCell cell{DbRef<TsFwFeature>(feature)};
        cell.setString(column == 1 ? "0" : "");
        return table->setCellAt(row, column, cell);
    }
    // The result is a copy in row order, so it can serve as a snapshot to compare with after later
    // edits.
    static std::vector<P> positions(const TsFwSplineDAG& g)
    {
        std::vector<P> out;
        g.getNodePositions(out);
        return out;
    }
    // The cast is unchecked, so the path must be a spline path. The graph is returned by
    // reference: keep p open while using it.
    static const TsFwSplineDAG& pathGraph(const DbRef<TsFwPath3dFeat>& p)
    {
        return static_cast<const TsFwSplinePath3d*>(p->path())->graph();
    }
    // This runs the path's own computation directly, without the dependency manager, so the tests
    // see what compute() does by itself. The const_cast is needed because path() is used here as a
    // pointer to const; write access is held throughout.
    Fw::Status compute(const TsDbObjectId& path)
    {
        TsMeWriteAccess access(path);
        auto* p = TsFwPath3dFeat::cast(access.object());
        return const_cast<TsFwSpecificPath3d*>(p->path())->compute();
    }
};

// A failed ASSERT leaves only this helper, not the calling test; it is there to keep the loop from
// indexing past the shorter vector.
void expectAt(const std::vector<P>& got, const std::vector<P>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_LT(got[i].distanceTo(want[i]), 1e-9) << "point " << i;
}

// A row tied to a work point: kind 0, the work point in column 2, its place read only.
// With that single tie the whole spline moves onto it; a second row made relative to
// it keeps its offset. The path depends on the work point and follows it: the tied
// rows move, the free points stay.
TEST_F(SplineTieFixture, TiedAndRelativeRowsFollowTheWorkPoint)
{
    TsFwSplinePath3dTraits t = wave();
    ASSERT_TRUE(t.canConstrainToFeature(DbRef<TsFwFeature>(point)));
    TsFwDGraphAsTable* table = tableOf(t);
    ASSERT_EQ(tie(table, 0, 1, point), Fw::eOk);
    EXPECT_EQ(read(table, 0, 1), "   0");
    TsFwFeatPntCell ref;
    ASSERT_EQ(table->getCellAt(0, 2, ref), Fw::eOk);
    EXPECT_EQ(ref.getFeature().id(), point);
    TsFwCell plain;
    EXPECT_EQ(table->getCellAt(0, 2, plain), Fw::eGenericError) << "the work point needs a work-point cell";
    bool editable = true;
    EXPECT_EQ(read(table, 0, 4, &editable), "10.000000");
    EXPECT_FALSE(editable);
    // A write to the read-only place of a tied row has its own status, distinct from the
    // eGenericError given for bad input.
    EXPECT_EQ(write(table, 0, 4, "3"), Fw::Status(1002));
    // Row 0 went from 0,0,0 to 10,10,0, so every row shifts by 10,10,0; row 3, for example, goes
    // from 15,-3,0 to 25,7,0.
    expectAt(positions(*t.graph()), {P(10, 10, 0), P(15, 13, 0), P(20, 10, 0), P(25, 7, 0), P(30, 10, 0)});
    EXPECT_EQ(read(table, 0, 6), "0") << "the tangent columns stay with the row";

    ASSERT_EQ(write(table, 3, 1, "1"), Fw::eOk);
    EXPECT_EQ(read(table, 3, 1), "   1");
    EXPECT_EQ(read(table, 3, 2), "   0") << "relative to the tied row";
    // The offset is taken from where the rows stand: 25 - 10 = 15 in x and 7 - 10 = -3 in y.
    // Changing the kind therefore moves nothing.
    EXPECT_EQ(std::stod(read(table, 3, 3)), 15);
    EXPECT_EQ(std::stod(read(table, 3, 4)), -3);
    expectAt(positions(*t.graph()), {P(10, 10, 0), P(15, 13, 0), P(20, 10, 0), P(25, 7, 0), P(30, 10, 0)});
    // The new offset is applied to row 0's place: y becomes 10 - 4 = 6, with x still 25.
    ASSERT_EQ(write(table, 3, 4, "-4"), Fw::eOk);
    EXPECT_LT(t.graph()->nodeList()[3]->position().distanceTo(P(25, 6, 0)), 1e-9);

    DbRef<TsFwPath3dFeat> made;
    ASSERT_EQ(TsFwPath3dFeat::make(t, made), Fw::eOk);
    ASSERT_EQ(update(), Fw::eOk);
    {
        // The block closes the path before moveWorkPoint() and compute() open objects for write.
        DbRef<TsFwPath3dFeat> p(made.id(), TsDb::kForRead);
        const TsFwSplineDAG& g = pathGraph(p);
        EXPECT_EQ(g.nodeList()[0]->isA(), TsFwCnstrFeatPntGNode::desc());
        EXPECT_EQ(g.nodeList()[3]->isA(), TsFwCnstrRelativeGNode::desc()) << "offsets as the part's parameters";
        EXPECT_TRUE(p->hasPredecessor(point)) << "the path depends on the work point";
    }
    EXPECT_TRUE(peek<TsFwWorkPointSketch>(point)->isConsumed());

    moveWorkPoint(V(0, 5, 0));
    ASSERT_EQ(compute(made.id()), Fw::eOk);
    {
        DbRef<TsFwPath3dFeat> p(made.id(), TsDb::kForRead);
        // Two rows are now placed, so there is no whole-spline shift. Row 0 takes y 15 from the
        // work point and row 3 becomes 15 - 4 = 11, while rows 1, 2 and 4 keep their old places.
        expectAt(positions(pathGraph(p)), {P(10, 15, 0), P(15, 13, 0), P(20, 10, 0), P(25, 11, 0), P(30, 10, 0)});
        TsGePoint3d start;
        // The curve is checked as well as the nodes: it has to be rebuilt from the moved points.
        ASSERT_TRUE(pathGraph(p).curve().hasStartPoint(start));
        EXPECT_LT(start.distanceTo(P(10, 15, 0)), 1e-9);
    }
    moveWorkPoint(V(0, 0, 0));
}

// The only tie moves: the spline follows it whole, and its input, read back, shows
// the tie and the points where they now are.
TEST_F(SplineTieFixture, ASingleTieCarriesTheWholeSpline)
{
    TsFwSplinePath3dTraits t = wave();
    ASSERT_EQ(tie(tableOf(t), 2, 1, point), Fw::eOk);
    // Row 2 stood at 10,0,0, so the shift onto the work point is 0,10,0 for the whole spline.
    expectAt(positions(*t.graph()), {P(0, 10, 0), P(5, 13, 0), P(10, 10, 0), P(15, 7, 0), P(20, 10, 0)});
    DbRef<TsFwPath3dFeat> made;
    ASSERT_EQ(TsFwPath3dFeat::make(t, made), Fw::eOk);
    ASSERT_EQ(update(), Fw::eOk);
    moveWorkPoint(V(1, 2, 3));
    ASSERT_EQ(compute(made.id()), Fw::eOk);
    TsFwSplinePath3dTraits back(DbRef__TsFwPart(part), 0);
    {
        DbRef<TsFwPath3dFeat> p(made.id(), TsDb::kForRead);
        ASSERT_EQ(p->getTraits(back, 0), Fw::eOk);
    }
    // The input was read while the work point was displaced. Moving it back before the check shows
    // that the positions in back stay as read: row 4 is 20,10,0 plus 1,2,3, that is 21,12,3.
    moveWorkPoint(V(0, 0, 0));
    expectAt(positions(*back.graph()), {P(1, 12, 3), P(6, 15, 3), P(11, 12, 3), P(16, 9, 3), P(21, 12, 3)});
    EXPECT_EQ(read(tableOf(back), 2, 1), "   0");
}

// Refusals change nothing: kind 0 without a work-point cell, a work point not offered
// (made after the list) or no work point at all; kind 1 with no tied row to refer to;
// a relative row referring to a free row or to its own dependent; an offset that is
// no number or puts the point onto its neighbour; a second tie onto the same place.
TEST_F(SplineTieFixture, RefusedTiesChangeNothing)
{
    TsFwSplinePath3dTraits t = wave();
    TsFwDGraphAsTable* table = tableOf(t);
    const std::vector<P> start = positions(*t.graph());
    // This must come after wave() and tableOf(). A work point made before them is offered and can
    // be tied, as the end point in CopiesRecordsAndConversionsKeepTheTies is.
    const TsDbObjectId later = addSketchedWorkPoint(plane.id(), TsGeMatrix3d(), P(20, 20, 0));
    EXPECT_EQ(write(table, 1, 1, "0"), Fw::eGenericError);
    EXPECT_EQ(tie(table, 1, 1, later), Fw::Status(5123));
    EXPECT_EQ(tie(table, 1, 1, plane.id()), Fw::Status(5123));
    EXPECT_EQ(write(table, 1, 1, "1"), Fw::eGenericError) << "no tied row to refer to";
    // Row 1 is already free, so even "2" is refused here; on a tied row the same text is accepted
    // and frees it.
    for (const char* bad : {"2", "3", "-1", "x", "0.5"})
        EXPECT_EQ(write(table, 1, 1, bad), Fw::eGenericError) << bad;
    expectAt(positions(*t.graph()), start);
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(read(table, row, 1), "   2");

    ASSERT_EQ(tie(table, 0, 1, point), Fw::eOk);
    ASSERT_EQ(write(table, 2, 1, "1"), Fw::eOk);
    ASSERT_EQ(write(table, 3, 1, "1"), Fw::eOk);
    ASSERT_EQ(write(table, 3, 2, "2"), Fw::eOk) << "a relative row refers to another tied row";
    // With y offset 0, row 3 stands level with row 2 at y 10. This sets up the later collision: x
    // offset 10 from row 2 at 20,10,0 gives 30,10,0, exactly row 4.
    ASSERT_EQ(write(table, 3, 4, "0"), Fw::eOk);
    const std::vector<P> tied = positions(*t.graph());
    EXPECT_EQ(write(table, 3, 2, "1"), Fw::eGenericError) << "never to a free point";
    // Row 3 is placed from row 2, so this reference would close a loop in which neither row has a
    // place to start from.
    EXPECT_EQ(write(table, 2, 2, "3"), Fw::eGenericError) << "row 3 depends on row 2";
    EXPECT_EQ(write(table, 2, 2, "9"), Fw::eGenericError);
    EXPECT_EQ(read(table, 2, 2), "   0");
    EXPECT_EQ(read(table, 3, 2), "   2");
    const std::string x = read(table, 3, 3);
    // "nan" is text that the standard number parsers accept, so refusing it takes more than
    // noticing a failed parse.
    for (const char* bad : {"abc", "nan", ""})
        EXPECT_EQ(write(table, 3, 3, bad), Fw::eGenericError) << bad;
    EXPECT_EQ(write(table, 3, 3, "10"), Fw::eGenericError) << "onto the row after it, 30,10,0";
    EXPECT_EQ(read(table, 3, 3), x);
    expectAt(positions(*t.graph()), tied);

    // This is a copy, while after is a reference into the graph. The refused tie would put row 1
    // on row 0 at 10,10,0, and the curve must come out with the same control points as before the
    // attempt.
    const TsGeNurbCurve3d before = t.graph()->curve();
    EXPECT_EQ(tie(table, 1, 1, point), Fw::eGenericError) << "onto the tied row before it: no curve";
    EXPECT_EQ(read(table, 1, 1), "   2");
    expectAt(positions(*t.graph()), tied);
    const TsGeNurbCurve3d& after = t.graph()->curve();
    ASSERT_EQ(after.numControlPoints(), before.numControlPoints());
    for (int i = 0; i < before.numControlPoints(); ++i)
        EXPECT_TRUE(after.controlPointAt(i).isEqualTo(before.controlPointAt(i))) << i;
}

// Removing a tied row frees the rows placed from it (directly or through other rows)
// where they stand; kind 2 frees a row and its dependents; closing a spline of three
// after a removal is refused as before.
TEST_F(SplineTieFixture, RemovingOrFreeingATieFreesItsDependents)
{
    TsFwSplinePath3dTraits t = wave();
    TsFwDGraphAsTable* table = tableOf(t);
    ASSERT_EQ(tie(table, 0, 1, point), Fw::eOk);
    ASSERT_EQ(write(table, 2, 1, "1"), Fw::eOk);
    ASSERT_EQ(write(table, 3, 1, "1"), Fw::eOk);
    ASSERT_EQ(write(table, 3, 2, "2"), Fw::eOk);
    std::vector<P> where = positions(*t.graph());

    // The copy takes the kind 2 case, so t still has its full chain of ties, row 3 from row 2 from
    // row 0, for the removal below.
    TsFwSplinePath3dTraits other = t;
    TsFwDGraphAsTable* second = tableOf(other);
    ASSERT_EQ(write(second, 2, 1, "2"), Fw::eOk);
    EXPECT_EQ(read(second, 2, 1), "   2");
    EXPECT_EQ(read(second, 3, 1), "   2") << "placed from the freed row";
    EXPECT_EQ(read(second, 0, 1), "   0");
    expectAt(positions(*other.graph()), where);

    // Row 2 loses its reference directly and row 3 through row 2; the others were free already.
    // Later rows move up by one, which is why the first expected position is dropped before
    // comparing.
    ASSERT_EQ(table->removeRowAt(0), Fw::eOk);
    EXPECT_EQ(table->getNumRows(), 4);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(read(table, row, 1), "   2") << row;
    where.erase(where.begin());
    expectAt(positions(*t.graph()), where);
    // The kind text alone is not enough: the nodes themselves must have become free spline nodes.
    for (const TsFwPositionGraphNode* n : t.graph()->nodeList())
        EXPECT_EQ(n->isA(), TsFwFloatSplineGNode::desc());
}

// A copy of the input keeps its ties; so does the path's record; the conversion to
// control points keeps the first and last ties, and back to fit points again.
TEST_F(SplineTieFixture, CopiesRecordsAndConversionsKeepTheTies)
{
    // This is where row 4 lands once row 0 is tied (20,0,0 plus 10,10,0), so the second tie fits
    // the spline without displacing it. It is made before the input so that it is offered.
    const TsDbObjectId end = addSketchedWorkPoint(plane.id(), TsGeMatrix3d(), P(30, 10, 0));
    TsFwSplinePath3dTraits t = wave();
    TsFwDGraphAsTable* table = tableOf(t);
    ASSERT_EQ(tie(table, 0, 1, point), Fw::eOk);
    ASSERT_EQ(write(table, 2, 1, "1"), Fw::eOk);
    ASSERT_EQ(tie(table, 4, 1, end), Fw::eOk);

    TsFwSplinePath3dTraits copy = t;
    TsFwDGraphAsTable* copied = tableOf(copy);
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(read(copied, row, 1), read(table, row, 1)) << row;
    EXPECT_EQ(read(copied, 2, 3), read(table, 2, 3));
    expectAt(positions(*copy.graph()), positions(*t.graph()));
    // An offset of 7 moves only the copy's row 2, to x 17; the original keeps its offset of 10.
    ASSERT_EQ(write(copied, 2, 3, "7"), Fw::eOk);
    EXPECT_NE(read(table, 2, 3), "7") << "the copy owns its graph";

    DbRef<TsFwPath3dFeat> made;
    ASSERT_EQ(TsFwPath3dFeat::make(t, made), Fw::eOk);
    ASSERT_EQ(update(), Fw::eOk);
    {
        DbRef<TsFwPath3dFeat> p(made.id(), TsDb::kForRead);
        const auto* path = static_cast<const TsFwSplinePath3d*>(p->path());
        // The fields go out to one filer and its buffer is read by a second one into a fresh path
        // object, so the node classes checked below come from the record alone.
        TsDbDwgFiler out(TsDb::kFileFiler, db);
        ASSERT_EQ(path->dwgOutFields(&out), Tsrn::eOk);
        TsDbDwgFiler in(TsDb::kFileFiler, db);
        in.setBuffer(out.buffer());
        TsFwSplinePath3d back;
        ASSERT_EQ(back.dwgInFields(&in), Tsrn::eOk);
        ASSERT_EQ(back.graph().numNodes(), 5);
        EXPECT_EQ(back.graph().nodeList()[0]->isA(), TsFwCnstrFeatPntGNode::desc());
        EXPECT_EQ(back.graph().nodeList()[2]->isA(), TsFwCnstrRelativeGNode::desc());
        EXPECT_EQ(back.graph().nodeList()[4]->isA(), TsFwCnstrFeatPntGNode::desc());
        std::vector<TsDbObjectId> consumed;
        ASSERT_EQ(path->getConsumedSketch(consumed), Fw::eOk);
        // The consumed work points come in row order, and the relative row 2 adds none.
        EXPECT_EQ(consumed, (std::vector<TsDbObjectId>{point, end}));
    }

    ASSERT_EQ(t.convertToControlPts(), Fw::eOk);
    // The number of control points is not fixed by the test, so the last row is taken from the
    // graph.
    const int last = t.graph()->numNodes() - 1;
    EXPECT_EQ(read(table, 0, 1), "   0");
    EXPECT_EQ(read(table, last, 1), "   0");
    EXPECT_EQ(read(table, 1, 1), "   2");
    EXPECT_LT(t.graph()->nodeList()[0]->position().distanceTo(P(10, 10, 0)), 1e-9);
    ASSERT_EQ(t.convertToFitPtsUsingNumberPts(6), Fw::eOk);
    ASSERT_EQ(table->getNumRows(), 6);
    EXPECT_EQ(read(table, 0, 1), "   0");
    EXPECT_EQ(read(table, 5, 1), "   0");
    TsFwFeatPntCell cell;
    // The kind shows only that the row is tied; this checks that it is still tied to end and not
    // to the first work point.
    ASSERT_EQ(table->getCellAt(5, 2, cell), Fw::eOk);
    EXPECT_EQ(cell.getFeature().id(), end);
    // The edited input applies: the path keeps its two ties.
    {
        // The path is closed at the end of this block, before the model update. It was made with
        // five nodes, so the six found afterwards show that the converted input replaced its
        // graph.
        DbRef<TsFwPath3dFeat> p(made.id(), TsDb::kForWrite);
        ASSERT_EQ(p->applyTraits(t), Fw::eOk);
    }
    ASSERT_EQ(update(), Fw::eOk);
    DbRef<TsFwPath3dFeat> p(made.id(), TsDb::kForRead);
    EXPECT_EQ(pathGraph(p).numNodes(), 6);
    EXPECT_TRUE(p->hasPredecessor(point));
    EXPECT_TRUE(p->hasPredecessor(end));
}

} // namespace
