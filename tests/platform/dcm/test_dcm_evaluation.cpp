// Drags, moves, undo, checks, balance counts and bad input.
#include "TestSketch.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace dcmtest;

namespace
{

// Passed in radius drags, where the placement itself is to stay.
double T_id[3][3]{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

// The shift stands in the last column, which is where DCM_transform reads it.
void translation(double T[3][3], double x, double y)
{
    double t[3][3]{{1, 0, x}, {0, 1, y}, {0, 0, 1}};
    std::copy(&t[0][0], &t[0][0] + 9, &T[0][0]);
}

// a fixed at the origin, b free, the line through both.
struct Segment {
    Sketch s;
    Datums datum;
    // These point into s.geos, so a Segment must not be copied: the copy's pointers would still
    // lead to the original's records.
    Geo *a, *b, *l;
    Segment()
    {
        datum = addDatums(s);
        a = &s.point(0, 0);
        b = &s.point(10, 0);
        l = &s.line(0, 0, 1, 0);
        s.fix(*a);
        // Each coincidence takes one of the line's two freedoms, so the line follows b while b
        // itself can still go anywhere.
        s.dim(DCM_COINCIDENT, 0, *a, *l);
        s.dim(DCM_COINCIDENT, 0, *b, *l);
    }
};

// Holds nine numbers for each geometry in the order it was added, so entry 19 is the y of geometry
// 2. Of M only the translation is taken, and statuses and call counts are not part of it.
struct Snapshot {
    std::vector<double> v;
    explicit Snapshot(const Sketch& s)
    {
        for (const Geo& g : s.geos)
            v.insert(v.end(), {g.p[0], g.p[1], g.d[0], g.d[1], g.r, g.a, g.b, g.M[0][2], g.M[1][2]});
    }
};

void expectSame(const Snapshot& a, const Snapshot& b, double tol)
{
    // Fatal, because the loop indexes both vectors by the first one's size. A tolerance of 0 asks
    // for exact equality.
    ASSERT_EQ(a.v.size(), b.v.size());
    for (size_t i = 0; i < a.v.size(); ++i) EXPECT_NEAR(a.v[i], b.v[i], tol) << "entry " << i;
}

} // namespace

TEST(DcmDrag, StepMovesTheDraggedPointAndUndoPutsEverythingBack)
{
    Segment g;
    ASSERT_EQ(g.s.evaluate(), 1);
    const Snapshot before(g.s);
    double T[3][3];
    translation(T, 0, 5);
    // Moves b from (10, 0) to (10, 5). The line has to turn to keep both points on it, while the
    // fixed a receives no transform at all.
    EXPECT_EQ(g.s.ds.DCM_old_transform_and_evaluate_mode(1, &g.b->node, T, nullptr, 0, nullptr, 0), 1);
    EXPECT_NEAR(g.b->p[0], 10, 1e-9);
    EXPECT_NEAR(g.b->p[1], 5, 1e-9);
    EXPECT_NEAR(distPointLine(*g.b, *g.l), 0, 1e-9);
    EXPECT_NEAR(distPointLine(*g.a, *g.l), 0, 1e-9);
    EXPECT_EQ(g.a->transforms, 0);

    EXPECT_EQ(g.s.ds.DCM_undo_evaluation(1), 1);
    expectSame(before, Snapshot(g.s), 1e-13);
    // Nothing left to undo: the drag-start state stays.
    EXPECT_EQ(g.s.ds.DCM_undo_evaluation(1), 0);
    expectSame(before, Snapshot(g.s), 1e-13);

    // Later steps start from the drag start again; the last one is kept.
    translation(T, -2, 3);
    EXPECT_EQ(g.s.ds.DCM_old_transform_and_evaluate_mode(1, &g.b->node, T, nullptr, 0, nullptr, 0), 1);
    EXPECT_EQ(g.s.ds.DCM_undo_evaluation(1), 1);
    // The step before was undone, so this one starts from (10, 0) again and ends at (8, 4). Added
    // to the undone step it would have ended at (6, 7).
    translation(T, -2, 4);
    EXPECT_EQ(g.s.ds.DCM_old_transform_and_evaluate_mode(1, &g.b->node, T, nullptr, 0, nullptr, 0), 1);
    // The evaluation after the drag must accept the dragged place as solved and not pull b back.
    EXPECT_EQ(g.s.evaluate(), 1);
    EXPECT_NEAR(g.b->p[0], 8, 1e-9);
    EXPECT_NEAR(g.b->p[1], 4, 1e-9);
    EXPECT_EQ(g.s.status(*g.b), G_UNDER_DEFINED);

    // The flat form of the move takes 9 doubles per node.
    const double flat[9]{1, 0, 1, 0, 1, 0, 0, 0, 1};
    EXPECT_EQ(g.s.ds.DCM_move_and_evaluate(1, &g.b->node, flat, nullptr, nullptr, 0), 1);
    EXPECT_NEAR(g.b->p[0], 9, 1e-9);
}

TEST(DcmDrag, AnUnrelatedContradictionDoesNotStopTheDrag)
{
    Segment g;
    ASSERT_EQ(g.s.evaluate(), 1);
    Geo& p = g.s.point(20, 20);
    g.s.fix(p);
    Geo& q = g.s.point(21, 20);
    g.s.dim(DCM_DISTANCE, 1, p, q);
    // p and q stand exactly 1 apart, so this 3 contradicts the distance above. It has no link to
    // the segment, and the drag must still succeed while this dimension is reported as not
    // consistent.
    Dim& bad = g.s.dim(DCM_DISTANCE, 3, p, q);
    double T[3][3];
    translation(T, 0, 1);
    EXPECT_EQ(g.s.ds.DCM_old_transform_and_evaluate_mode(1, &g.b->node, T, nullptr, 0, nullptr, 0), 1);
    EXPECT_NEAR(g.b->p[1], 1, 1e-9);
    EXPECT_EQ(g.s.status(bad), D_NOT_CONSISTENT);
}

TEST(DcmDrag, RefusedStepsMoveNothing)
{
    Segment g;
    // The length and the parallel below take the two freedoms b had, which makes it well defined
    // and leaves a drag no room.
    Dim& len = g.s.dim(DCM_DISTANCE, 10, *g.a, *g.b);
    g.s.dim(DCM_PARALLEL, 0, *g.l, *g.datum.h);
    ASSERT_EQ(g.s.evaluate(), 1);
    ASSERT_EQ(g.s.status(*g.b), G_WELL_DEFINED);
    const Snapshot before(g.s);
    double T[3][3];
    translation(T, 0, 5);
    // A fully determined point, a fixed point, a move with n_d given.
    EXPECT_EQ(g.s.ds.DCM_old_transform_and_evaluate_mode(1, &g.b->node, T, nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(g.s.ds.DCM_old_transform_and_evaluate_mode(1, &g.a->node, T, nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(g.s.ds.DCM_old_transform_and_evaluate_mode(1, &g.b->node, T, nullptr, 1, nullptr, 0), 0);
    // A refused step leaves no undo state behind, so there is nothing to put back.
    EXPECT_EQ(g.s.ds.DCM_undo_evaluation(1), 0);
    expectSame(before, Snapshot(g.s), 0);
    EXPECT_EQ(g.s.status(len), D_SOLVED);
}

TEST(DcmDrag, CircleAndEllipseRadiusDrags)
{
    Sketch s;
    Geo& o = s.point(1, 1);
    s.fix(o);
    Geo& c = s.circle(1, 1, 4);
    Geo& e = s.ellipse(1, 1, 1, 0, 6, 3);
    s.dim(DCM_CONCENTRIC, 0, o, c);
    s.dim(DCM_CONCENTRIC, 0, o, e);
    ASSERT_EQ(s.evaluate(), 1);

    double r = 7;
    // The identity transform with a radius pointer changes the radius alone. The centre is held by
    // the concentric dimension and gets no transform.
    EXPECT_EQ(s.ds.DCM_old_transform_and_evaluate_mode(1, &c.node, T_id, &r, 0, nullptr, 0), 1);
    EXPECT_DOUBLE_EQ(c.r, 7);
    EXPECT_EQ(c.transforms, 0) << "a full circle keeps its centre";
    // A zero radius is refused and the 7 from the step before stays.
    r = 0;
    EXPECT_EQ(s.ds.DCM_old_transform_and_evaluate_mode(1, &c.node, T_id, &r, 0, nullptr, 0), 0);
    EXPECT_DOUBLE_EQ(c.r, 7);
    r = 5;
    EXPECT_EQ(s.ds.DCM_old_transform_and_evaluate_mode(1, &e.node, T_id, &r, 0, nullptr, 0), 0)
        << "a circle radius for an ellipse";

    // This form changes b to 2.5 and leaves a at 6. The undo after it covers this one step, so b
    // returns to 3.
    EXPECT_EQ(s.ds.DCM_old_transform_and_evaluate3(1, &e.node, nullptr, 2.5, 4, 0, nullptr, 0), 1);
    EXPECT_DOUBLE_EQ(e.b, 2.5);
    EXPECT_DOUBLE_EQ(e.a, 6);
    EXPECT_EQ(s.ds.DCM_undo_evaluation(1), 1);
    EXPECT_EQ(e.b, 3) << "radii come back exactly";
    EXPECT_EQ(s.ds.DCM_old_transform_and_evaluate3(1, &e.node, nullptr, 8, 5, 0, nullptr, 0), 0) << "kind";
}

TEST(DcmMove, FixedLineMovedByTransformCarriesItsPoint)
{
    Sketch s;
    Geo& edge = s.line(0, 0, 1, 0);
    s.fix(edge);
    Geo& p = s.point(3, 0);
    s.dim(DCM_COINCIDENT, 0, p, edge);
    ASSERT_EQ(s.evaluate(), 1);
    double T[1][3][3];
    translation(T[0], 0, 2);
    // Moving the geometry's own transform works although the edge is fixed: it goes up by 2, keeps
    // its fixed status, and the point on it follows from (3, 0) to (3, 2).
    EXPECT_EQ(s.ds.DCM_move_and_evaluate(1, &edge.node, T, nullptr, nullptr, 0), 1);
    EXPECT_DOUBLE_EQ(edge.p[1], 2);
    EXPECT_EQ(edge.transforms, 1);
    EXPECT_NEAR(p.p[0], 3, 1e-12) << "the point moves the least";
    EXPECT_NEAR(p.p[1], 2, 1e-12);
    EXPECT_EQ(s.status(edge), G_FIXED);

    // A turn about the origin, as a model edge that rotated.
    const double c = std::cos(0.3), sn = std::sin(0.3);
    double R[1][3][3]{{{c, -sn, 0}, {sn, c, 0}, {0, 0, 1}}};
    EXPECT_EQ(s.ds.DCM_move_and_evaluate(1, &edge.node, R, nullptr, nullptr, 0), 1);
    // Where the point ends along the turned edge is left open; it has to lie on the edge, and the
    // edge's angle has to be the 0.3 it was turned by.
    EXPECT_NEAR(distPointLine(p, edge), 0, 1e-12);
    EXPECT_NEAR(std::atan2(edge.d[1], edge.d[0]), 0.3, 1e-12);
}

TEST(DcmUndo, TrialSolveThenUndoZeroLeavesGeometryAndStatusesAsBefore)
{
    Sketch s;
    Geo& c = s.circle(0, 0, 4.3);
    Dim& r = s.radius(DCM_RADIUS, 5, c);
    ASSERT_EQ(s.status(c), G_UNKNOWN);

    // With the flag off the solver computes and sets statuses, but the callbacks leave the radius
    // at 4.3. Only EXPECTs follow until the flag is on again, because an ASSERT that failed here
    // would leave it off for later tests.
    gSolverUpdates = false;
    EXPECT_EQ(s.reEvaluate(), 1);
    EXPECT_EQ(s.status(r), D_SOLVED);
    // Returns the statuses to unknown, which shows that the trial is forgotten and the next
    // evaluation has work to do. The undo with 1 further down gives the circle its old radius
    // back.
    EXPECT_EQ(s.ds.DCM_undo_evaluation(0), 1);
    gSolverUpdates = true;
    EXPECT_EQ(c.r, 4.3);
    EXPECT_EQ(s.status(r), D_UNKNOWN);
    EXPECT_EQ(s.status(c), G_UNKNOWN);

    // The real solve after the trial still moves the geometry.
    EXPECT_EQ(s.reEvaluate(), 1);
    EXPECT_DOUBLE_EQ(c.r, 5);
    EXPECT_EQ(s.ds.DCM_undo_evaluation(1), 1);
    EXPECT_EQ(c.r, 4.3);
}

TEST(DcmUndo, TrialSolveWithoutUndoIsSolvedAgainForReal)
{
    Sketch s;
    Geo& a = s.point(0, 0);
    s.fix(a);
    Geo& b = s.point(3, 1);
    s.dim(DCM_DISTANCE, 5, a, b);
    gSolverUpdates = false;
    s.reEvaluate();
    gSolverUpdates = true;
    EXPECT_NEAR(std::hypot(b.p[0], b.p[1]), std::hypot(3, 1), 1e-15);
    // The trial computed a place for b that the record never received, so b is still about 3.16
    // from a. The solver has to notice this and solve again instead of taking its trial result as
    // done.
    s.reEvaluate();
    EXPECT_NEAR(std::hypot(b.p[0], b.p[1]), 5, 1e-9);
}

TEST(DcmCheck, AnswersWithoutChangingAnything)
{
    Sketch s;
    Datums d = addDatums(s);
    Geo& a = s.point(0, 0);
    Geo& b = s.point(9, 0.5);
    Geo& l = s.line(0, 0, 1, 0.05);
    s.fix(a);
    s.dim(DCM_COINCIDENT, 0, a, l);
    s.dim(DCM_COINCIDENT, 0, b, l);
    s.dim(DCM_PARALLEL, 0, l, *d.h);
    // Probes are plain records that are never added to the sketch: they have no node, and
    // DCM_check_dimension reads them through the dimension callbacks.
    Dim probe{DCM_DISTANCE, 10};
    // Before the first evaluation there is no solution to check against, and the answer says so.
    EXPECT_EQ(s.ds.DCM_check_dimension(&probe, a.node, b.node, nullptr, nullptr), DCM_CHECK_NOT_EVALUATED);
    ASSERT_EQ(s.evaluate(), 1);
    const Snapshot before(s);
    const g_node_status sb = s.status(b);

    // b can still slide along l, so a distance of 10 from a can be met. The perpendicular below
    // contradicts the parallel already there.
    EXPECT_EQ(s.ds.DCM_check_dimension(&probe, a.node, b.node, nullptr, nullptr), DCM_CHECK_POSSIBLE);
    Dim perpendicular{DCM_PERPENDICULAR, 0};
    EXPECT_EQ(s.ds.DCM_check_dimension(&perpendicular, l.node, d.h->node, nullptr, nullptr),
              DCM_CHECK_NOT_POSSIBLE);
    Dim parallel{DCM_PARALLEL, 0};
    EXPECT_EQ(s.ds.DCM_check_dimension(&parallel, l.node, d.h->node, nullptr, nullptr),
              DCM_CHECK_NOT_POSSIBLE)
        << "repeats what is there";
    Dim pattern{DCM_PATTERNED, 0};
    EXPECT_EQ(s.ds.DCM_check_dimension(&pattern, a.node, b.node, nullptr, nullptr), DCM_CHECK_NOT_POSSIBLE);
    // A dimension needs two different geometries, so the same node twice is refused.
    EXPECT_EQ(s.ds.DCM_check_dimension(&probe, a.node, a.node, nullptr, nullptr), DCM_CHECK_NOT_POSSIBLE);

    expectSame(before, Snapshot(s), 0);
    EXPECT_EQ(s.status(b), sb);
    // geos 3 and 4 are b and l, after the two datums and a. The sum agrees only if no other
    // geometry was moved.
    EXPECT_EQ(s.totalTransforms(), 0 + s.geos[4].transforms + s.geos[3].transforms);
}

TEST(DcmBalance, CountsFreedomAndWhatTheDimensionsTake)
{
    struct Case {
        const char* name;
        std::function<void(Sketch&)> build;
        // first is the freedom of the geometry that is not fixed, missing what the dimensions
        // leave of it, and redundant the equations that repeat others. A circle has 3, a radius
        // takes 1, and 2 are missing. Two points have 4; joining them takes 2, and joining them
        // again only adds 2 redundant ones.
        int first, missing, redundant;
    };
    const Case cases[] = {
        {"free point", [](Sketch& s) { s.point(1, 2); }, 2, 2, 0},
        {"point on a fixed line",
         [](Sketch& s) {
             Geo& l = s.line(0, 0, 1, 0);
             s.fix(l);
             s.dim(DCM_COINCIDENT, 0, s.point(1, 0), l);
         },
         2, 1, 0},
        {"point on a fixed ellipse",
         [](Sketch& s) {
             Geo& e = s.ellipse(0, 0, 1, 0, 4, 2);
             s.fix(e);
             s.dim(DCM_COINCIDENT, 0, s.point(4.1, 0.2), e);
         },
         2, 1, 0},
        {"circle with a radius", [](Sketch& s) { s.radius(DCM_RADIUS, 2, s.circle(0, 0, 1)); }, 3, 2, 0},
        {"coincident twice",
         [](Sketch& s) {
             Geo& a = s.point(0, 0);
             Geo& b = s.point(0, 0);
             s.dim(DCM_COINCIDENT, 0, a, b);
             s.dim(DCM_IDENTICAL, 0, a, b);
         },
         4, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sketch s;
        c.build(s);
        s.evaluate();
        int a = -1, b = -1, r = -1;
        // The second count is what remains tied down, so the expected missing freedom is compared
        // with a - b.
        s.ds.DCM_constraint_balance(&a, &b, &r);
        EXPECT_EQ(a, c.first);
        EXPECT_EQ(a - b, c.missing);
        EXPECT_EQ(r, c.redundant);
    }
}

// A count right after an applied solve takes that solve's classification, so
// it must see every change since: a node added or erased, geometry its owner
// moved into a place where the equations lose rank.
TEST(DcmBalance, ACountAfterASolveSeesWhatChangedSince)
{
    struct Case {
        const char* name;
        // Runs between the solve and the count and addresses geos and dims by the order in which
        // the loop below adds them.
        std::function<void(Sketch&)> change;
        int first, missing, redundant;
    };
    // Unchanged, b and d have 4 unknowns and the three sides take 3, leaving the turn about a. The
    // added point brings 2 unknowns and one distance, hence 6 and 2. Erasing the side from b to d
    // leaves 4 and 2.
    const Case cases[] = {
        {"nothing", [](Sketch&) {}, 4, 1, 0},
        {"a point held at a distance added", [](Sketch& s) { s.dim(DCM_DISTANCE, 2, s.geos[0], s.point(2, 0)); }, 6, 2,
         0},
        {"a dimension erased", [](Sketch& s) { s.ds.DCM_erase_d(s.dims[2].node); }, 4, 2, 0},
        // All three points on one line: the three distances fix only two unknowns.
        {"a point moved in line with the others",
         [](Sketch& s) {
             // Puts d at (-5, 0), in line with a and b. All three distances then act along x and
             // determine only two unknowns, so one of them counts as redundant.
             s.geos[2].p[0] = -5;
             s.geos[2].p[1] = 0;
         },
         4, 2, 1},
        {"undone", [](Sketch& s) { s.ds.DCM_undo_evaluation(0); }, 4, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A triangle on a held corner, its sides met where they stand.
        Sketch s;
        Geo& a = s.point(0, 0);
        Geo& b = s.point(5, 0);
        // d lies 5 from a, as 3 and 4 are the legs, and the square root of 20 from b, as 2 and 4
        // are. The first evaluation therefore has nothing to move.
        Geo& d = s.point(3, 4);
        s.fix(a);
        s.dim(DCM_DISTANCE, 5, a, b);
        s.dim(DCM_DISTANCE, 5, a, d);
        s.dim(DCM_DISTANCE, std::sqrt(20.0), b, d);
        ASSERT_EQ(s.evaluate(), 1);
        c.change(s);
        int first = -1, second = -1, third = -1;
        s.ds.DCM_constraint_balance(&first, &second, &third);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(first - second, c.missing);
        EXPECT_EQ(third, c.redundant);
    }
}

TEST(DcmBadInput, StatusesSayItAndNothingMoves)
{
    struct Case {
        const char* name;
        std::function<void(Sketch&)> build;
        int badGeo; // index of the geometry expected not consistent, -1 none
        int badDim; // index of the dimension expected not consistent
    };
    // The indices follow the order of creation, so 1 is the line or curve made after the point.
    // The triangle fails because 1 + 1 is less than 5; which of its dimensions gets the blame is
    // left open, hence -1.
    const Case cases[] = {
        {"zero-length line direction",
         [](Sketch& s) {
             Geo& p = s.point(1, 1);
             Geo& l = s.line(0, 0, 0, 0);
             s.dim(DCM_COINCIDENT, 0, p, l);
         },
         1, 0},
        {"parametric curve with a zero period",
         [](Sketch& s) {
             Geo& p = s.point(1, 1);
             // Both limits are 1, so the period is zero.
             Geo& c = s.cubic(0, 0, 1, 1, 1);
             s.dim(DCM_COINCIDENT, 0, p, c);
         },
         1, 0},
        {"triangle that cannot close",
         [](Sketch& s) {
             Geo& a = s.point(0, 0);
             s.fix(a);
             Geo& b = s.point(1, 0);
             Geo& c = s.point(0.5, 1);
             s.dim(DCM_DISTANCE, 1, a, b);
             s.dim(DCM_DISTANCE, 1, b, c);
             s.dim(DCM_DISTANCE, 5, a, c);
         },
         -1, -1},
        {"dimension type the solver does not have",
         [](Sketch& s) {
             Geo& a = s.point(0, 0);
             Geo& b = s.point(1, 0);
             s.dim(DCM_DEPENDENCE, 1, a, b);
         },
         -1, 0},
        {"tangent between two points",
         [](Sketch& s) {
             Geo& a = s.point(0, 0);
             Geo& b = s.point(1, 0);
             s.dim(DCM_TANGENT, 0, a, b);
         },
         -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sketch s;
        c.build(s);
        const Snapshot before(s);
        EXPECT_EQ(s.evaluate(), 0);
        // The tolerance is 0: a failed evaluation may not write back so much as a rounding
        // difference.
        expectSame(before, Snapshot(s), 0);
        EXPECT_EQ(s.totalTransforms(), 0);
        if (c.badGeo >= 0) {
            EXPECT_EQ(s.status(s.geos[c.badGeo]), G_NOT_CONSISTENT);
        }
        if (c.badDim >= 0) {
            EXPECT_EQ(s.status(s.dims[c.badDim]), D_NOT_CONSISTENT);
        }
        // Each case has to report at least one dimension, and for the triangle this is the one
        // status that is checked.
        bool anyBad = false;
        for (const Dim& d : s.dims) anyBad = anyBad || s.status(d) == D_NOT_CONSISTENT;
        EXPECT_TRUE(anyBad);
    }
}

TEST(DcmBadInput, AnAbortLeavesTheSketchUnmoved)
{
    Sketch s;
    Geo& a = s.point(0, 0);
    s.fix(a);
    Geo& b = s.point(3, 1);
    Dim& d = s.dim(DCM_DISTANCE, 5, a, b);
    gAbort = 1;
    EXPECT_EQ(s.evaluate(), 0);
    // Cleared before the checks so that the abort cannot reach the second evaluation or another
    // test.
    gAbort = 0;
    EXPECT_EQ(b.transforms, 0);
    // An aborted solve reports that nothing was changed, which differs from a contradiction. The
    // same sketch can then be solved without being built again.
    EXPECT_EQ(s.status(d), D_NOT_CHANGED);
    EXPECT_EQ(s.status(b), G_NOT_CHANGED);
    EXPECT_EQ(s.evaluate(), 1);
    EXPECT_EQ(s.status(d), D_SOLVED);
}

TEST(DcmBadInput, WithoutRegisteredCallbacksNothingIsEvaluated)
{
    Sketch s;
    Geo& c = s.circle(0, 0, 1);
    s.radius(DCM_RADIUS, 2, c);
    // The registration belongs to the process and not to this sketch, so the named callbacks have
    // to be registered again below or later tests would evaluate nothing.
    DCM_register_callbacks(nullptr);
    EXPECT_EQ(s.evaluate(), 0);
    DCM_register_named_callbacks();
    EXPECT_EQ(c.r, 1);
    EXPECT_EQ(s.status(c), G_UNKNOWN);
    EXPECT_EQ(s.evaluate(), 1);
    EXPECT_DOUBLE_EQ(c.r, 2);
}

TEST(DcmFix, ToggleAndLateFixStatuses)
{
    Sketch s;
    Datums d = addDatums(s);
    Geo& a = s.point(0, 0);
    s.fix(a);
    Geo& l = s.line(0, 0, 1, 0.1);
    s.dim(DCM_COINCIDENT, 0, a, l);
    s.dim(DCM_PARALLEL, 0, l, *d.h);
    Geo& p = s.point(2, 0);
    s.dim(DCM_COINCIDENT, 0, p, l);
    s.reEvaluate();
    EXPECT_EQ(s.status(l), G_WELL_DEFINED);
    EXPECT_EQ(s.status(p), G_UNDER_DEFINED);
    // Fixing a point that keeps one freedom of two repeats what the line holds.
    EXPECT_EQ(s.ds.DCM_fix(p.node), 1);
    EXPECT_EQ(s.status(p), G_FIXED);
    s.reEvaluate();
    // The line already determines p across its direction. A fix takes both coordinates, so one of
    // them is held twice.
    EXPECT_EQ(s.status(p), G_OVER_DEFINED);
    EXPECT_EQ(s.ds.DCM_fix(p.node), 0);
    s.reEvaluate();
    EXPECT_EQ(s.status(p), G_UNDER_DEFINED);

    // Held geometry released and fixed again by its owner stays merely fixed.
    Geo& c = s.circle(5, 5, 2);
    Geo& centre = s.point(5, 5);
    s.fix(c);
    s.fix(centre);
    Dim& conc = s.dim(DCM_CONCENTRIC, 0, centre, c);
    s.reEvaluate();
    // The first call releases the centre and the second holds it again. The concentric dimension
    // joins two held geometries that already agree, so it repeats them and is the one reported as
    // over-defined.
    s.fix(centre);
    s.fix(centre);
    s.reEvaluate();
    EXPECT_EQ(s.status(centre), G_FIXED);
    EXPECT_EQ(s.status(conc), D_OVER_DEFINED);

    // Unlike DCM_fix this does not toggle: after two calls the centre is still frozen.
    s.ds.DCM_freeze(centre.node);
    s.ds.DCM_freeze(centre.node);
    EXPECT_EQ(s.status(centre), G_FROZEN);
}

// A sketch circle whose centre is joined to the centre of a model circle: both
// model nodes held, the model centre tied to its circle. The owner lets the
// model centre go while it moves the model circle, then holds it again: that is
// the hold it had, not a new fix checked against the join. A hold the sketch
// does not have room for is still refused.
TEST(DcmFix, AModelCentreHeldAgainAfterItsCircleMovedIsNoRepeatedHold)
{
    struct Case {
        const char* name;
        int action;
        g_node_status model, sketch;
        bool over;   // some node or dimension over-defined
        double x, y; // where the sketch circle ends
    };
    // Names for what is done to the solved sketch before it is evaluated a second time.
    enum {
        kMove,
        kRelease,
        kFixSketchPoint,
        kDimensionWhileFree,
        kSecondModelPoint
    };
    const Case cases[] = {
        {"circle moved, centre held again", kMove, G_FIXED, G_WELL_DEFINED, false, 18, 11},
        {"centre released and held again", kRelease, G_FIXED, G_WELL_DEFINED, false, 15, 10},
        {"joined sketch point fixed as well", kFixSketchPoint, G_FIXED, G_OVER_DEFINED, true, 15, 10},
        {"dimension added while it was free", kDimensionWhileFree, G_OVER_DEFINED, G_WELL_DEFINED, true, 15, 10},
        {"joined to a second model point", kSecondModelPoint, G_FIXED, G_NOT_CONSISTENT, true, 15, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sketch s;
        addDatums(s);
        Geo& hole = s.circle(15, 10, 3);
        Geo& centre = s.point(15, 10);
        s.fix(hole);
        s.fix(centre);
        // Kept by reference to the record in s.dims, because the loop below leaves it out by
        // comparing addresses.
        const Dim& tie = s.dim(DCM_CONCENTRIC, 0, centre, hole);
        Geo& pin = s.circle(28, 12, 5);
        Geo& pinCentre = s.point(28, 12);
        s.dim(DCM_CONCENTRIC, 0, pinCentre, pin);
        // The sketch circle starts at (28, 12) and this join pulls it to the model centre at (15,
        // 10), where the first evaluation leaves it.
        s.dim(DCM_COINCIDENT, 0, pinCentre, centre);
        ASSERT_EQ(s.reEvaluate(), 1);
        ASSERT_EQ(s.status(centre), G_FIXED);
        switch (c.action) {
        case kMove: {
            // Releases the centre so that it can follow its circle through the tie. The shift of
            // (3, 1) takes hole to (18, 11), and the joined sketch circle has to end there as
            // well.
            s.fix(centre);
            double T[3][3];
            translation(T, 3, 1);
            g_node* h[1]{hole.node};
            const double dist[1]{0};
            EXPECT_EQ(s.ds.DCM_move_and_evaluate(1, h, &T[0][0], dist, nullptr, 0), 1);
            s.fix(centre);
            break;
        }
        case kRelease:
            s.fix(centre);
            s.fix(centre);
            break;
        case kFixSketchPoint:
            // The join already determines this point completely, so a hold of its own is one too
            // many.
            s.fix(pinCentre);
            break;
        case kDimensionWhileFree: {
            s.fix(centre);
            Geo& q = s.point(15, 20);
            // q is 10 away from the centre, so the new distance is met as it stands. Even so the
            // centre is over-defined when it is held again, because the sketch has changed since
            // it was let go.
            s.dim(DCM_DISTANCE, 10, centre, q);
            s.fix(centre);
            break;
        }
        case kSecondModelPoint: {
            Geo& corner = s.point(40, 20);
            s.fix(corner);
            // Asks the sketch point to be at (15, 10) and at (40, 20) together, which cannot be
            // met. The sketch circle stays where it was.
            s.dim(DCM_COINCIDENT, 0, pinCentre, corner);
            break;
        }
        }
        s.reEvaluate();
        EXPECT_EQ(s.status(centre), c.model);
        EXPECT_EQ(s.status(pinCentre), c.sketch);
        // The tie between the two model nodes repeats their holds; the sketch
        // code tolerates that one.
        bool over = false;
        for (const Geo& g : s.geos)
            over = over || s.status(g) == G_OVER_DEFINED || s.status(g) == G_NOT_CONSISTENT;
        for (const Dim& d : s.dims)
            if (&d != &tie)
                over = over || s.status(d) == D_OVER_DEFINED || s.status(d) == D_NOT_CONSISTENT;
        EXPECT_EQ(over, c.over);
        EXPECT_NEAR(pin.p[0], c.x, 1e-9);
        EXPECT_NEAR(pin.p[1], c.y, 1e-9);
    }
}

// With all geometry held there are no unknowns left. A dimension that happens to be met only
// repeats the holds and is over-defined; one that is not met is not consistent, and the blame
// falls on the dimension while the geometry stays fixed.
TEST(DcmFix, DimensionsAmongHeldGeometryAreMetOrNot)
{
    Sketch s;
    Datums d = addDatums(s);
    Geo& c = s.cubic(0, 0, 0.5, -1, 1);
    // The curve is y = 0.5 x^3 + x, so at x = 0.5 it passes through 0.5625. This point lies on it
    // and the next one, at y = 2, does not.
    Geo& on = s.point(0.5, 0.5 * 0.125 + 0.5);
    Geo& off = s.point(0.5, 2);
    Geo& flat = s.line(0, 3, 1, 0);
    Geo& slant = s.line(0, 3, 1, 0.2);
    for (Geo* g : {&c, &on, &off, &flat, &slant}) s.fix(*g);
    Dim& a = s.dim(DCM_COINCIDENT, 0, on, c);
    Dim& b = s.dim(DCM_COINCIDENT, 0, off, c);
    Dim& h1 = s.dim(DCM_PARALLEL, 0, flat, *d.h);
    Dim& h2 = s.dim(DCM_PARALLEL, 0, slant, *d.h);
    s.evaluate();
    EXPECT_EQ(s.status(a), D_OVER_DEFINED);
    EXPECT_EQ(s.status(b), D_NOT_CONSISTENT);
    EXPECT_EQ(s.status(h1), D_OVER_DEFINED);
    EXPECT_EQ(s.status(h2), D_NOT_CONSISTENT);
    EXPECT_EQ(s.status(off), G_FIXED);
    EXPECT_EQ(s.totalTransforms(), 0);
}

TEST(DcmNodes, ListEraseAndIndependentParts)
{
    Sketch s;
    Geo& a = s.point(0, 0);
    Geo& b = s.point(3, 0);
    s.fix(a);
    Dim& ab = s.dim(DCM_DISTANCE, 4, a, b);
    Geo& c = s.circle(10, 10, 1);
    Dim& rc = s.radius(DCM_RADIUS, 2, c);
    ASSERT_EQ(s.evaluate(), 1);
    d_node* dl[4]{};
    r_node* rl[4]{};
    // Distances and radii are listed apart, so each list has one entry. The second argument is the
    // room in the array, and with no room the answer is 0.
    EXPECT_EQ(s.ds.DCM_list_d_nodes(dl, 4, 0, 0), 1);
    EXPECT_EQ(dl[0], ab.node);
    EXPECT_EQ(s.ds.DCM_list_r_nodes(rl, 4, 0, 0), 1);
    EXPECT_EQ(rl[0], rc.rnode);
    EXPECT_EQ(s.ds.DCM_list_d_nodes(dl, 0, 0, 0), 0);

    // Changing the circle's radius solves the circle only.
    rc.value = 3;
    const int bMoves = b.transforms;
    EXPECT_EQ(s.reEvaluate(), 1);
    EXPECT_DOUBLE_EQ(c.r, 3);
    EXPECT_EQ(b.transforms, bMoves);

    // An evaluation limited to the circle's part leaves the other alone.
    rc.value = 4;
    ab.value = 6;
    // Only the circle's part is given, so the 6 now asked of ab is not looked at: b stays at 4 and
    // ab keeps the status of its last solve.
    EXPECT_EQ(s.ds.DCM_evaluate(1, &c.node, 1), 1);
    EXPECT_DOUBLE_EQ(c.r, 4);
    EXPECT_NEAR(b.p[0], 4, 1e-12);
    EXPECT_EQ(s.status(ab), D_SOLVED);

    s.ds.DCM_erase_r(rc.rnode);
    EXPECT_EQ(s.ds.DCM_list_r_nodes(rl, 4, 0, 0), 0);
    // Erasing a geometry takes the dimension on it along, which empties the list. The erased node
    // can still be asked for its status and answers unknown.
    s.ds.DCM_erase_g(b.node);
    EXPECT_EQ(s.ds.DCM_list_d_nodes(dl, 4, 0, 0), 0);
    EXPECT_EQ(s.ds.DCM_status_g(b.node), G_UNKNOWN);
    EXPECT_EQ(s.ds.DCM_add_d(&ab, a.node, a.node), nullptr);
    EXPECT_EQ(s.evaluate(), 1);
}

TEST(DcmDebug, WritesTheModel)
{
    Sketch s;
    Geo& a = s.point(0, 0);
    s.radius(DCM_RADIUS, 2, s.circle(0, 0, 1));
    s.fix(a);
    s.evaluate();
    const std::string path = fwtest::tempPath("debug.xmt");
    EXPECT_EQ(s.ds.DCM_debug_xmit(path.c_str(), 10), 1);
    FILE* f = std::fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char buf[256]{};
    ASSERT_NE(std::fgets(buf, sizeof buf, f), nullptr);
    std::fclose(f);
    // The first line of the output carries the counts, and a radius is counted as a dimension.
    EXPECT_NE(std::string(buf).find("2 geometries, 1 dimensions"), std::string::npos);
    // A path that cannot be opened for writing is reported by 0.
    EXPECT_EQ(s.ds.DCM_debug_xmit("/nonexistent-dir/x.xmt", 10), 0);
}

// A part solved again from the very place it was solved from reuses nothing
// when anything else it reads has changed since.
TEST(DcmResolve, FromTheSameStartAChangedInputIsSolvedAfresh)
{
    struct Case {
        const char* name;
        std::function<void(Sketch&)> build;
        std::function<void(Sketch&)> change;
        double x, y; // where the last geometry ends after the change
    };
    // The held line moves up by 0.5, so the point 2 above it ends at 2.5 and not at 2. The
    // directed distance of 2 first acts along x and then along y, which gives (3, 2). The free
    // line must end at 1 from either start, so it has to move 2 the second time and not 1.
    const Case cases[] = {
        {"a held line moved",
         [](Sketch& s) {
             Geo& l = s.line(0, 0, 1, 0);
             s.fix(l);
             Geo& p = s.point(1, 3);
             s.dim(DCM_DISTANCE, 2, p, l);
         },
         [](Sketch& s) { s.geos[0].p[1] = 0.5; }, 1, 2.5},
        {"a directed distance turned",
         [](Sketch& s) {
             Geo& a = s.point(0, 0);
             s.fix(a);
             Geo& b = s.point(3, 1);
             s.directed(2, 1, 0, a, b);
         },
         [](Sketch& s) { s.dims.back().dir[0] = 0, s.dims.back().dir[1] = 1; }, 3, 2},
        // A line's unknowns are its movement from where it starts.
        {"a free line moved",
         [](Sketch& s) {
             Geo& p = s.point(0, 2);
             s.fix(p);
             Geo& l = s.line(0, 0, 1, 0);
             s.dim(DCM_DISTANCE, 1, p, l);
         },
         [](Sketch& s) { s.geos.back().p[1] = -1; }, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sketch s;
        c.build(s);
        // Each build adds the geometry that moves last. The reference stays good because a deque
        // does not relocate its records.
        Geo& moved = s.geos.back();
        const double x0 = moved.p[0], y0 = moved.p[1];
        ASSERT_EQ(s.evaluate(), 1);
        // Puts the start position back, so that the second solve begins where the first one did
        // and a stored result could seem to fit. The change comes afterwards because the last case
        // overwrites this y itself.
        moved.p[0] = x0, moved.p[1] = y0;
        c.change(s);
        ASSERT_EQ(s.reEvaluate(), 1);
        EXPECT_NEAR(moved.p[0], c.x, 1e-9);
        EXPECT_NEAR(moved.p[1], c.y, 1e-9);
    }
}
