// Re-defining a sketch from a new selection of curves: the geometry still
// there keeps its node objects, constraints move onto it, constraints on
// geometry that is gone find no place, loops keep their numbers, and the
// sketch still makes its sheets.
#include "PartTestSupport.h"
#include "SketchFixture.h"

#include "app/TsFwAppl.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "profile/TsFwClosedProfile2d.h"
#include "profile/TsFwProfileDescriptor.h"
#include "sketch/SketchMigration.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwDimensionHelperPoint.h"
#include "sketch/TsFwConstrainedSegmentedSpline.h"
#include "sketch/TsFwConstrainedSplineSegment.h"
#include "sketch/TsFwDistanceConstr.h"
#include "sketch/TsFwVirtualBoundedSplineTsrn.h"
#include "sketch/TsFwVirtualSplineSegment.h"
#include "sketch/TsFwImplicitConstr.h"
#include "sketch/TsFwOrdinateDistanceConstr.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamMgr.h"
#include "sketch/commands/FwSketchCommand.h"
#include "sketch/commands/FwSketchFromSelection.h"
#include "sketch/commands/FwSketchRedefine.h"

#include <gkr/api.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDbCircle.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsdb/entities/TsDbSpline.h>
#include <tsme/TsImSysVarManager.h>
#include <tsme/TsMeDGrNode.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

