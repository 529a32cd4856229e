// Mirror constraints: a line held as the mirror image of another about a
// line, through symmetric members for the lines and their end points.
#include "SketchFixture.h"
#include "SketchGeomSupport.h"

#include "sketch/SketchResolverDb.h"
#include "sketch/TsFwCompositeConstraint.h"
#include "sketch/TsFwVirtualTsrn.h"

#include <dcm/dimension_system.h>
#include <tsdb/entities/TsDbLine.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {
using GeomRef = DbRef<TsFwConstrainedGeometry>;
using ConsRef = DbRef<TsFwGeomConstraint>;

struct MirrorFixture : SketchFixture {
    GeomRef axis = addLine(0, 0, 0, 1);
    MirrorFixture() { constrain<TsFwFixedConstraint>(axis); }

    struct Bounded {
        GeomRef line, start, end;
    };
    Bounded bounded(TsGePoint3d s, TsGePoint3d e, bool fixEnds, GeomRef sharedStart = GeomRef())
    {
        const TsGeVector3d d = e - s;
        Bounded b{addLine(s.x, s.y, d.x, d.y), sharedStart.isNull() ? addPoint(s.x, s.y) : sharedStart,
                  addPoint(e.x, e.y)};
        constrain<TsFwPointCurveConstr>(b.start, b.line);
        constrain<TsFwPointCurveConstr>(b.end, b.line);
        if (fixEnds) {
            constrain<TsFwFixedConstraint>(b.start);
            constrain<TsFwFixedConstraint>(b.end);
        }
        return b;
    }
    TsDbObjectId mirror()
    {
        auto* m = new TsFwMirrorStraightConstraint;
        TsDbObjectId id;
        EXPECT_EQ(m->addToDatabaseWithMembers(db, id), Tsrn::eOk);
        m->close();
        return id;
    }
    Fw::Status add(const TsDbObjectId& m, const GeomRef& a, const GeomRef& b)
    {
        return checkAndAddConstraint(ConsRef(m), a, b, groupRef(), 1, 1, 1, &axis);
    }
    // Which members the solver holds.
    std::vector<bool> held(const TsDbObjectId& m) const
    {
        DbRef<TsFwCompositeConstraint> c(m, TsDb::kForRead, true);
        std::vector<bool> out;
        if (!c.isOpen())
            return out;
        for (int i = 0; i < c->members().length(); ++i)
            out.push_back(DbRef<TsFwGeomConstraint>(c->members()[i].id(), TsDb::kForRead)->pDCMDimensionNode() !=
                          nullptr);
        return out;
    }
};

} // namespace

// The pairing of end points: each end of the first line goes with the end of
// the second nearer its image; a tie takes the crossed pairing.
struct PairingProbe : TsFwMirrorStraightConstraint {
    static bool match(TsGePoint3d f0, TsGePoint3d f1, TsGePoint3d s0, TsGePoint3d s1)
    {
        const TsGePoint3d first[2] = {f0, f1}, second[2] = {s0, s1};
        return endPointsMatch(first, second, TsGeLine3d(TsGePoint3d(0, 0, 0), TsGeVector3d(0, 1, 0)));
    }
};

TEST(MirrorConstraints, EndsPairWithTheNearerImage)
{
    const TsGePoint3d a0(-3, 0, 0), a1(-1, 2, 0);
    EXPECT_TRUE(PairingProbe::match(a0, a1, TsGePoint3d(2.9, 0.2, 0), TsGePoint3d(1.1, 1.8, 0)));
    EXPECT_FALSE(PairingProbe::match(a0, a1, TsGePoint3d(1.1, 1.8, 0), TsGePoint3d(2.9, 0.2, 0)));
    // Both images at the same distance from both ends: crossed wins.
    EXPECT_FALSE(PairingProbe::match(TsGePoint3d(-1, 0, 0), TsGePoint3d(-1, 2, 0), TsGePoint3d(1, 1, 0),
                                     TsGePoint3d(1, 1, 0)));
}

