// The geometric constraints of a sketch: what each kind does to the geometry
// the solver holds, its glyph letter, its point types and flag byte, the kinds
// it swaps with, and how duplicates and erasure are handled.
#include "SketchFixture.h"

#include <tsdb/TsDbDwgFiler.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {
using GeomRef = DbRef<TsFwConstrainedGeometry>;
using ConsRef = DbRef<TsFwGeomConstraint>;

// For a constraint with a third geometry, passed by pointer where constraints between two
// geometries pass null. Write access to the group ends on return, so the caller can solve right
// away.
TsDbObjectId addThree(SketchFixture& f, TsDbObjectId c, const GeomRef& a, const GeomRef& b, const GeomRef& axis)
{
    DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForWrite);
    EXPECT_EQ(g->addConstraintNode(ConsRef(c), a, b, &axis, true), Fw::eOk);
    return c;
}

// A line with a fixed point held on it at each of the two x (a bounded line).
struct Bounded {
    // The line itself has no ends; start and end are separate points in the group, tied to it by
    // constraints.
    GeomRef line, start, end;
};
// With fixEnds both points are fixed, which pins the line as well, since it has to pass through
// them. Without it the caller decides what may move.
Bounded boundedLine(SketchFixture& f, TsGePoint3d s, TsGePoint3d e, bool fixEnds)
{
    // Not normalized: addLine is given a point and a direction, and this one spans the whole way
    // from start to end.
    const TsGeVector3d d = e - s;
    Bounded b{f.addLine(s.x, s.y, d.x, d.y), f.addPoint(s.x, s.y), f.addPoint(e.x, e.y)};
    // These two constraints are what make the line bounded for the kinds that need ends, such as
    // equal length or a point type naming a line's end.
    f.constrain<TsFwPointCurveConstr>(b.start, b.line);
    f.constrain<TsFwPointCurveConstr>(b.end, b.line);
    if (fixEnds) {
        f.constrain<TsFwFixedConstraint>(b.start);
        f.constrain<TsFwFixedConstraint>(b.end);
    }
    return b;
}

// Opens the constraint for write, runs f on it and returns what f returns. Access ends with the
// call, so f must not keep the pointer, and the test can solve or reopen the constraint straight
// afterwards.
template <class F>
auto withConstraint(const TsDbObjectId& id, F f)
{
    DbRef<TsFwGeomConstraint> c(id, TsDb::kForWrite);
    return f(c.get());
}

// The z of the cross product, scaled by both lengths, bounds the sine of the angle, so long and
// short directions are judged alike. Opposite directions count as parallel, and a vector of zero
// length never does.
bool parallel(const TsGeVector3d& a, const TsGeVector3d& b)
{
    return std::fabs(a.x * b.y - a.y * b.x) < 1e-9 * a.length() * b.length();
}
} // namespace

