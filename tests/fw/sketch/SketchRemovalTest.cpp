// Nodes leaving a sketch (deletion, erasure and their clean-up, suppression of
// model geometry) and the audit that repairs a damaged group.
#include "SketchFixture.h"

#include "sketch/TsFwConstrainedSketch.h"

#include <tsme/TsMeAuditContext.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <functional>

using GeomRef = DbRef<TsFwConstrainedGeometry>;
using ConsRef = DbRef<TsFwGeomConstraint>;

namespace {
template <class Fn>
auto withGroup(SketchFixture& f, Fn fn)
{
    DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForWrite);
    return fn(g.get());
}
bool member(SketchFixture& f, const TsDbObjectId& id)
{
    DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForRead);
    return g->getGraphNodes().contains(id);
}
} // namespace

// Which nodes a removal takes along: model geometry left without constraints
// goes with an erased constraint, sketch geometry stays; deleting without
// erase keeps every geometry.
TEST(SketchRemoval, RemovalsTakeAlongWhatOnlyExistedForThem)
{
    struct Case {
        const char* name;
        bool readOnly;
        int erase;
        bool pointStays;
    };
    for (const Case& c : {Case{"model point, erased", true, 1, false}, Case{"model point, deleted", true, 0, true},
                          Case{"sketch point, erased", false, 1, true}}) {
        SCOPED_TRACE(c.name);
        SketchFixture f;
        const GeomRef p = f.addPoint(1, 2, c.readOnly), q = f.addPoint(3, 4);
        const ConsRef k(f.constrain<TsFwPointCoincidenceConstr>(p, q));
        EXPECT_EQ(withGroup(f, [&](TsFwConstraintGroup* g) { return g->eraseConstraintNode(k, c.erase); }), Fw::eOk);
        EXPECT_FALSE(member(f, k.id()));
        EXPECT_EQ(k.id().isErased(), c.erase != 0);
        EXPECT_EQ(member(f, p.id()), c.pointStays);
        EXPECT_EQ(p.id().isErased(), !c.pointStays);
        EXPECT_TRUE(member(f, q.id()));
        DbRef<TsFwConstrainedGeometry> qq(q.id(), TsDb::kForRead);
        EXPECT_EQ(qq->numAdjacentNodes(), 0);
    }

    // A geometry goes with all its constraints; the rest still solves.
    SketchFixture f;
    const GeomRef a = f.addPoint(1, 2), b = f.addPoint(3, 4), line = f.addLine(0, 0, 1, 1);
    const ConsRef fix(f.constrain<TsFwFixedConstraint>(a));
    const ConsRef on(f.constrain<TsFwPointCurveConstr>(a, line)), h(f.constrain<TsFwHorizontalConstr>(line));
    f.constrain<TsFwPointCoincidenceConstr>(a, b);
    const int before = f.graphSize();
    EXPECT_EQ(withGroup(f, [&](TsFwConstraintGroup* g) { return g->eraseGeometryNode(line); }), Fw::eOk);
    EXPECT_EQ(f.graphSize(), before - 3);
    EXPECT_TRUE(on.id().isErased() && h.id().isErased() && line.id().isErased());
    EXPECT_EQ(solveConstraintGroup(f.groupRef(), false), Fw::eOk);
    EXPECT_EQ(f.pointOf(b), f.pointOf(a));
    // Without the fix the sketch is free again: the solver let the point go.
    EXPECT_EQ(withGroup(f, [&](TsFwConstraintGroup* g) { return g->eraseConstraintNode(fix, 1); }), Fw::eOk);
    EXPECT_EQ(solveConstraintGroup(f.groupRef(), false), Fw::eUnderConstrained);
}

// Model geometry and its constraints leave the solver while suppressed and
// come back; other geometry cannot be suppressed.
TEST(SketchRemoval, SuppressedModelGeometryStopsPullingAndComesBack)
{
    SketchFixture f;
    const GeomRef model = f.addPoint(5, 5, true), free = f.addPoint(1, 1), other = f.addPoint(2, 2);
    f.constrain<TsFwPointCoincidenceConstr>(model, free);
    EXPECT_EQ(withGroup(f, [&](TsFwConstraintGroup* g) { return g->suppressGeometryNode(other); }), Fw::eGenericError);
    EXPECT_EQ(withGroup(f, [&](TsFwConstraintGroup* g) { return g->suppressGeometryNode(model); }), Fw::eOk);
    EXPECT_TRUE(member(f, model.id()));
    EXPECT_EQ(solveConstraintGroup(f.groupRef(), false), Fw::eUnderConstrained);
    EXPECT_EQ(f.pointOf(free), TsGePoint3d(1, 1, 0));
    EXPECT_EQ(withGroup(f, [&](TsFwConstraintGroup* g) { return g->unsuppressGeometryNode(model); }), Fw::eOk);
    EXPECT_EQ(solveConstraintGroup(f.groupRef(), false), Fw::eUnderConstrained);
    EXPECT_EQ(f.pointOf(free), TsGePoint3d(5, 5, 0));
}

