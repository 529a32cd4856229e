// Mirror constraints: a line held as the mirror image of another about a
// line, through symmetric members for the lines and their end points.
#include "SketchFixture.h"

#include "sketch/TsFwCompositeConstraint.h"

#include <gtest/gtest.h>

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
