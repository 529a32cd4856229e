// Undo of what changes a sketch: a constraint added and a solve are taken
// back exactly, and the solver object follows the restored graph.
#include "SketchFixture.h"

#include <gtest/gtest.h>

using GeomRef = DbRef<TsFwConstrainedGeometry>;

namespace {
bool same(const TsGePoint3d& p, const TsGePoint3d& q) { return p.x == q.x && p.y == q.y && p.z == q.z; }
bool same(const TsGeVector3d& p, const TsGeVector3d& q) { return p.x == q.x && p.y == q.y && p.z == q.z; }
} // namespace

TEST(SketchUndo, AnAddedConstraintAndASolveAreTakenBackExactly)
{
    SketchFixture f;
    // A line of the kind that files its point and direction as they are.
    TsDbObjectId record, node;
    auto* l = new TsFwVirtualReferenceLine(TsGeLine3d(TsGePoint3d(0.125, 1.375, 0), TsGeVector3d(1, 0.3, 0)));
    f.db->addTsDbObject(record, l);
    l->close();
    auto* n = new TsFwConstrainedLine(DbRef<TsFwVirtualLine>(record));
    f.db->addTsDbObject(node, n);
    n->close();
    {
        DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForWrite);
        ASSERT_EQ(g->addGeometryNode(GeomRef(node)), Fw::eOk);
    }
    const GeomRef line(node);
    const GeomRef a = f.addPoint(1.5, 2.25), b = f.addPoint(3.75, 4.5);
    f.constrain<TsFwFixedConstraint>(a);
    ASSERT_EQ(solveConstraintGroup(f.groupRef(), false), Fw::eUnderConstrained);
    const TsGeLine3d lineBefore = f.lineOf(line);
    const TsGePoint3d bBefore = f.pointOf(b);
    const int nodesBefore = f.graphSize();
    f.db->clearUndo();

    // A coincidence added and solved in one step moves b onto a.
    f.db->beginUndoStep();
    const TsDbObjectId c = f.newConstraint<TsFwPointCoincidenceConstr>();
    ASSERT_EQ(checkAndAddConstraint(DbRef<TsFwGeomConstraint>(c), a, b, f.groupRef(), 1, 1, 1), Fw::eOk);
    ASSERT_EQ(solveConstraintGroup(f.groupRef(), false), Fw::eUnderConstrained);
    f.db->endUndoStep();
    EXPECT_EQ(f.pointOf(b), f.pointOf(a));
    EXPECT_EQ(f.graphSize(), nodesBefore + 1);

    // A horizontal constraint solved in a second step turns the line.
    f.db->beginUndoStep();
    f.constrain<TsFwHorizontalConstr>(line);
    ASSERT_EQ(solveConstraintGroup(f.groupRef(), false), Fw::eUnderConstrained);
    f.db->endUndoStep();
    EXPECT_NE(f.lineOf(line).direction(), lineBefore.direction());

    ASSERT_EQ(f.db->undo(), Tsrn::eOk);
    EXPECT_TRUE(same(f.lineOf(line).pointOnLine(), lineBefore.pointOnLine()));
    EXPECT_TRUE(same(f.lineOf(line).direction(), lineBefore.direction()));
    EXPECT_EQ(f.graphSize(), nodesBefore + 1);
    ASSERT_EQ(f.db->undo(), Tsrn::eOk);
    EXPECT_TRUE(same(f.pointOf(b), bBefore)); // exactly, not within a tolerance
    EXPECT_EQ(f.graphSize(), nodesBefore);
    EXPECT_TRUE(c.isErased());

    // The solver rebuilt from the restored graph knows no coincidence: b stays put.
    ASSERT_EQ(solveConstraintGroup(f.groupRef(), false), Fw::eUnderConstrained);
    EXPECT_TRUE(same(f.pointOf(b), bBefore));
    DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForRead);
    int first = 0, missing = 0, second = 0;
    EXPECT_EQ(g->balance(first, missing, second, nullptr), Fw::eUnderConstrained);
    EXPECT_EQ(missing, 4); // b and the free line (a is fixed)
}