// Unbounded lines: the solver holds the lines symmetric, members 1 and 2 stay out.
TEST(MirrorConstraints, ALineIsMirroredAboutTheAxis)
{
    MirrorFixture f;
    GeomRef a = f.addLine(-1.2, 1.1, -1, 1.9), b = f.addLine(1, 1, 1, 2);
    f.constrain<TsFwFixedConstraint>(b);
    const TsDbObjectId m = f.mirror();
    ASSERT_EQ(f.add(m, a, b), Fw::eOk);
    EXPECT_EQ(f.held(m), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(solveConstraintGroup(f.groupRef(), true), Fw::eOk);
    const TsGeLine3d image = f.lineOf(a);
    EXPECT_NEAR(std::fabs(image.direction().normal().dotProduct(TsGeVector3d(-1, 2, 0).normal())), 1.0, 1e-9);
    // (-1, 1) lies on the image of the line through (1, 1).
    const TsGeVector3d off = TsGePoint3d(-1, 1, 0) - image.pointOnLine();
    EXPECT_NEAR(off.crossProduct(image.direction()).length(), 0.0, 1e-9);
}

// Bounded lines sharing an end: the other two ends are the one pair left.
TEST(MirrorConstraints, LinesSharingAnEndNeedOnePairOnly)
{
    MirrorFixture f;
    auto a = f.bounded(TsGePoint3d(0, 0, 0), TsGePoint3d(-2, 2, 0), false);
    auto b = f.bounded(TsGePoint3d(0, 0, 0), TsGePoint3d(1, 3, 0), false, a.start);
    const TsDbObjectId m = f.mirror();
    ASSERT_EQ(checkAndAddConstraint(ConsRef(m), a.line, b.line, f.groupRef(), 0, 1, 0, &f.axis) != Fw::eBadInput,
              true);
    EXPECT_EQ(f.held(m), (std::vector<bool>{true, true, false}));
    // Bounded lines apart: both pairs.
    auto c = f.bounded(TsGePoint3d(-3, -1, 0), TsGePoint3d(-2, -3, 0), false);
    auto d = f.bounded(TsGePoint3d(2, -3, 0), TsGePoint3d(3, -1, 0), false);
    const TsDbObjectId n = f.mirror();
    checkAndAddConstraint(ConsRef(n), c.line, d.line, f.groupRef(), 0, 1, 0, &f.axis);
    EXPECT_EQ(f.held(n), (std::vector<bool>{true, true, true}));
}

// A first line that is held parallel (or horizontal) cannot be mirrored: the
// new constraint is refused and erased.
TEST(MirrorConstraints, AParallelHeldLineIsRefused)
{
    MirrorFixture f;
    auto a = f.bounded(TsGePoint3d(-3, 0, 0), TsGePoint3d(-1, 0, 0), false);
    f.constrain<TsFwHorizontalConstr>(a.line);
    auto b = f.bounded(TsGePoint3d(1, 1, 0), TsGePoint3d(3, 1, 0), false);
    const TsDbObjectId m = f.mirror();
    EXPECT_EQ(f.add(m, a.line, b.line), Fw::eOverConstrained);
    EXPECT_TRUE(m.isErased());
}

// Removing the mirror takes its members out of the solver; they stay in the drawing.
TEST(MirrorConstraints, RemovalLeavesTheMembersOutOfTheSolver)
{
    MirrorFixture f;
    GeomRef a = f.addLine(-1.2, 1.1, -1, 1.9), b = f.addLine(1, 1, 1, 2);
    f.constrain<TsFwFixedConstraint>(b);
    const TsDbObjectId m = f.mirror();
    ASSERT_EQ(f.add(m, a, b), Fw::eOk);
    {
        DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForWrite);
        ASSERT_EQ(g->eraseConstraintNode(ConsRef(m), 1), Fw::eOk);
    }
    DbRef<TsFwCompositeConstraint> c(m, TsDb::kForRead, true);
    ASSERT_TRUE(c.isOpen());
    for (int i = 0; i < c->members().length(); ++i)
        EXPECT_FALSE(c->members()[i].id().isErased());
    c.release();
    EXPECT_EQ(f.held(m), (std::vector<bool>{false, false, false}));
    // The sketch without the mirror solves, the free line free again.
    EXPECT_EQ(solveConstraintGroup(f.groupRef(), true), Fw::eUnderConstrained);
}

TEST(MirrorConstraints, OnlyTwoLinesOfOneKindMirrorAboutALine)
{
    MirrorFixture f;
    auto a = f.bounded(TsGePoint3d(-3, 0, 0), TsGePoint3d(-1, 2, 0), false);
    GeomRef unbounded = f.addLine(1, 0, 1, 1), point = f.addPoint(2, 2);
    EXPECT_FALSE(TsFwMirrorConstraint::validate(f.axis, a.line, unbounded)); // bounded with unbounded
    EXPECT_FALSE(TsFwMirrorConstraint::validate(f.axis, a.line, point));
    EXPECT_FALSE(TsFwMirrorConstraint::validate(point, a.line, a.line));
    EXPECT_TRUE(TsFwMirrorConstraint::validate(f.axis, unbounded, f.addLine(5, 0, 0, 1)));
}