// Each kind moves the free geometry as its meaning says; the fixed geometry stays.
TEST(GeometricConstraints, EachKindHoldsItsGeometry)
{
    struct Case {
        const char* name;
        std::function<void(SketchFixture&)> buildAndCheck;
    };
    // Saves each case from fixing its reference line itself; what is fixed must be the geometry
    // that the others are measured against.
    const auto fixedLine = [](SketchFixture& f, double x, double y, double dx, double dy) {
        GeomRef l = f.addLine(x, y, dx, dy);
        f.constrain<TsFwFixedConstraint>(l);
        return l;
    };
    const Case cases[] = {
        {"perpendicular",
         [&](SketchFixture& f) {
             GeomRef a = fixedLine(f, 0, 0, 1, 1), b = f.addLine(3, 0, 1, 0.2);
             f.constrain<TsFwPerpendicularConstr>(a, b);
             // Accepts any outcome but a contradiction, because the free line may still slide and
             // whether that counts as under-constrained is not the point here.
             ASSERT_NE(solveConstraintGroup(f.groupRef(), true), Fw::eInconsistent);
             EXPECT_NEAR(f.lineOf(a).direction().dotProduct(f.lineOf(b).direction()), 0.0, 1e-9);
         }},
        {"parallel",
         [&](SketchFixture& f) {
             // Drawn with slopes 2 and 0.2, so the solver has to turn the free line for the check
             // to pass.
             GeomRef a = fixedLine(f, 0, 0, 1, 2), b = f.addLine(3, 0, 1, 0.2);
             f.constrain<TsFwParallelConstr>(a, b);
             ASSERT_NE(solveConstraintGroup(f.groupRef(), true), Fw::eInconsistent);
             EXPECT_TRUE(parallel(f.lineOf(a).direction(), f.lineOf(b).direction()));
         }},
        {"colinear",
         [&](SketchFixture& f) {
             // The free line is off in both direction and height. Parallel alone would leave it
             // near y = 4, so the check on y = 1 is what tells colinear from parallel.
             GeomRef a = fixedLine(f, 0, 1, 1, 0), b = f.addLine(3, 4, 1, 0.3);
             f.constrain<TsFwColinearConstr>(a, b);
             ASSERT_NE(solveConstraintGroup(f.groupRef(), true), Fw::eInconsistent);
             EXPECT_TRUE(parallel(f.lineOf(b).direction(), TsGeVector3d(1, 0, 0)));
             EXPECT_NEAR(f.lineOf(b).pointOnLine().y, 1.0, 1e-9);
         }},
        {"equal x of two points",
         [&](SketchFixture& f) {
             GeomRef a = f.addPoint(2, 3), b = f.addPoint(5, 7);
             f.constrain<TsFwFixedConstraint>(a);
             f.constrain<TsFwXEqualConstr>(a, b);
             EXPECT_EQ(solveConstraintGroup(f.groupRef(), true), Fw::eUnderConstrained);
             EXPECT_NEAR(f.pointOf(b).x, 2.0, 1e-9);
             EXPECT_NEAR(f.pointOf(b).y, 7.0, 1e-9); // only x is held
         }},
        {"equal y of two points",
         [&](SketchFixture& f) {
             GeomRef a = f.addPoint(2, 3), b = f.addPoint(5, 7);
             f.constrain<TsFwFixedConstraint>(a);
             f.constrain<TsFwYEqualConstr>(a, b);
             EXPECT_EQ(solveConstraintGroup(f.groupRef(), true), Fw::eUnderConstrained);
             EXPECT_NEAR(f.pointOf(b).y, 3.0, 1e-9);
             EXPECT_NEAR(f.pointOf(b).x, 5.0, 1e-9);
         }},
        {"symmetric points about a line",
         [&](SketchFixture& f) {
             // The axis is the y axis, so the mirror image of (-2, 1) is (2, 1). With the axis and
             // a fixed nothing is left free, and b has to come from (3, 2) to exactly that place.
             GeomRef axis = fixedLine(f, 0, 0, 0, 1), a = f.addPoint(-2, 1), b = f.addPoint(3, 2);
             f.constrain<TsFwFixedConstraint>(a);
             addThree(f, f.newConstraint<TsFwSymmetricConstr>(), a, b, axis);
             EXPECT_EQ(solveConstraintGroup(f.groupRef(), true), Fw::eOk);
             EXPECT_NEAR(f.pointOf(b).distanceTo(TsGePoint3d(2, 1, 0)), 0.0, 1e-9);
         }},
        {"equal length of two bounded lines",
         [&](SketchFixture& f) {
             Bounded a = boundedLine(f, TsGePoint3d(0, 0, 0), TsGePoint3d(4, 0, 0), true);
             // Drawn with length 1 against 4 for the other line. Once its start is fixed and its
             // direction vertical, only the length remains open, which the equal length constraint
             // then settles.
             Bounded b = boundedLine(f, TsGePoint3d(10, 0, 0), TsGePoint3d(10, 1, 0), false);
             f.constrain<TsFwFixedConstraint>(b.start);
             f.constrain<TsFwVerticalConstr>(b.line);
             f.constrain<TsFwEqualLengthConstr>(a.line, b.line);
             EXPECT_EQ(solveConstraintGroup(f.groupRef(), true), Fw::eOk);
             // Measured between the end points, as the length of the line exists only through
             // them; whether the end lies above or below the start is left open.
             EXPECT_NEAR(f.pointOf(b.end).distanceTo(f.pointOf(b.start)), 4.0, 1e-9);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SketchFixture f;
        c.buildAndCheck(f);
    }
}

// Horizontal and vertical answer the same solver type as parallel, so only the letter tells these
// three apart; likewise fixed and perpendicular share a type but not a letter.
TEST(GeometricConstraints, KindsAnswerTheirSolverTypeAndLetter)
{
    SketchFixture f; // the classes are registered with the drawing's module
    struct Case {
        // A factory and not an object, so that each constraint is made when its turn comes and is
        // owned by the unique_ptr of the loop. None of them is filed in the drawing.
        std::function<TsFwGeomConstraint*()> make;
        int type;
        char letter; // 0: none
    } const cases[] = {
        {[] { return new TsFwPerpendicularConstr; }, DCM_PERPENDICULAR, 'L'},
        {[] { return new TsFwParallelConstr; }, DCM_PARALLEL, 'P'},
        {[] { return new TsFwHorizontalConstr; }, DCM_PARALLEL, 'H'},
        {[] { return new TsFwVerticalConstr; }, DCM_PARALLEL, 'V'},
        {[] { return new TsFwTangentConstr; }, DCM_TANGENT, 'T'},
        {[] { return new TsFwCoincidentConstr; }, DCM_COINCIDENT, 0},
        {[] { return new TsFwPointCurveConstr; }, DCM_COINCIDENT, 0},
        {[] { return new TsFwProjectionConstr; }, DCM_COINCIDENT, 'J'},
        {[] { return new TsFwColinearConstr; }, DCM_COINCIDENT, 'C'},
        {[] { return new TsFwPointCoincidenceConstr; }, DCM_COINCIDENT, 0},
        {[] { return new TsFwCircleCoincidenceConstr; }, DCM_COINCIDENT, 0},
        {[] { return new TsFwEqualRadiusConstr; }, DCM_EQUAL_RADIUS, 'R'},
        {[] { return new TsFwXEqualConstr; }, DCM_DISTANCE, 'X'},
        {[] { return new TsFwYEqualConstr; }, DCM_DISTANCE, 'Y'},
        {[] { return new TsFwEqualLengthConstr; }, DCM_EQUAL_DISTANCE, 'E'},
        {[] { return new TsFwSymmetricConstr; }, DCM_SYMMETRIC, 0},
        {[] { return new TsFwFixedConstraint; }, DCM_PERPENDICULAR, 'F'},
        // Unconnected: no geometry to judge by, no letter.
        {[] { return new TsFwConcentricConstr; }, DCM_CONCENTRIC, 0},
        {[] { return new TsFwCenterPointConstr; }, DCM_CONCENTRIC, 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TsFwGeomConstraint> k(c.make());
        SCOPED_TRACE(k->isA()->name());
        EXPECT_EQ(k->DCM_type(), c.type);
        // Filled with question marks beforehand, so that a character the call leaves alone can be
        // told from one it writes.
        char buffer[2] = {'?', '?'};
        const Fw::Status r = k->getConstraintDisplayText(buffer);
        // The terminator is written in both outcomes; without a letter it is only the first
        // character that stays as it was.
        EXPECT_EQ(buffer[1], 0);
        if (c.letter == 0) {
            EXPECT_EQ(r, Fw::eNoInput);
            EXPECT_EQ(buffer[0], '?');
        } else {
            EXPECT_EQ(r, Fw::eOk);
            EXPECT_EQ(buffer[0], c.letter);
        }
    }
}

// A centre point between two plain points shows no letter; between two curves "N".
TEST(GeometricConstraints, ConcentricShowsItsLetterBetweenCurves)
{
    SketchFixture f;
    // Made with constrain, so each constraint is connected to its geometry, which the choice of
    // letter depends on. Lines serve as the curves in the second one.
    const TsDbObjectId points = f.constrain<TsFwCenterPointConstr>(f.addPoint(0, 0), f.addPoint(1, 1));
    const TsDbObjectId curves = f.constrain<TsFwConcentricConstr>(f.addLine(0, 0, 1, 0), f.addLine(0, 1, 1, 0));
    // Shared by both calls: the first finds no letter, so the N checked at the end comes from the
    // second.
    char letter[2] = {'?', '?'};
    EXPECT_EQ(withConstraint(points, [&](TsFwGeomConstraint* c) { return c->getConstraintDisplayText(letter); }),
              Fw::eNoInput);
    EXPECT_EQ(withConstraint(curves, [&](TsFwGeomConstraint* c) { return c->getConstraintDisplayText(letter); }),
              Fw::eOk);
    EXPECT_EQ(letter[0], 'N');
}

// The flag byte: exclusion bits replace each other, protection and point
// types stay; it survives filing and a copy.
TEST(GeometricConstraints, FlagByteKeepsExclusionProtectionAndPointTypes)
{
    SketchFixture f;
    const TsDbObjectId id = f.newConstraint<TsFwXEqualConstr>();
    withConstraint(id, [](TsFwGeomConstraint* c) {
        // Point types belong to the binary kinds that implement them, so they are set through this
        // class, while the flags below are set on the base.
        auto* x = TsFwImplicitBinaryConstr::cast(c);
        x->setPointType(0, kTsFwLineStartPoint);
        x->setPointType(0, kTsFwLineEndPoint); // only adds its bit: start wins
        x->setPointType(1, kTsFwLineEndPoint);
        x->setPointType(1, kTsFwGeometryItself); // changes nothing
        EXPECT_EQ(x->pointType(0), kTsFwLineStartPoint);
        EXPECT_EQ(x->pointType(1), kTsFwLineEndPoint);
        c->protect();
        c->setFeatSuppressed();
        // Suppressed and versioned are two forms of excluded: each answers to its own question,
        // and setting one takes the other away.
        EXPECT_TRUE(c->isFeatSuppressed() && c->isFeatExcluded());
        c->setFeatVersioned();
        EXPECT_FALSE(c->isFeatSuppressed());
        EXPECT_TRUE(c->isFeatVersioned());
        // Two point type bits for the first geometry, one for the second and one for protection
        // make four, and the exclusion bit is the fifth. Clearing the exclusion below removes just
        // 0x04, taking the byte from 0xBC to 0xB8, so 0x04 is the one for versioned.
        EXPECT_EQ(c->flagByte(), 0x04 | 0x08 | 0x10 | 0x20 | 0x80);
        c->clearFeatExcluded();
        EXPECT_EQ(c->flagByte(), 0x08 | 0x10 | 0x20 | 0x80);
        // Set once more so that the copy below has an exclusion bit to carry along with the rest.
        c->setFeatVersioned();
        return 0;
    });
    // A copy carries the byte, as a sketch copy does.
    TsFwXEqualConstr copy;
    withConstraint(id, [&](TsFwGeomConstraint* c) { return copy.copyFrom(c); });
    EXPECT_EQ(copy.flagByte(), 0x04 | 0x08 | 0x10 | 0x20 | 0x80);
    EXPECT_EQ(copy.pointType(1), kTsFwLineEndPoint);
    // Other kinds answer point type 0 and keep none.
    TsFwParallelConstr other;
    // The call is accepted and ignored, so a caller need not check the kind first, but the byte
    // stays 0.
    other.setPointType(0, kTsFwLineEndPoint);
    EXPECT_EQ(other.flagByte(), 0);
}

// Equal x means the points its point types name: a point itself, a line's end.
TEST(GeometricConstraints, EqualXGivesThePointsItsTypesName)
{
    SketchFixture f;
    Bounded line = boundedLine(f, TsGePoint3d(0, 0, 0), TsGePoint3d(4, 3, 0), true);
    GeomRef p = f.addPoint(1, 9);
    const TsDbObjectId id = f.newConstraint<TsFwXEqualConstr>();
    // Stands in for the constraint's own connections: it is not attached to any geometry yet, so
    // the two are handed over in a list.
    TsFwConstrainedGeometryTsMeDbRefArray list;
    list.append(p.id());
    list.append(line.line.id());
    // Opens the group and the constraint for reading on each call only, so the point type can be
    // changed between two calls.
    auto handles = [&](g_node* h[4]) {
        DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForRead);
        DbRef<TsFwGeomConstraint> c(id, TsDb::kForRead);
        return c->getAssociatedDCMGeometryNode(*g.get(), &list, h);
    };
    g_node* h[4] = {};
    // A line with no point type: a line has no node of its own.
    EXPECT_EQ(handles(h), 0);
    withConstraint(id, [](TsFwGeomConstraint* c) {
        TsFwImplicitBinaryConstr::cast(c)->setPointType(1, kTsFwLineEndPoint);
        return 0;
    });
    // The result counts the nodes filled in. The second is that of the line's end point and not of
    // the line, because the type set above asks for it.
    ASSERT_EQ(handles(h), 2);
    EXPECT_EQ(h[0], DbRef<TsFwConstrainedGeometry>(p.id(), TsDb::kForRead)->dcmHandle());
    EXPECT_EQ(h[1], DbRef<TsFwConstrainedGeometry>(line.end.id(), TsDb::kForRead)->dcmHandle());
    {
        DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForWrite);
        ASSERT_EQ(g->addConstraintNode(ConsRef(id), p, line.line, nullptr, true), Fw::eOk);
    }
    EXPECT_EQ(solveConstraintGroup(f.groupRef(), true), Fw::eUnderConstrained);
    // The end of the line is fixed at (4, 3), so p goes from x = 1 to 4; its y stays free, which
    // is why the sketch is under-constrained.
    EXPECT_NEAR(f.pointOf(p).x, 4.0, 1e-9);
}

TEST(GeometricConstraints, EqualLengthNeedsTwoBoundedLines)
{
    SketchFixture f;
    Bounded a = boundedLine(f, TsGePoint3d(0, 0, 0), TsGePoint3d(4, 0, 0), true);
    // Two ways to fall short: a line with no points tied to it has no length, and a point is no
    // line at all.
    GeomRef unbounded = f.addLine(0, 5, 1, 0), point = f.addPoint(3, 3);
    DbRef<TsFwConstraintGroup> g(f.group, TsDb::kForRead);
    TsFwEqualLengthConstr c;
    for (const GeomRef& other : {unbounded, point}) {
        TsFwConstrainedGeometryTsMeDbRefArray list;
        // A good bounded line always goes first, so the refusal must come from the second entry.
        list.append(a.line.id());
        list.append(other.id());
        g_node* h[4] = {};
        EXPECT_EQ(c.getAssociatedDCMGeometryNode(*g.get(), &list, h), 0);
    }
}

TEST(GeometricConstraints, AxisKindsSwapIntoNewUnconnectedConstraints)
{
    SketchFixture f;
    GeomRef line = f.addLine(0, 0, 1, 0.1);
    struct Case {
        // Only the first original is connected to a line; the others are just filed, which shows
        // that swapping does not need geometry.
        TsDbObjectId original;
        const TsRxClass* swapped; // null: none
    } const cases[] = {
        {f.constrain<TsFwHorizontalConstr>(line), TsFwVerticalConstr::desc()},
        {f.newConstraint<TsFwVerticalConstr>(), TsFwHorizontalConstr::desc()},
        {f.newConstraint<TsFwXEqualConstr>(), TsFwYEqualConstr::desc()},
        {f.newConstraint<TsFwYEqualConstr>(), TsFwXEqualConstr::desc()},
        {f.newConstraint<TsFwParallelConstr>(), nullptr},
    };
    for (const Case& c : cases) {
        // Starts out as the original's id, so a null afterwards proves that the call cleared it.
        ConsRef replacement(c.original); // overwritten either way
        EXPECT_EQ(withConstraint(c.original,
                                 [&](TsFwGeomConstraint* k) { return k->reverseXYOrientation(&replacement); }),
                  Fw::eOk);
        if (c.swapped == nullptr) {
            // A kind without a counterpart still answers success, so callers have to look at the
            // replacement and not at the status.
            EXPECT_TRUE(replacement.isNull());
            continue;
        }
        DbRef<TsFwGeomConstraint> made(replacement.id(), TsDb::kForRead);
        ASSERT_TRUE(made.isOpen());
        EXPECT_EQ(made->isA(), c.swapped);
        EXPECT_EQ(made->numAdjacentNodes(), 0);
    }
    // The original keeps its line.
    EXPECT_EQ(DbRef<TsFwGeomConstraint>(cases[0].original, TsDb::kForRead)->numAdjacentNodes(), 1);
}

// The same kind between the same geometry is refused, unless equal x or y
// means other points of it.
TEST(GeometricConstraints, DuplicatesAreRefused)
{
    SketchFixture f;
    Bounded a = boundedLine(f, TsGePoint3d(0, 0, 0), TsGePoint3d(4, 0, 0), false);
    Bounded b = boundedLine(f, TsGePoint3d(0, 5, 0), TsGePoint3d(4, 6, 0), false);
    const auto add = [&](TsDbObjectId c, const GeomRef& g1, const GeomRef& g2) {
        return checkAndAddConstraint(ConsRef(c), g1, g2, f.groupRef(), 1, 1, 0);
    };
    // Sets the point types before the constraint is added, because they take part in the duplicate
    // check. It returns the id so that it can be nested in add.
    const auto typed = [&](TsDbObjectId id, TsFwImplicitPointType t0, TsFwImplicitPointType t1) {
        withConstraint(id, [&](TsFwGeomConstraint* c) {
            TsFwImplicitBinaryConstr::cast(c)->setPointType(0, t0);
            TsFwImplicitBinaryConstr::cast(c)->setPointType(1, t1);
            return 0;
        });
        return id;
    };
    ASSERT_EQ(add(f.newConstraint<TsFwParallelConstr>(), a.line, b.line), Fw::eOk);
    // A second object of the same kind on the same two lines: what counts is kind and geometry,
    // not the identity of the constraint.
    EXPECT_EQ(add(f.newConstraint<TsFwParallelConstr>(), a.line, b.line), Fw::eDuplicateConstraint);
    ASSERT_EQ(add(typed(f.newConstraint<TsFwXEqualConstr>(), kTsFwLineStartPoint, kTsFwLineStartPoint), a.line,
                  b.line),
              Fw::eOk);
    EXPECT_EQ(add(typed(f.newConstraint<TsFwXEqualConstr>(), kTsFwLineStartPoint, kTsFwLineStartPoint), a.line,
                  b.line),
              Fw::eDuplicateConstraint);
    // The same kind on the same lines as before, but holding the end points and not the start
    // points, so it says something new and is accepted.
    EXPECT_EQ(add(typed(f.newConstraint<TsFwXEqualConstr>(), kTsFwLineEndPoint, kTsFwLineEndPoint), a.line,
                  b.line),
              Fw::eOk);
}

// An equal x on a line without its point type cannot be solved: the audit removes it.
TEST(GeometricConstraints, AuditRemovesEqualXWithoutPointTypes)
{
    SketchFixture f;
    GeomRef p = f.addPoint(0, 0), q = f.addPoint(1, 1), line = f.addLine(0, 0, 1, 0);
    const TsDbObjectId good = f.constrain<TsFwXEqualConstr>(p, q);
    // Connecting it raises no objection, although the line has no x of its own; the audit is what
    // finds it.
    const TsDbObjectId bad = f.constrain<TsFwXEqualConstr>(p, line);
    EXPECT_FALSE(withConstraint(good, [](TsFwGeomConstraint* c) { return c->auditNode(); }));
    // True marks a constraint that has to go.
    EXPECT_TRUE(withConstraint(bad, [](TsFwGeomConstraint* c) { return c->auditNode(); }));
    withConstraint(bad, [](TsFwGeomConstraint* c) {
        // Naming a point type is enough to satisfy the audit, although this line was given no end
        // points.
        TsFwImplicitBinaryConstr::cast(c)->setPointType(1, kTsFwLineStartPoint);
        return 0;
    });
    EXPECT_FALSE(withConstraint(bad, [](TsFwGeomConstraint* c) { return c->auditNode(); }));
}

// Erasing a constraint takes along model geometry nothing else holds.
TEST(GeometricConstraints, ErasingTakesModelGeometryOnlyItHeld)
{
    SketchFixture f;
    GeomRef m1 = f.addPoint(0, 0, true), m2 = f.addPoint(1, 0, true);
    const TsDbObjectId alone = f.constrain<TsFwXEqualConstr>(m1, m2);
    // m1 and m2 are held by this constraint alone, so they go with it.
    withConstraint(alone, [](TsFwGeomConstraint* c) { return c->erase(); });
    EXPECT_TRUE(m1.id().isErased());
    EXPECT_TRUE(m2.id().isErased());

    // n1 is held by a second constraint as well, n2 only by the one about to be erased; free is an
    // ordinary sketch point, made without the flag for model geometry.
    GeomRef n1 = f.addPoint(0, 0, true), n2 = f.addPoint(1, 0, true), free = f.addPoint(5, 5);
    f.constrain<TsFwYEqualConstr>(n1, free);
    const TsDbObjectId shared = f.constrain<TsFwXEqualConstr>(n1, n2);
    withConstraint(shared, [](TsFwGeomConstraint* c) { return c->erase(); });
    EXPECT_FALSE(n1.id().isErased());
    EXPECT_FALSE(n2.id().isErased()); // the set holds two constraints by then
}