// A group damaged in the drawing is repaired by the audit; afterwards it solves.
TEST(SketchAudit, DamagedGroupsAreRepaired)
{
    struct Case {
        const char* name;
        // Damages the group; answers the node the audit must take out (null: none).
        std::function<TsDbObjectId(SketchFixture&)> damage;
        int result;
        bool countMessage;
    };
    const Case cases[] = {
        {"sound", [](SketchFixture&) { return TsDbObjectId(); }, 0, false},
        {"a member that is no sketch node",
         [](SketchFixture& f) {
             auto* p = new TestSketchPoint;
             TsDbObjectId id;
             f.db->addTsDbObject(id, p);
             p->close();
             DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForWrite);
             g->addGraphNode(id);
             return id;
         },
         1, false},
        {"geometry whose record is gone",
         [](SketchFixture& f) {
             const GeomRef extra = f.addPoint(7, 7);
             DbRef<TsFwConstrainedGeometry> n(extra.id(), TsDb::kForRead);
             DbRef<TsFwVirtualGeometry> r(n->refTsFwVirtualGeometry().id(), TsDb::kForWrite);
             r->erase();
             return extra.id();
         },
         1, false},
        {"a constraint that lost its geometry",
         [](SketchFixture& f) {
             const GeomRef x = f.addPoint(7, 7), y = f.addPoint(8, 8);
             const TsDbObjectId c = f.constrain<TsFwPointCoincidenceConstr>(x, y);
             f.constrain<TsFwFixedConstraint>(x);
             DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForWrite);
             g->deleteGraphNode(y.id()); // the constraint still names it
             return c;
         },
         0, true},
        {"the horizontal datum line missing",
         [](SketchFixture& f) {
             DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForWrite);
             const TsDbObjectId datum = g->refHorizontalDatum().id();
             g->deleteGraphNode(datum);
             return datum;
         },
         1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SketchFixture f;
        const GeomRef a = f.addPoint(1, 2), line = f.addLine(0, 1, 1, 0.3);
        f.constrain<TsFwFixedConstraint>(a);
        f.constrain<TsFwHorizontalConstr>(line);
        f.constrain<TsFwPointCurveConstr>(a, line);
        const TsDbObjectId gone = c.damage(f);
        TsRnOutput::instance().clear();
        TsMeAuditContext context;
        DbRef<TsFwFeature> sketch;
        EXPECT_EQ(withGroup(f, [&](TsFwConstraintGroup* g) { return g->audit(context, sketch); }), c.result);
        const std::string said = TsRnOutput::instance().text();
        EXPECT_EQ(said.find("Attempting to recover") != std::string::npos, c.result != 0) << said;
        EXPECT_EQ(said.find("1 Incomplete dimensional constraint") != std::string::npos, c.countMessage) << said;
        EXPECT_EQ(context.numErrors() > 0, c.result != 0 || c.countMessage);
        EXPECT_EQ(context.numErrors(), context.numFixes());
        if (!gone.isNull())
            EXPECT_FALSE(member(f, gone));
        // Removals under the audit leave the solver alone: it is made again.
        EXPECT_EQ(withGroup(f, [](TsFwConstraintGroup* g) { return g->hasDimensionSystem(); }), gone.isNull());
        // The repaired sketch solves: the line through the fixed point is horizontal.
        EXPECT_EQ(solveConstraintGroup(f.groupRef(), false), Fw::eOk);
        EXPECT_NEAR(f.lineOf(line).direction().y, 0.0, 1e-9);
        DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForRead);
        EXPECT_TRUE(member(f, g->refHorizontalDatum().id()));
        // A second audit finds nothing.
        g.release();
        TsMeAuditContext again;
        EXPECT_EQ(withGroup(f, [&](TsFwConstraintGroup* gg) { return gg->audit(again, sketch); }), 0);
        EXPECT_EQ(again.numErrors(), 0);
    }
}

// Undo brings erased geometry back with its constraints, and the solver with them.
TEST(SketchRemoval, UndoRestoresErasedGeometry)
{
    SketchFixture f;
    const GeomRef a = f.addPoint(1, 2), line = f.addLine(0, 0, 1, 1);
    f.constrain<TsFwFixedConstraint>(a);
    const ConsRef on(f.constrain<TsFwPointCurveConstr>(a, line)), h(f.constrain<TsFwHorizontalConstr>(line));
    const int before = f.graphSize();
    f.db->clearUndo();
    f.db->beginUndoStep();
    EXPECT_EQ(withGroup(f, [&](TsFwConstraintGroup* g) { return g->eraseGeometryNode(line); }), Fw::eOk);
    f.db->endUndoStep();
    ASSERT_EQ(f.graphSize(), before - 3);
    ASSERT_EQ(f.db->undo(), Tsrn::eOk);
    EXPECT_EQ(f.graphSize(), before);
    EXPECT_FALSE(line.id().isErased() || on.id().isErased() || h.id().isErased());
    EXPECT_EQ(solveConstraintGroup(f.groupRef(), false), Fw::eOk);
    EXPECT_NEAR(f.lineOf(line).direction().y, 0.0, 1e-9);
    EXPECT_NEAR(f.lineOf(line).pointOnLine().y, 2.0, 1e-9);
}