// The end points pair by where each line starts and ends, whatever order the
// line's points were held in: two lines that are already mirror images stay
// where they are.
TEST(MirrorConstraints, EndsPairByWhereEachLineStarts)
{
    MirrorFixture f;
    const auto hostLine = [&](TsGePoint3d s, TsGePoint3d e) {
        const TsDbObjectId entity = addToModelSpace(f.db, new TsDbLine(s, e));
        return GeomRef(addCurveNode(f.db, f.group, addRecord<TsFwVirtualBoundedLineTsrn>(f.db, entity, f.group)));
    };
    GeomRef a = hostLine(TsGePoint3d(-3, 0, 0), TsGePoint3d(-1, 2, 0));
    GeomRef b = hostLine(TsGePoint3d(3, 0, 0), TsGePoint3d(1, 2, 0));
    GeomRef aEnd = f.addPoint(-1, 2), aStart = f.addPoint(-3, 0); // held end first
    f.constrain<TsFwPointCurveConstr>(aEnd, a);
    f.constrain<TsFwPointCurveConstr>(aStart, a);
    GeomRef bStart = f.addPoint(3, 0), bEnd = f.addPoint(1, 2);
    for (const GeomRef& p : {bStart, bEnd}) {
        f.constrain<TsFwPointCurveConstr>(p, b);
        f.constrain<TsFwFixedConstraint>(p);
    }
    const TsDbObjectId m = f.mirror();
    checkAndAddConstraint(ConsRef(m), a, b, f.groupRef(), 0, 1, 0, &f.axis);
    EXPECT_EQ(f.held(m), (std::vector<bool>{true, true, true}));
    solveConstraintGroup(f.groupRef(), true);
    EXPECT_NEAR(f.pointOf(aStart).distanceTo(TsGePoint3d(-3, 0, 0)), 0.0, 1e-9);
    EXPECT_NEAR(f.pointOf(aEnd).distanceTo(TsGePoint3d(-1, 2, 0)), 0.0, 1e-9);
}

// A copy of a sketch gives its mirror members of its own: the source keeps
// its members and their solver nodes.
TEST(MirrorConstraints, ACopiedMirrorHasMembersOfItsOwn)
{
    MirrorFixture f;
    GeomRef a = f.addLine(-1.2, 1.1, -1, 1.9), b = f.addLine(1, 1, 1, 2);
    f.constrain<TsFwFixedConstraint>(b);
    const TsDbObjectId m = f.mirror();
    ASSERT_EQ(f.add(m, a, b), Fw::eOk);
    std::vector<TsDbObjectId> sourceMembers;
    {
        DbRef<TsFwCompositeConstraint> c(m, TsDb::kForRead);
        for (int i = 0; i < c->members().length(); ++i)
            sourceMembers.push_back(c->members()[i].id());
    }
    SketchResolverDb resolver;
    DbRef<TsFwConstraintGroup> copy;
    {
        DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForRead);
        ASSERT_EQ(g->replicateConstraintGroup(&resolver, &copy), Fw::eOk);
    }
    TsDbObjectId copied;
    {
        DbRef<TsFwConstraintGroup> c(copy.id(), TsDb::kForRead);
        const auto& nodes = c->getGraphNodes();
        for (int i = 0; i < nodes.length(); ++i)
            if (TsFwMirrorStraightConstraint::cast(tsmePeekObject(nodes[i].id())) != nullptr)
                copied = nodes[i].id();
    }
    ASSERT_FALSE(copied.isNull());
    DbRef<TsFwCompositeConstraint> c(copied, TsDb::kForRead);
    ASSERT_EQ(c->members().length(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TsDbObjectId member = c->members()[i].id();
        EXPECT_NE(member, sourceMembers[i]);
        EXPECT_NE(TsFwSymmetricConstr::cast(tsmePeekObject(member)), nullptr);
        EXPECT_EQ(resolver.lookup(DbRef<TsMeObject>(sourceMembers[i])).id(), member);
    }
    c.release();
    // The copy's solver holds the copy's curve member; the source's stays held by its own.
    EXPECT_EQ(f.held(copied), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(f.held(m), (std::vector<bool>{true, false, false}));
    DbRef<TsFwGeomConstraint> s0(sourceMembers[0], TsDb::kForRead);
    DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForRead);
    d_node* nodes[16] = {};
    const int n = g->getDimensionSystem()->DCM_list_d_nodes(nodes, 16, 0, 0);
    EXPECT_NE(std::find(nodes, nodes + n, s0->pDCMDimensionNode()), nodes + n)
        << "the source's curve member is still in the source's solver";
}