namespace {
struct MigrationFixture : PartFixture {
    MigrationFixture()
    {
        static const bool registered = (TsFwClosedProfile2d::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
        EXPECT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
        appl->setActivePart(TsFwPartInstance(DbRef__TsFwPart(part)), 0);
        // Only the topological constraints are inferred: those the tests add stay independent.
        DbRef<TsImSysVarManager> vars(appl->sysVarMgr().id(), TsDb::kForWrite);
        EXPECT_EQ(vars->writeIntSysVar("KVRULEMODE", 0), 0);
        TsRnOutput::instance().clear();
    }
    TsDbObjectId line(double x0, double y0, double x1, double y1, double z = 0)
    {
        TsDbBlockTableRecord* ms = nullptr;
        tsdbOpenObject(ms, db->modelSpaceId(), TsDb::kForWrite);
        TsDbObjectId id;
        auto* e = new TsDbLine(TsGePoint3d(x0, y0, z), TsGePoint3d(x1, y1, z));
        ms->appendTsDbEntity(id, e);
        e->close();
        ms->close();
        return id;
    }
    TsDbObjectId groupOf(const DbRef<TsFwClosedProfile2d>& s) const
    {
        return DbRef<TsFwClosedProfile2d>(s.id(), TsDb::kForRead)->refConstraintGroup().id();
    }
    // The geometry node of the group standing for the host entity.
    TsDbObjectId nodeOf(const TsDbObjectId& group, const TsDbObjectId& entity) const
    {
        return DbRef<TsFwConstraintGroup>(group, TsDb::kForRead)->refFindHostEntity(entity).id();
    }
    // A constraint of kind C on the nodes, added to the group.
    template <class C>
    TsDbObjectId constrain(const TsDbObjectId& group, const TsDbObjectId& a, const TsDbObjectId& b = TsDbObjectId())
    {
        auto* c = new C;
        TsDbObjectId id;
        db->addTsDbObject(id, c);
        c->close();
        DbRef<TsFwConstraintGroup> g(group, TsDb::kForWrite);
        EXPECT_EQ(g->addConstraintNode(DbRef<TsFwGeomConstraint>(id), DbRef<TsFwConstrainedGeometry>(a),
                                       DbRef<TsFwConstrainedGeometry>(b), nullptr, true),
                  Fw::eOk);
        return id;
    }
    TsDbObjectId pointAt(const TsDbObjectId& group, double x, double y) const
    {
        return DbRef<TsFwConstraintGroup>(group, TsDb::kForRead)->refFindPoint(TsGePoint3d(x, y, 0), 1e-6).id();
    }
    bool inGroup(const TsDbObjectId& group, const TsDbObjectId& node) const
    {
        DbRef<TsFwConstraintGroup> g(group, TsDb::kForRead);
        return g.isOpen() && g->getGraphNodes().contains(node);
    }
    double area(const DbRef<TsFwClosedProfile2d>& sketch)
    {
        DbRef<TsFwClosedProfile2d> s(sketch.id(), TsDb::kForWrite);
        ENTITY_LIST sheets;
        EXPECT_EQ(s->getLaminarBodies(sheets, false, nullptr), Fw::eOk);
        double total = 0;
        for (ENTITY* e = sheets.first(); e; e = sheets.next()) {
            double a = 0, acc = 0;
            api_ent_area(e, 1e-6, a, acc);
            total += a;
            api_del_entity(e);
        }
        return total;
    }
};
} // namespace

// The same four lines of a square again, and a notch put in place of its right
// side: the geometry still there keeps its nodes and constraints, a constraint
// on the line that went finds no place, and the sketch makes the new region.
TEST(SketchMigration, RedefinedSketchKeepsItsNodesAndConstraints)
{
    struct Case {
        const char* name;
        bool notch;
        double area;
    } const cases[] = {{"same curves", false, 4.0}, {"right side replaced by a notch", true, 5.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MigrationFixture f;
        const TsDbObjectId bottom = f.line(0, 0, 2, 0), right = f.line(2, 0, 2, 2), top = f.line(2, 2, 0, 2),
                           left = f.line(0, 2, 0, 0);
        DbRef<TsFwClosedProfile2d> sketch;
        ASSERT_EQ(makeSketchFromCurves({bottom, right, top, left}, sketch), Fw::eOk);
        const TsDbObjectId oldGroup = f.groupOf(sketch);
        const TsDbObjectId bottomNode = f.nodeOf(oldGroup, bottom), rightNode = f.nodeOf(oldGroup, right);
        const TsDbObjectId corner = f.pointAt(oldGroup, 0, 0);
        const TsDbObjectId keptFix = f.constrain<TsFwFixedConstraint>(oldGroup, corner);
        const TsDbObjectId lostFix = f.constrain<TsFwFixedConstraint>(oldGroup, rightNode);

        std::vector<TsDbObjectId> curves = {bottom, top, left};
        if (c.notch) {
            curves.push_back(f.line(2, 0, 3, 1));
            curves.push_back(f.line(3, 1, 2, 2));
        } else {
            curves.push_back(right);
        }
        DbRef<TsFwClosedProfile2d> found;
        ASSERT_EQ(getExistingSketch(curves, found), Fw::eOk);
        ASSERT_EQ(found.id(), sketch.id());
        ASSERT_EQ(redefineSketchFromCurves(sketch, curves), Fw::eOk) << TsRnOutput::instance().text();

        const TsDbObjectId newGroup = f.groupOf(sketch);
        EXPECT_NE(newGroup, oldGroup);
        EXPECT_TRUE(oldGroup.isErased());
        // The node objects of the bottom line and its corner live on in the
        // new group, the corner under its fix.
        EXPECT_EQ(f.nodeOf(newGroup, bottom), bottomNode);
        EXPECT_EQ(f.pointAt(newGroup, 0, 0), corner);
        ASSERT_TRUE(f.inGroup(newGroup, keptFix));
        EXPECT_TRUE(DbRef<TsFwGeomConstraint>(keptFix, TsDb::kForRead)->adjacentNodes().contains(corner));
        EXPECT_EQ(f.inGroup(newGroup, lostFix), !c.notch);
        EXPECT_EQ(lostFix.isErased(), c.notch);
        // The loop refers to the kept nodes and keeps its number.
        {
            DbRef<TsFwClosedProfile2d> s(sketch.id(), TsDb::kForRead);
            ASSERT_EQ(s->ptrlstProfiles().size(), 1u);
            const TsFwProfileDescriptor* loop = s->ptrlstProfiles()[0];
            EXPECT_EQ(loop->getLoopIndex(), 0);
            EXPECT_GE(loop->geometry().find(bottomNode), 0);
            EXPECT_EQ(loop->isValid(), 1);
        }
        EXPECT_NEAR(f.area(sketch), c.area, 1e-6);
    }
}

// Curves of two sketches cannot re-define one of them.
TEST(SketchMigration, CurvesOfTwoSketchesAreRefused)
{
    MigrationFixture f;
    const std::vector<TsDbObjectId> a = {f.line(0, 0, 1, 0), f.line(1, 0, 0, 1), f.line(0, 1, 0, 0)};
    const std::vector<TsDbObjectId> b = {f.line(5, 0, 6, 0), f.line(6, 0, 5, 1), f.line(5, 1, 5, 0)};
    DbRef<TsFwClosedProfile2d> sa, sb;
    ASSERT_EQ(makeSketchFromCurves(a, sa), Fw::eOk);
    ASSERT_EQ(makeSketchFromCurves(b, sb), Fw::eOk);
    DbRef<TsFwClosedProfile2d> found;
    EXPECT_EQ(getExistingSketch({a[0], b[0]}, found), Fw::eGenericError);
    EXPECT_TRUE(found.isNull());
    EXPECT_NE(TsRnOutput::instance().text().find("more than one existing sketch"), std::string::npos);
}

// Loop numbers: one loop to one takes the old number; otherwise matched loops
// keep theirs and new ones count on above the highest old number.
TEST(SketchMigration, LoopsKeepTheirNumbers)
{
    struct FakeLoop : FwSketchLoop {
        FakeLoop(int index, int key) : mIndex(index), mKey(key) {}
        int loopIndex() const override { return mIndex; }
        void assignLoopIndex(int i) override { mIndex = i; }
        int matchesLoop(const FwSketchLoop& old, int) const override
        {
            return static_cast<const FakeLoop&>(old).mKey == mKey ? 1 : 0;
        }
        void carryIndicesTo(FwSketchLoop&, TsFwConstrainedGeometryTsMeDbRefArray&,
                            TsFwConstrainedGeometryTsMeDbRefArray&) const override
        {
            ++carried;
        }
        int replaceLoopGeometry(const DbRef<TsFwConstrainedGeometry>&, const DbRef<TsFwConstrainedGeometry>&) override
        {
            return 0;
        }
        int mIndex, mKey;
        mutable int carried = 0;
    };
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> olds; // (index, key)
        std::vector<int> newKeys;
        std::vector<int> expected;
    } const cases[] = {
        {"one to one, no match needed", {{7, 1}}, {2}, {7}},
        {"three old, four new, two match", {{0, 1}, {4, 2}, {1, 3}}, {9, 3, 8, 1}, {5, 1, 6, 0}},
        {"no old loop", {}, {1, 2}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GraphFixture g;
        TsDbObjectId ids[2];
        for (TsDbObjectId& id : ids) {
            auto* grp = new TsFwConstraintGroup(TsGeMatrix3d(), TsGeMatrix3d());
            ASSERT_EQ(grp->addToDatabaseWithDatums(g.db, id), Tsrn::eOk);
            grp->close();
        }
        std::vector<FakeLoop> olds, news;
        for (auto [i, k] : c.olds)
            olds.emplace_back(i, k);
        for (int k : c.newKeys)
            news.emplace_back(0, k);
        FwSketchLoopList o, n;
        for (auto& l : olds)
            o.push_back(&l);
        for (auto& l : news)
            n.push_back(&l);
        ASSERT_EQ(migrateConstraintGroup(DbRef<TsFwConstraintGroup>(ids[1]), DbRef<TsFwConstraintGroup>(ids[0]), n, o),
                  1);
        for (std::size_t i = 0; i < news.size(); ++i)
            EXPECT_EQ(news[i].loopIndex(), c.expected[i]) << i;
        if (c.olds.size() == 1 && c.newKeys.size() == 1)
            EXPECT_EQ(olds[0].carried, 1);
    }
}

// The sketch's class plumbing: a profile finds its loops with a status, the
// field copy takes the sketch plane and flags but never the group, and the
// reference scan names the plane and the group.
TEST(SketchMigration, ProfileStatusFieldCopyAndReferences)
{
    MigrationFixture f;
    const std::vector<TsDbObjectId> square = {f.line(0, 0, 1, 0), f.line(1, 0, 1, 1), f.line(1, 1, 0, 1),
                                              f.line(0, 1, 0, 0)};
    // Two levels, so each sketch has a plane of its own for the copy to replace.
    const std::vector<TsDbObjectId> other = {f.line(5, 0, 6, 0, 2), f.line(6, 0, 5, 1, 2), f.line(5, 1, 5, 0, 2)};
    DbRef<TsFwClosedProfile2d> a, b;
    ASSERT_EQ(makeSketchFromCurves(square, a), Fw::eOk);
    ASSERT_EQ(makeSketchFromCurves(other, b), Fw::eOk);
    const TsDbObjectId groupA = f.groupOf(a), groupB = f.groupOf(b);

    DbRef<TsFwClosedProfile2d> sa(a.id(), TsDb::kForWrite);
    FwSketchLoopList loops;
    EXPECT_EQ(sa->selectProfileWithStatus(DbRef<TsFwConstraintGroup>(groupA), loops), Fw::eOk);
    EXPECT_EQ(loops.size(), 1u);
    for (FwSketchLoop* l : loops)
        delete l;
    loops.clear();
    // A group of one open chain has no loop.
    DbRef<TsFwConstraintGroup> open;
    ASSERT_EQ(makeConstraintGroupForSketch(std::vector<TsDbObjectId>{f.line(0, 5, 1, 5), f.line(1, 5, 1, 6)},
                                           TsGeMatrix3d(), open),
              Fw::eOk);
    EXPECT_EQ(sa->selectProfileWithStatus(open, loops), Fw::eGenericError);
    EXPECT_TRUE(loops.empty());

    std::vector<TsDbObjectId> refs;
    sa->TsFwConstrainedSketch::scanRefs(refs);
    EXPECT_EQ(refs, (std::vector<TsDbObjectId>{sa->sketchPlane(), groupA}));

    DbRef<TsFwClosedProfile2d> sb(b.id(), TsDb::kForRead);
    const TsDbObjectId planeB = sb->sketchPlane();
    sb.release();
    sa->toggleTransientFlag(1);
    sb.open(TsDb::kForWrite);
    EXPECT_EQ(sb->copyFields(*sa.get()), Tsrn::eOk);
    EXPECT_EQ(sb->sketchPlane(), sa->sketchPlane());
    EXPECT_NE(sb->sketchPlane(), planeB);
    EXPECT_EQ(sb->getTransientFlag() & 1, 1);
    EXPECT_EQ(sb->refConstraintGroup().id(), groupB);
}

// An old datum point without a partner: the new group is held at its fixed
// point, here the centre of its only circle, fixed by a new fix constraint.
TEST(SketchMigration, AnUnpairedDatumPointGivesWayToTheNewGroupsFixedPoint)
{
    MigrationFixture f;
    DbRef<TsFwClosedProfile2d> square;
    ASSERT_EQ(makeSketchFromCurves({f.line(0, 0, 1, 0), f.line(1, 0, 1, 1), f.line(1, 1, 0, 1), f.line(0, 1, 0, 0)},
                                   square),
              Fw::eOk);
    const TsDbObjectId oldGroup = f.groupOf(square);
    {
        DbRef<TsFwConstraintGroup> g(oldGroup, TsDb::kForWrite);
        g->setStoredDatumPoint(g->refFindPoint(TsGePoint3d(0, 0, 0), 1e-6).id());
    }
    TsDbObjectId circle;
    {
        TsDbBlockTableRecord* ms = nullptr;
        tsdbOpenObject(ms, f.db->modelSpaceId(), TsDb::kForWrite);
        auto* e = new TsDbCircle(TsGePoint3d(7, 3, 0), TsGeVector3d(0, 0, 1), 2);
        ms->appendTsDbEntity(circle, e);
        e->close();
        ms->close();
    }
    DbRef<TsFwConstraintGroup> newGroup;
    ASSERT_EQ(makeConstraintGroupForSketch(std::vector<TsDbObjectId>{circle}, TsGeMatrix3d(), newGroup), Fw::eOk);
    FwSketchLoopList none;
    ASSERT_EQ(migrateConstraintGroup(newGroup, DbRef<TsFwConstraintGroup>(oldGroup), none, none), 1);
    DbRef<TsFwConstraintGroup> g(newGroup.id(), TsDb::kForRead);
    const TsDbObjectId datum = g->refDatumPoint().id();
    ASSERT_FALSE(datum.isNull());
    DbRef<TsFwConstrainedPoint> p(datum, TsDb::kForRead);
    EXPECT_EQ(p->thePoint(), TsGePoint3d(7, 3, 0));
    bool fixed = false;
    for (int i = 0; i < p->adjacentNodes().length(); ++i)
        fixed = fixed || TsFwFixedConstraint::cast(tsmePeekObject(p->adjacentNodes()[i].id())) != nullptr;
    EXPECT_TRUE(fixed);
}

// Constraints the new group inferred between paired geometry stay only where
// the old sketch had one of the same class: a sketch made without horizontal
// and vertical rules keeps none after re-definition with the rules on.
TEST(SketchMigration, InferredConstraintsStayOnlyWhereTheOldSketchHadThem)
{
    for (const int oldRules : {0, 1}) {
        SCOPED_TRACE(oldRules);
        MigrationFixture f;
        const auto rules = [&](int on) {
            DbRef<TsFwAppl> appl = TsFwAppl::getAppl(f.db);
            ASSERT_EQ(appl.open(TsDb::kForRead), Tsrn::eOk);
            DbRef<TsImSysVarManager> vars(appl->sysVarMgr().id(), TsDb::kForWrite);
            ASSERT_EQ(vars->writeIntSysVar("KVRULEMODE", on), 0);
        };
        const std::vector<TsDbObjectId> square = {f.line(0, 0, 1, 0), f.line(1, 0, 1, 1), f.line(1, 1, 0, 1),
                                                  f.line(0, 1, 0, 0)};
        rules(oldRules);
        DbRef<TsFwClosedProfile2d> sketch;
        ASSERT_EQ(makeSketchFromCurves(square, sketch), Fw::eOk);
        rules(1);
        ASSERT_EQ(redefineSketchFromCurves(sketch, square), Fw::eOk);
        DbRef<TsFwConstraintGroup> g(f.groupOf(sketch), TsDb::kForRead);
        TsFwGeomConstraintTsMeDbRefArray all;
        g->getConstraintNodes(all);
        int axial = 0;
        for (int i = 0; i < all.length(); ++i) {
            const TsDbObject* c = tsmePeekObject(all[i].id());
            axial += TsFwHorizontalConstr::cast(c) != nullptr || TsFwVerticalConstr::cast(c) != nullptr ? 1 : 0;
        }
        EXPECT_EQ(axial, oldRules != 0 ? 4 : 0);
    }
}

// Pairing: each curve of a host entity the new selection kept pairs with the
// new curve of that entity, in the old group's order; nothing else pairs (the
// points of curve ends have no origin of their own).
TEST(SketchMigration, OnlyGeometryWithAnOriginPairs)
{
    MigrationFixture f;
    const std::vector<TsDbObjectId> square = {f.line(0, 0, 1, 0), f.line(1, 0, 1, 1), f.line(1, 1, 0, 1),
                                              f.line(0, 1, 0, 0)};
    DbRef<TsFwConstraintGroup> oldGroup, newGroup;
    ASSERT_EQ(makeConstraintGroupForSketch(square, TsGeMatrix3d(), oldGroup), Fw::eOk);
    ASSERT_EQ(makeConstraintGroupForSketch({square[0], square[2]}, TsGeMatrix3d(), newGroup), Fw::eOk);
    FwGeometryPairs oldMatched, newMatched;
    findMatchingConstrainedGeometry(oldGroup, newGroup, oldMatched, newMatched);
    ASSERT_EQ(oldMatched.length(), 2);
    ASSERT_EQ(newMatched.length(), 2);
    for (int i = 0; i < 2; ++i) {
        const TsDbObjectId entity = square[i == 0 ? 0 : 2];
        EXPECT_EQ(oldMatched[i].id(), f.nodeOf(oldGroup.id(), entity));
        EXPECT_EQ(newMatched[i].id(), f.nodeOf(newGroup.id(), entity));
    }
}

// A symmetry whose first point is a linear-diameter symmetry point (it has no
// origin, so it never pairs) gets a copy of that point in the new group to
// pair with: the symmetry moves over, its point node living on in the new
// group at the same place; the corner and the axis pair as usual.
TEST(SketchMigration, ASymmetryPointIsCopiedIntoTheNewGroup)
{
    MigrationFixture f;
    const std::vector<TsDbObjectId> square = {f.line(0, 0, 2, 0), f.line(2, 0, 2, 2), f.line(2, 2, 0, 2),
                                              f.line(0, 2, 0, 0)};
    DbRef<TsFwClosedProfile2d> sketch;
    ASSERT_EQ(makeSketchFromCurves(square, sketch), Fw::eOk);
    const TsDbObjectId oldGroup = f.groupOf(sketch);
    // (4, 0) mirrors the corner (0, 0) about the right side x = 2.
    TsDbObjectId record, oldPoint;
    auto* r = new TsFwLinearDiaSymmetryPoint(TsGePoint3d(4, 0, 0));
    ASSERT_EQ(f.db->addTsDbObject(record, r), Tsrn::eOk);
    r->close();
    auto* n = new TsFwConstrainedPoint(DbRef<TsFwVirtualPoint>(record));
    ASSERT_EQ(f.db->addTsDbObject(oldPoint, n), Tsrn::eOk);
    n->close();
    {
        DbRef<TsFwConstraintGroup> g(oldGroup, TsDb::kForWrite);
        ASSERT_EQ(g->addGeometryNode(DbRef<TsFwConstrainedGeometry>(oldPoint)), Fw::eOk);
    }
    const TsDbObjectId corner = f.pointAt(oldGroup, 0, 0), axis = f.nodeOf(oldGroup, square[1]);
    auto* sym = new TsFwSymmetricConstr;
    TsDbObjectId symmetry;
    ASSERT_EQ(f.db->addTsDbObject(symmetry, sym), Tsrn::eOk);
    sym->close();
    {
        DbRef<TsFwConstraintGroup> g(oldGroup, TsDb::kForWrite);
        const DbRef<TsFwConstrainedGeometry> third(axis);
        ASSERT_EQ(g->addConstraintNode(DbRef<TsFwGeomConstraint>(symmetry), DbRef<TsFwConstrainedGeometry>(oldPoint),
                                       DbRef<TsFwConstrainedGeometry>(corner), &third, true),
                  Fw::eOk);
    }
    ASSERT_EQ(redefineSketchFromCurves(sketch, square), Fw::eOk) << TsRnOutput::instance().text();

    const TsDbObjectId newGroup = f.groupOf(sketch);
    ASSERT_TRUE(f.inGroup(newGroup, symmetry));
    TsFwConstrainedGeometryTsMeDbRefArray on;
    DbRef<TsFwGeomConstraint>(symmetry, TsDb::kForRead)->getConnectedGeometry(on);
    ASSERT_EQ(on.length(), 3);
    EXPECT_EQ(on[0].id(), oldPoint);
    EXPECT_TRUE(f.inGroup(newGroup, oldPoint));
    DbRef<TsFwConstrainedPoint> copy(on[0].id(), TsDb::kForRead);
    ASSERT_TRUE(copy.isOpen());
    EXPECT_NE(TsFwLinearDiaSymmetryPoint::cast(tsmePeekObject(copy->refTsFwVirtualGeometry().id())), nullptr);
    EXPECT_TRUE(copy->thePoint().isEqualTo(TsGePoint3d(4, 0, 0)));
    EXPECT_EQ(on[1].id(), corner);
    EXPECT_EQ(on[2].id(), f.nodeOf(newGroup, square[1]));
}

// --- migration onto hand-made pairs -------------------------------------------------

namespace {
// Two empty groups and points and lines of the test kinds (a read-only kind
// stands for geometry bound to model topology), paired by hand.
struct PairsFixture : MigrationFixture {
    TsDbObjectId oldGroup, newGroup;
    FwGeometryPairs oldMatched, newMatched;
    TsFwGeomConstraintTsMeDbRefArray unattached;

    PairsFixture()
    {
        static const bool registered = (TestSketchPoint::desc(), TestSketchLine::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        oldGroup = emptyGroup();
        newGroup = emptyGroup();
    }
    TsDbObjectId emptyGroup()
    {
        auto* g = new TsFwConstraintGroup(TsGeMatrix3d(), TsGeMatrix3d());
        TsDbObjectId id;
        EXPECT_EQ(g->addToDatabaseWithDatums(db, id), Tsrn::eOk);
        g->close();
        return id;
    }
    TsDbObjectId node(const TsDbObjectId& group, TsFwVirtualGeometry* record, TsFwConstrainedGeometry* (*make)(const TsDbObjectId&))
    {
        TsDbObjectId rid, nid;
        db->addTsDbObject(rid, record);
        record->close();
        TsFwConstrainedGeometry* n = make(rid);
        db->addTsDbObject(nid, n);
        n->close();
        DbRef<TsFwConstraintGroup> g(group, TsDb::kForWrite);
        EXPECT_EQ(g->addGeometryNode(DbRef<TsFwConstrainedGeometry>(nid)), Fw::eOk);
        return nid;
    }
    TsDbObjectId point(const TsDbObjectId& group, double x, double y, bool model = false)
    {
        auto* p = new TestSketchPoint;
        p->mPoint = TsGePoint3d(x, y, 0);
        p->mReadOnly = model;
        return node(group, p, [](const TsDbObjectId& r) -> TsFwConstrainedGeometry* {
            return new TsFwConstrainedPoint(DbRef<TsFwVirtualPoint>(r));
        });
    }
    TsDbObjectId line(const TsDbObjectId& group, double x, double y, double dx, double dy, bool model = false)
    {
        auto* l = new TestSketchLine;
        l->mLine = TsGeLine3d(TsGePoint3d(x, y, 0), TsGeVector3d(dx, dy, 0));
        if (model)
            l->mModel = l->mLine;
        return node(group, l, [](const TsDbObjectId& r) -> TsFwConstrainedGeometry* {
            return new TsFwConstrainedLine(DbRef<TsFwVirtualLine>(r));
        });
    }
    void pair(const TsDbObjectId& o, const TsDbObjectId& n)
    {
        oldMatched.append(o);
        newMatched.append(n);
    }
    // A constraint object added to the old group between a, b (and c).
    TsDbObjectId join(TsFwGeomConstraint* c, const TsDbObjectId& a, const TsDbObjectId& b = TsDbObjectId())
    {
        TsDbObjectId id;
        db->addTsDbObject(id, c);
        c->close();
        DbRef<TsFwConstraintGroup> g(oldGroup, TsDb::kForWrite);
        EXPECT_EQ(g->addConstraintNode(DbRef<TsFwGeomConstraint>(id), DbRef<TsFwConstrainedGeometry>(a),
                                       DbRef<TsFwConstrainedGeometry>(b), nullptr, true),
                  Fw::eOk);
        return id;
    }
    DbRef<TsFwParam> value(const char* name, const char* expression)
    {
        const auto* mgr = TsFwParamMgr::cast(tsmePeekObject(TsFwAppl::getParamMgr(db).id()));
        DbRef<TsFwParam> p;
        EXPECT_EQ(TsFwParam::make(p, name, mgr->globalScope(), expression), Fw::eOk);
        return p;
    }
    void migrate()
    {
        migrateConstraintTo(DbRef<TsFwConstraintGroup>(oldGroup), DbRef<TsFwConstraintGroup>(newGroup), oldMatched,
                            newMatched, unattached);
    }
    std::vector<TsDbObjectId> on(const TsDbObjectId& c) const
    {
        TsFwConstrainedGeometryTsMeDbRefArray g;
        if (DbRef<TsFwGeomConstraint> open(c, TsDb::kForRead); open.isOpen())
            open->getConnectedGeometry(g);
        std::vector<TsDbObjectId> out;
        for (int i = 0; i < g.length(); ++i)
            out.push_back(g[i].id());
        return out;
    }
};
} // namespace

// A dimension whose geometry pairs with several new points lands on the pair
// whose distance along it comes nearest its value: the corner at (0, 0) of a
// horizontal 3 pairs with new points at (1, 0) and (0, 0) and takes (0, 0).
// When its other end has no partner and is model geometry, that end comes
// along and the paired end is chosen from the moved point.
TEST(SketchMigration, DimensionsWithSeveralPartnersArePlacedByTheirValue)
{
    for (const bool modelEnd : {false, true}) {
        SCOPED_TRACE(modelEnd ? "other end model geometry" : "both ends paired");
        PairsFixture f;
        const TsDbObjectId a = f.point(f.oldGroup, 0, 0), b = f.point(f.oldGroup, 3, 0, modelEnd);
        const TsDbObjectId near = f.point(f.newGroup, 1, 0), exact = f.point(f.newGroup, 0, 0);
        f.pair(a, near);
        f.pair(a, exact);
        TsDbObjectId end = b;
        if (!modelEnd)
            f.pair(b, end = f.point(f.newGroup, 3, 0));
        const TsDbObjectId dim = f.join(new TsFwHorizontalDistanceConstr(f.value("d0", "3"), TdsName{0, 0}), a, b);
        f.migrate();
        ASSERT_TRUE(f.inGroup(f.newGroup, dim));
        EXPECT_EQ(f.on(dim), (std::vector<TsDbObjectId>{exact, end}));
        EXPECT_TRUE(f.inGroup(f.newGroup, end));
        EXPECT_EQ(f.unattached.length(), 0);
    }
}

// An ordinate base joins an origin point to the point it stands on: the origin
// comes into the new group with it when that point has a partner; otherwise
// the base finds no place and, without a host dimension, is erased.
TEST(SketchMigration, OrdinateOriginsComeAlongWithTheirPoint)
{
    for (const bool paired : {true, false}) {
        SCOPED_TRACE(paired ? "point paired" : "point without partner");
        PairsFixture f;
        const TsDbObjectId datum = f.point(f.oldGroup, 2, 1);
        const TsDbObjectId origin =
            f.node(f.oldGroup, new TsFwOrdinateOriginPoint(DbRef<TsFwConstrainedPoint>(datum)),
                   [](const TsDbObjectId& r) -> TsFwConstrainedGeometry* {
                       return new TsFwConstrainedPoint(DbRef<TsFwVirtualPoint>(r));
                   });
        const TsDbObjectId partner = f.point(f.newGroup, 2, 1);
        if (paired)
            f.pair(datum, partner);
        const TsDbObjectId base = f.join(new TsFwOrdinateBaseConstr(DbRef<TsFwParam>(), TdsName{0, 0}), origin, datum);
        f.migrate();
        EXPECT_EQ(f.inGroup(f.newGroup, origin), paired);
        EXPECT_EQ(f.inGroup(f.newGroup, base), paired);
        EXPECT_EQ(base.isErased(), !paired);
        if (paired)
            EXPECT_EQ(f.on(base), (std::vector<TsDbObjectId>{origin, partner}));
    }
}

// A constraint between a paired line and a curve bound to a model edge takes
// the model curve into the new group; the same constraint on a drawn curve
// without a partner finds no place and is erased.
TEST(SketchMigration, ModelEdgeCurvesComeAlongWithTheirConstraints)
{
    for (const bool model : {true, false}) {
        SCOPED_TRACE(model ? "model edge" : "drawn line");
        PairsFixture f;
        const TsDbObjectId drawn = f.line(f.oldGroup, 0, 0, 1, 0);
        const TsDbObjectId edge = f.line(f.oldGroup, 0, 2, 1, 0, model);
        const TsDbObjectId partner = f.line(f.newGroup, 0, 0, 1, 0);
        f.pair(drawn, partner);
        const TsDbObjectId parallel = f.join(new TsFwParallelConstr, drawn, edge);
        f.migrate();
        EXPECT_EQ(f.inGroup(f.newGroup, edge), model);
        EXPECT_EQ(f.inGroup(f.oldGroup, edge), !model);
        EXPECT_EQ(parallel.isErased(), !model);
        if (model) {
            EXPECT_EQ(f.on(parallel), (std::vector<TsDbObjectId>{partner, edge}));
            // The moved curve is its own partner from now on.
            EXPECT_GE(f.newMatched.find(edge), 0);
        }
    }
}

// Two sketches of the active part over one host spline: the second one's
// control polygon takes the first one's construction lines side by side and
// makes none of its own.
TEST(SketchMigration, TwoSketchesOverOneSplineShareItsConstructionLines)
{
    PairsFixture f;
    auto* spline = new TsDbSpline;
    ASSERT_EQ(spline->setFitData({TsGePoint3d(0, 0, 0), TsGePoint3d(4, 3, 0), TsGePoint3d(8, 0, 0)}, 3, 0.0,
                                 TsGeVector3d(), TsGeVector3d()),
              Tsrn::eOk);
    TsDbObjectId host;
    {
        TsDbBlockTableRecord* ms = nullptr;
        ASSERT_EQ(tsdbOpenObject(ms, f.db->modelSpaceId(), TsDb::kForWrite), Tsrn::eOk);
        ms->appendTsDbEntity(host, spline);
        spline->close();
        ms->close();
    }
    const auto modelSpaceCount = [&] {
        TsDbBlockTableRecord* ms = nullptr;
        tsdbOpenObject(ms, f.db->modelSpaceId(), TsDb::kForRead);
        int n = 0;
        for (const TsDbObjectId& id : ms->entityIds())
            n += id.isErased() ? 0 : 1;
        ms->close();
        return n;
    };
    // Each sketch of the part holds a segmented spline over the host.
    const auto sketchOver = [&](const TsDbObjectId& group) {
        f.addFeature(new TsFwClosedProfile2d(DbRef__TsFwPart(f.part), TsDbObjectId(), DbRef<TsFwConstraintGroup>(group), {}));
        TdsName name = {0, 0};
        EXPECT_EQ(tsdbGetTdsName(name, host), Tsrn::eOk);
        auto* record = new TsFwVirtualBoundedSplineTsrn(TsFwTdsID(name));
        TsDbObjectId rid;
        f.db->addTsDbObject(rid, record);
        record->initCache(TsGeMatrix3d(), TsGeMatrix3d());
        record->close();
        auto* node = new TsFwConstrainedSegmentedSpline(DbRef<TsFwVirtualGeometry>(rid));
        const TsDbObjectId nid = node->addToDatabase(f.db, DbRef<TsFwConstraintGroup>(group));
        EXPECT_FALSE(nid.isNull());
        DbRef<TsFwConstraintGroup> g(group, TsDb::kForWrite);
        EXPECT_EQ(g->addGeometryNode(DbRef<TsFwConstrainedGeometry>(nid)), Fw::eOk);
        std::vector<TsDbObjectId> lines;
        TsFwConstrainedGeometryTsMeDbRefArray segments;
        DbRef<TsFwConstrainedSegmentedSpline>(nid, TsDb::kForRead)->findControlConstrainedGeometry(segments);
        for (int i = 0; i < segments.length(); ++i) {
            DbRef<TsFwConstrainedSplineSegment> s(segments[i].id(), TsDb::kForRead);
            DbRef<TsFwVirtualSplineSegment> r(s->refTsFwVirtualGeometry().id(), TsDb::kForRead);
            EXPECT_EQ(s->number(), i + 1);
            lines.push_back(FwHostBinding::entityId(r->tdsID()));
        }
        return lines;
    };
    const int before = modelSpaceCount();
    const std::vector<TsDbObjectId> first = sketchOver(f.oldGroup);
    ASSERT_EQ(first.size(), 4u); // handle, two chords, handle
    for (const TsDbObjectId& line : first)
        EXPECT_FALSE(line.isNull());
    EXPECT_EQ(modelSpaceCount(), before + 4);
    EXPECT_EQ(sketchOver(f.newGroup), first);
    EXPECT_EQ(modelSpaceCount(), before + 4);
}
