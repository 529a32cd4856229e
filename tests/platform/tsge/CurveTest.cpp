/*
 * Checks the curve classes: circular arcs, elliptical arcs, NURBS, composite curves and polylines,
 * and their storage through a filer. Expected values come from known geometry where it exists, and
 * elsewhere from a second route to the same result, such as finite differences, dense sampling or
 * the curve before it was changed. The two expectNear overloads and expectDerivativesConsistent
 * carry most of the comparisons. The last test writes curves into a memory filer, reads them back
 * and then feeds the reader damaged data.
 */
#include <tsge/TsGe.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// The tolerance applies to each coordinate by itself, not to the distance between the points.
void expectNear(const TsGePoint3d& a, const TsGePoint3d& b, double tol = 1e-9)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

void expectNear(const TsGeVector3d& a, const TsGeVector3d& b, double tol = 1e-9)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Derivatives against central differences of the curve's own points.
void expectDerivativesConsistent(const TsGeCurve3d& c, double t, double h = 1e-5, double tol = 1e-5)
{
    std::vector<TsGeVector3d> d;
    c.evalPoint(t, 2, d);
    ASSERT_EQ(d.size(), 2u);
    // The differences use the points at t - h and t + h, so t must lie at least h inside the
    // curve's range.
    const TsGeVector3d fd1 = (c.evalPoint(t + h) - c.evalPoint(t - h)) / (2 * h);
    // This is (P(t+h) - 2P(t) + P(t-h)) / h², with the points turned into vectors where a sum of
    // points is needed.
    const TsGeVector3d fd2 = (c.evalPoint(t + h) - c.evalPoint(t).asVector() * 2.0 + c.evalPoint(t - h).asVector()).asVector() / (h * h);
    expectNear(d[0], fd1, tol);
    // The looser, fixed tolerance is needed because dividing by h² = 1e-10 magnifies rounding: an
    // error of 1e-16 in a point becomes about 1e-6 here.
    expectNear(d[1], fd2, 1e-3);
}

TEST(TsGeArc, CircleEvaluationUsesPerpVectorReference)
{
    const TsGeCircArc3d c(TsGePoint3d(1, 2, 3), TsGeVector3d(0, 0, 1), 2.0);
    expectNear(c.refVec(), {1, 0, 0});
    // From the centre (1, 2, 3), a quarter turn from the x axis goes 2 along y, which gives (1, 4,
    // 3).
    expectNear(c.evalPoint(kPi / 2), {1, 4, 3});
    EXPECT_TRUE(c.isClosed());
    EXPECT_NEAR(c.length(), 4 * kPi, 1e-12);
    expectDerivativesConsistent(c, 0.7);
    // Points off the plane project onto the circle; the centre axis gives the start.
    expectNear(c.closestPointTo(TsGePoint3d(1, 10, 50)), {1, 4, 3});
    // All points of the circle are equally far from a point on its axis, so no angle is nearest
    // and the start angle is the fixed answer.
    EXPECT_NEAR(c.paramOf(TsGePoint3d(1, 2, 9)), c.startAng(), 1e-15);
}

TEST(TsGeArc, ThreePointArcAndBoundedClosestPoint)
{
    TsGeCircArc3d arc(TsGePoint3d(1, 0, 0), TsGePoint3d(0, 1, 0), TsGePoint3d(-1, 0, 0));
    expectNear(arc.center(), {0, 0, 0});
    EXPECT_NEAR(arc.radius(), 1.0, 1e-12);
    expectNear(arc.startPoint(), {1, 0, 0});
    expectNear(arc.endPoint(), {-1, 0, 0});
    EXPECT_NEAR(arc.endAng() - arc.startAng(), kPi, 1e-12);
    // Below the arc: the closest point is an end.
    expectNear(arc.closestPointTo(TsGePoint3d(0.9, -3, 0)), {1, 0, 0});
    EXPECT_FALSE(arc.isOn(TsGePoint3d(0, -1, 0)));
    EXPECT_TRUE(arc.isOn(TsGePoint3d(0, 1, 0)));

    TsGeCircArc3d bad;
    // Three points on one line define no circle, and set refuses them.
    EXPECT_FALSE(bad.set(TsGePoint3d(0, 0, 0), TsGePoint3d(1, 1, 1), TsGePoint3d(2, 2, 2)));

    // Reversal keeps the point set and swaps the ends.
    TsGeCircArc3d rev = arc;
    rev.reverseParam();
    expectNear(rev.startPoint(), arc.endPoint());
    expectNear(rev.endPoint(), arc.startPoint());
    // The middle of the parameter range must still be the top of the arc; had the reversal
    // switched to the other half of the circle, this would give (0, -1, 0).
    expectNear(rev.evalPoint(0.5 * (rev.startAng() + rev.endAng())), {0, 1, 0});
}

TEST(TsGeArc, PointAnglesLandInTheArcsTurn)
{
    // Starting a turn or more away, the angle of a point still lands in [start, start + 2pi).
    for (const double start : {-7.0, 0.5, 20.0}) {
        const TsGeCircArc3d arc(TsGePoint3d(0, 0, 0), TsGeVector3d(0, 0, 1), TsGeVector3d(1, 0, 0), 1.0, start,
                                start + kPi);
        // For the start 20 the point lies at angle 21, which is the same direction as about 2.15.
        // The answer has to be moved up by three turns to come out as 21 again.
        const double t = arc.paramOf(arc.evalPoint(start + 1.0));
        EXPECT_NEAR(t, start + 1.0, 1e-9) << start;
    }
    // A far-off start takes as long as any other (stepping by turns there never ends).
    const TsGeCircArc3d far(TsGePoint3d(0, 0, 0), TsGeVector3d(0, 0, 1), TsGeVector3d(1, 0, 0), 1.0, 1e20, 1e20 + 1.0);
    EXPECT_TRUE(std::isfinite(far.paramOf(TsGePoint3d(1, 0, 0))));
}

TEST(TsGeArc, TransformKeepsPointCorrespondence)
{
    const TsGeCircArc3d arc(TsGePoint3d(1, 1, 0), TsGeVector3d(0, 0, 1), TsGeVector3d(1, 0, 0), 2.0, 0.3, 2.0);
    const TsGeMatrix3d transforms[] = {
        TsGeMatrix3d::rotation(0.4, TsGeVector3d(1, 1, 0), TsGePoint3d(3, 0, 1)),
        TsGeMatrix3d::scaling(2.5, TsGePoint3d(-1, 0, 0)),
        TsGeMatrix3d::mirroring(TsGePlane(TsGePoint3d(0, 0, 0), TsGeVector3d(1, 0, 0))),
    };
    // The same parameter must give the image of the same point, which is stricter than keeping the
    // shape. The mirror reverses the sense of rotation, so an arc that kept its normal would run
    // the wrong way.
    for (const TsGeMatrix3d& m : transforms) {
        TsGeCircArc3d t = arc;
        t.transformBy(m);
        for (double a : {0.3, 1.0, 2.0})
            expectNear(t.evalPoint(a), m * arc.evalPoint(a));
    }
}

TEST(TsGeArc, Intersections)
{
    const TsGeCircArc3d circle(TsGePoint3d(0, 0, 0), TsGeVector3d(0, 0, 1), 1.0);
    TsGePoint3d p1, p2;
    int n = 0;
    struct LineCase { TsGeLineSeg3d seg; int expected; };
    // The last two segments pierce the circle's plane: the one at x = 1 meets the circle, while
    // the one at x = 0.5 passes through the disc inside it, which is no intersection.
    const LineCase lines[] = {
        {TsGeLineSeg3d(TsGePoint3d(-2, 0, 0), TsGePoint3d(2, 0, 0)), 2},   // secant
        {TsGeLineSeg3d(TsGePoint3d(0, 0, 0), TsGePoint3d(2, 0, 0)), 1},    // from inside
        {TsGeLineSeg3d(TsGePoint3d(-2, 1, 0), TsGePoint3d(2, 1, 0)), 1},   // tangent
        {TsGeLineSeg3d(TsGePoint3d(-2, 2, 0), TsGePoint3d(2, 2, 0)), 0},   // miss
        {TsGeLineSeg3d(TsGePoint3d(1, 0, -1), TsGePoint3d(1, 0, 1)), 1},   // through the plane
        {TsGeLineSeg3d(TsGePoint3d(0.5, 0, -1), TsGePoint3d(0.5, 0, 1)), 0},
    };
    for (const LineCase& c : lines) {
        circle.intersectWith(c.seg, n, p1, p2);
        EXPECT_EQ(n, c.expected);
        // Only the first n points are results of this call; the others may still hold values from
        // an earlier one.
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR((i == 0 ? p1 : p2).distanceTo(TsGePoint3d::kOrigin), 1.0, 1e-12);
    }
    // Upper half arc meets the x axis line only at its ends.
    const TsGeCircArc3d upper(TsGePoint3d(0, 0, 0), TsGeVector3d(0, 0, 1), TsGeVector3d(1, 0, 0), 1.0, 0.0, kPi);
    // The line x = 0 meets the full circle at (0, 1) and (0, -1); the arc from 0 to π keeps only
    // the first.
    EXPECT_TRUE(upper.intersectWith(TsGeLine3d(TsGePoint3d(0, -0.5, 0), TsGeVector3d(0, 1, 0)), n, p1, p2));
    EXPECT_EQ(n, 1);
    expectNear(p1, {0, 1, 0});

    // Two coplanar circles, then circles in perpendicular planes.
    const TsGeCircArc3d other(TsGePoint3d(1, 0, 0), TsGeVector3d(0, 0, 1), 1.0);
    ASSERT_TRUE(circle.intersectWith(other, n, p1, p2));
    EXPECT_EQ(n, 2);
    // The circles lie one unit apart, so they cross at x = 0.5 and y = ±sqrt(1 - 0.25). The
    // absolute value leaves open which point comes first.
    EXPECT_NEAR(p1.x, 0.5, 1e-12);
    EXPECT_NEAR(std::fabs(p1.y), std::sqrt(0.75), 1e-12);
    // This circle lies in the xz plane and shares only the x axis with the first one's plane, so
    // they meet at (1, 0, 0) and (-1, 0, 0).
    const TsGeCircArc3d vertical(TsGePoint3d(0, 0, 0), TsGeVector3d(0, 1, 0), 1.0);
    ASSERT_TRUE(circle.intersectWith(vertical, n, p1, p2));
    EXPECT_EQ(n, 2);
    EXPECT_NEAR(std::fabs(p1.x), 1.0, 1e-12);
    EXPECT_FALSE(circle.intersectWith(circle, n, p1, p2)); // coincident: no isolated points
}

TEST(TsGeEllipse, EvaluationClosestPointAndAffineTransform)
{
    const TsGeEllipArc3d e(TsGePoint3d(0, 0, 0), TsGeVector3d(1, 0, 0), TsGeVector3d(0, 1, 0), 3.0, 1.0);
    expectNear(e.evalPoint(kPi / 2), {0, 1, 0});
    expectDerivativesConsistent(e, 1.1);
    // Closest point on the ellipse to (0, 5): the minor vertex; to (5, 0): the major vertex.
    expectNear(e.closestPointTo(TsGePoint3d(0, 5, 0)), {0, 1, 0}, 1e-8);
    expectNear(e.closestPointTo(TsGePoint3d(5, 0.0, 2)), {3, 0, 0}, 1e-8);
    // Against a general point, the residual is normal to the curve.
    const TsGePoint3d q(1.3, 2.2, 0);
    const double t = e.paramOf(q);
    std::vector<TsGeVector3d> d;
    const TsGePoint3d c = e.evalPoint(t, 1, d);
    // At the nearest point the line to q is perpendicular to the tangent. Using the unit tangent
    // makes the residual a length that the tolerance can be read against.
    EXPECT_NEAR((q - c).dotProduct(d[0].normal()), 0.0, 1e-9);

    // Closest point between an ellipse and a line.
    TsGePoint3d onLine;
    const TsGeLine3d line(TsGePoint3d(0, 2, 0), TsGeVector3d(1, 0, 0));
    // The call returns the point on the ellipse and fills onLine with its partner on the line.
    expectNear(e.closestPointTo(line, onLine), {0, 1, 0}, 1e-7);
    expectNear(onLine, {0, 2, 0}, 1e-7);

    // A shear keeps points on the image of the curve.
    TsGeMatrix3d shear;
    shear.entry[0][1] = 0.7;
    shear.entry[1][1] = 2.0;
    TsGeEllipArc3d s(TsGePoint3d(0, 0, 0), TsGeVector3d(1, 0, 0), TsGeVector3d(0, 1, 0), 3.0, 1.0, 0.2, 2.5);
    const TsGeEllipArc3d orig = s;
    // The images of the old axes are no longer perpendicular after the shear, so the curve has to
    // find a new pair of axes and put the longer one first.
    s.transformBy(shear);
    EXPECT_TRUE(s.majorAxis().isPerpendicularTo(s.minorAxis()));
    EXPECT_GE(s.majorRadius(), s.minorRadius());
    // New axes mean a new zero for the angle. The start was 0.2, so startAng() - 0.2 is the shift
    // by which each old parameter is found on the new curve.
    for (double a : {0.2, 1.0, 2.5})
        expectNear(s.evalPoint(a + (s.startAng() - 0.2)), shear * orig.evalPoint(a));
}

TEST(TsGeNurbs, EvaluationAgainstKnownPoints)
{
    // Quadratic Bezier.
    const TsGeNurbCurve3d bez(2, TsGeKnotVector({0, 0, 0, 1, 1, 1}), {{0, 0, 0}, {1, 2, 0}, {2, 0, 0}});
    ASSERT_TRUE(bez.isValid());
    std::vector<TsGeVector3d> d;
    // At 0.5 the three points weigh 0.25, 0.5 and 0.25, which gives (1, 1, 0). The derivative is
    // twice the mean of the legs (1, 2, 0) and (1, -2, 0), that is (2, 0, 0).
    expectNear(bez.evalPoint(0.5, 1, d), {1, 1, 0}, 1e-14);
    expectNear(d[0], {2, 0, 0}, 1e-14);
    EXPECT_FALSE(bez.isRational());

    // Rational quadratic quarter circle.
    const double w = std::sqrt(0.5);
    const TsGeNurbCurve3d quarter(2, TsGeKnotVector({0, 0, 0, 1, 1, 1}), {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {1, w, 1});
    EXPECT_TRUE(quarter.isRational());
    expectNear(quarter.evalPoint(0.5), {w, w, 0}, 1e-14);
    for (double t : {0.1, 0.37, 0.8})
        EXPECT_NEAR(quarter.evalPoint(t).distanceTo(TsGePoint3d::kOrigin), 1.0, 1e-14);
    quarter.evalPoint(0.0, 1, d);
    // The start tangent is degree times w1 / w0 times the first leg: 2 * w * (0, 1, 0).
    expectNear(d[0], {0, 2 * w, 0}, 1e-12);
    EXPECT_NEAR(quarter.length(), kPi / 2, 1e-9);

    // Cubic with interior knots: derivatives match differences; end points interpolate.
    const TsGeNurbCurve3d cubic(3, TsGeKnotVector({0, 0, 0, 0, 1, 2.5, 4, 4, 4, 4}),
                                {{0, 0, 0}, {1, 3, 0}, {3, 4, 1}, {4, 0, 2}, {6, -1, 0}, {7, 2, 1}},
                                {1, 2, 1, 0.5, 1, 1});
    ASSERT_TRUE(cubic.isValid());
    expectNear(cubic.evalPoint(0.0), {0, 0, 0}, 1e-14);
    expectNear(cubic.evalPoint(4.0), {7, 2, 1}, 1e-14);
    // The value 1.0 falls on a knot. It is a simple knot of a cubic, so the second derivative is
    // continuous there and the differences still hold.
    for (double t : {0.3, 1.0, 2.0, 3.7})
        expectDerivativesConsistent(cubic, t);

    // Definition data comes back as given, with the knot tolerance.
    int degree;
    bool rational, periodic;
    TsGeKnotVector knots;
    std::vector<TsGePoint3d> pts;
    std::vector<double> weights;
    cubic.getDefinitionData(degree, rational, periodic, knots, pts, weights);
    EXPECT_EQ(degree, 3);
    EXPECT_TRUE(rational);
    EXPECT_FALSE(periodic);
    EXPECT_EQ(knots.length(), 10);
    EXPECT_DOUBLE_EQ(knots.tolerance(), 1e-9);
    EXPECT_EQ(pts.size(), 6u);
    EXPECT_EQ(weights.size(), 6u);
    EXPECT_EQ(knots.multiplicityAt(0), 4);
    EXPECT_EQ(knots.numIntervals(), 3);

    // Reversal.
    TsGeNurbCurve3d rev = cubic;
    rev.reverseParam();
    // The range is 0 to 4, and reversal keeps it, so the old t is found at 4 - t.
    for (double t : {0.0, 1.3, 4.0})
        expectNear(rev.evalPoint(4.0 - t), cubic.evalPoint(t), 1e-12);
}

TEST(TsGeNurbs, KnotInsertionAndTrimmingKeepTheCurve)
{
    const TsGeNurbCurve3d cubic(3, TsGeKnotVector({0, 0, 0, 0, 1, 2.5, 4, 4, 4, 4}),
                                {{0, 0, 0}, {1, 3, 0}, {3, 4, 1}, {4, 0, 2}, {6, -1, 0}, {7, 2, 1}},
                                {1, 2, 1, 0.5, 1, 1});
    TsGeNurbCurve3d more = cubic;
    ASSERT_TRUE(more.insertKnot(1.7));
    // 2.5 is a knot already and becomes a double one. Each insertion adds one control point,
    // taking 6 to 8, while the curve's points must not move.
    ASSERT_TRUE(more.insertKnot(2.5));
    EXPECT_EQ(more.numControlPoints(), 8);
    for (double t : {0.0, 0.9, 1.7, 2.2, 3.9, 4.0})
        expectNear(more.evalPoint(t), cubic.evalPoint(t), 1e-12);
    // 9.0 lies outside the range 0 to 4, so it is refused.
    EXPECT_FALSE(more.insertKnot(9.0));

    // The ranges cut inside two intervals, end on the knot 2.5, and start on the knot 1. A piece
    // keeps the parameters of the whole curve, so both are evaluated at the same t.
    for (const auto& [a, b] : {std::pair{0.5, 3.2}, std::pair{0.0, 2.5}, std::pair{1.0, 4.0}}) {
        TsGeNurbCurve3d piece;
        ASSERT_TRUE(cubic.getTrimmed(a, b, piece));
        EXPECT_DOUBLE_EQ(piece.startParam(), a);
        EXPECT_DOUBLE_EQ(piece.endParam(), b);
        for (int i = 0; i <= 10; ++i) {
            const double t = a + (b - a) * i / 10.0;
            expectNear(piece.evalPoint(t), cubic.evalPoint(t), 1e-12);
        }
    }
    TsGeNurbCurve3d piece;
    // A range given backwards and one that starts before the curve are both refused.
    EXPECT_FALSE(cubic.getTrimmed(3.0, 1.0, piece));
    EXPECT_FALSE(cubic.getTrimmed(-1.0, 1.0, piece));
}

TEST(TsGeNurbs, InvalidDefinitionsAreFlaggedNotEvaluated)
{
    const std::vector<TsGePoint3d> three{{0, 0, 0}, {1, 1, 0}, {2, 0, 0}};
    struct Case { const char* name; TsGeNurbCurve3d curve; };
    // Three points of degree 2 need 3 + 2 + 1 = 6 knots and, if weights are given, three weights
    // above zero. Each entry breaks one of the conditions for a usable curve.
    const Case cases[] = {
        {"too few knots", TsGeNurbCurve3d(2, TsGeKnotVector({0, 0, 1, 1}), three)},
        {"decreasing knots", TsGeNurbCurve3d(2, TsGeKnotVector({0, 0, 1, 0, 1, 1}), three)},
        {"weight count", TsGeNurbCurve3d(2, TsGeKnotVector({0, 0, 0, 1, 1, 1}), three, {1, 1})},
        {"zero weight", TsGeNurbCurve3d(2, TsGeKnotVector({0, 0, 0, 1, 1, 1}), three, {1, 0, 1})},
        {"degree zero", TsGeNurbCurve3d(0, TsGeKnotVector({0, 1, 2, 3}), three)},
        {"empty domain", TsGeNurbCurve3d(2, TsGeKnotVector({1, 1, 1, 1, 1, 1}), three)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.curve.isValid());
        std::vector<TsGeVector3d> d;
        // An invalid curve answers the origin, and d still gets as many entries as were asked for,
        // so a caller that indexes it stays within bounds.
        expectNear(c.curve.evalPoint(0.5, 2, d), TsGePoint3d::kOrigin);
        EXPECT_EQ(d.size(), 2u);
    }
}

TEST(TsGeNurbs, ClosestPointInterpolationAndConversion)
{
    const TsGeNurbCurve3d cubic(3, TsGeKnotVector({0, 0, 0, 0, 1, 2, 2, 2, 2}),
                                {{0, 0, 0}, {1, 3, 0}, {3, 4, 0}, {4, 0, 0}, {6, -1, 0}});
    // q lies one unit above the plane of the curve, so the smallest distance is well above zero.
    const TsGePoint3d q(2.5, 1.0, 1.0);
    const TsGePoint3d c = cubic.closestPointTo(q);
    double best = 1e300;
    // 20001 samples at steps of 0.0001 stand in for the true minimum. A search that settled in a
    // merely local minimum would end up farther away than the best sample.
    for (int i = 0; i <= 20000; ++i)
        best = std::min(best, cubic.evalPoint(2.0 * i / 20000).distanceTo(q));
    EXPECT_NEAR(c.distanceTo(q), best, 1e-7);
    // The first check allows for the gaps between samples; this one allows the result to be better
    // than the samples but not worse.
    EXPECT_LE(c.distanceTo(q), best + 1e-12);

    // Interpolation passes through the fit points and follows the end tangents.
    const std::vector<TsGePoint3d> fit{{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 1}, {5, 0, 0}};
    const TsGeNurbCurve3d interp(fit, TsGeVector3d(0, 1, 0), TsGeVector3d(1, 0, 0));
    ASSERT_TRUE(interp.isValid());
    for (const TsGePoint3d& p : fit)
        EXPECT_NEAR(interp.distanceTo(p), 0.0, 1e-9);
    std::vector<TsGeVector3d> d;
    interp.evalPoint(interp.startParam(), 1, d);
    // Only the direction of the end tangent is asked for; its length is left to the interpolation.
    EXPECT_TRUE(d[0].isCodirectionalTo(TsGeVector3d(0, 1, 0)));
    interp.evalPoint(interp.endParam(), 1, d);
    EXPECT_TRUE(d[0].isCodirectionalTo(TsGeVector3d(1, 0, 0)));
    // Two points without tangents give a straight piece of degree 1, and two equal points give no
    // valid curve.
    const TsGeNurbCurve3d twoPoints(std::vector<TsGePoint3d>{{0, 0, 0}, {1, 0, 0}});
    EXPECT_TRUE(twoPoints.isValid());
    EXPECT_EQ(twoPoints.degree(), 1);
    EXPECT_FALSE(TsGeNurbCurve3d(std::vector<TsGePoint3d>{{1, 1, 1}, {1, 1, 1}}).isValid());

    // An elliptical arc converted to NURBS stays on the ellipse and keeps its ends.
    const TsGeEllipArc3d e(TsGePoint3d(1, 1, 0), TsGeVector3d(1, 1, 0), TsGeVector3d(-1, 1, 0), 3.0, 1.5, 0.3, 5.5);
    const TsGeNurbCurve3d ne(e);
    ASSERT_TRUE(ne.isValid());
    expectNear(ne.evalPoint(ne.startParam()), e.startPoint(), 1e-12);
    expectNear(ne.evalPoint(ne.endParam()), e.endPoint(), 1e-12);
    for (int i = 0; i <= 10; ++i) {
        // Inside the arc only the distance to the ellipse is checked, because the NURBS parameter
        // does not run evenly with the ellipse's angle. The ends can be compared point for point.
        const TsGePoint3d p = ne.evalPoint(ne.startParam() + (ne.endParam() - ne.startParam()) * i / 10.0);
        EXPECT_NEAR(e.distanceTo(p), 0.0, 1e-8);
    }
}

TEST(TsGeComposite, GlobalParametersLengthAndSampling)
{
    TsGeCompositeCurve3d comp;
    EXPECT_TRUE(comp.append(new TsGeLineSeg3d(TsGePoint3d(0, 0, 0), TsGePoint3d(2, 0, 0))));
    // The arc starts straight below its centre at (2, 0, 0), where the segment ends, and turns a
    // quarter to (3, 1, 0).
    EXPECT_TRUE(comp.append(new TsGeCircArc3d(TsGePoint3d(2, 1, 0), TsGeVector3d(0, 0, 1), TsGeVector3d(0, -1, 0), 1.0, 0.0, kPi / 2)));
    EXPECT_FALSE(comp.append(new TsGeLine3d(TsGePoint3d(0, 0, 0), TsGeVector3d(1, 0, 0)))); // unbounded
    EXPECT_EQ(comp.numCurves(), 2);
    TsGeInterval iv;
    comp.getInterval(iv);
    // The pieces' ranges are laid end to end: the segment takes 0 to 1 and the arc the next π / 2.
    EXPECT_NEAR(iv.upperBound(), 1.0 + kPi / 2, 1e-15);
    expectNear(comp.evalPoint(0.0), {0, 0, 0});
    expectNear(comp.evalPoint(iv.upperBound()), {3, 1, 0});
    EXPECT_NEAR(comp.localToGlobalParam(kPi / 2, 1), iv.upperBound(), 1e-15);
    EXPECT_NEAR(comp.length(), 2.0 + kPi / 2, 1e-9);
    // The nearest point is (1, 0, 0), halfway along the segment of length 2, hence 0.5.
    EXPECT_NEAR(comp.paramOf(TsGePoint3d(1, -1, 0)), 0.5, 1e-12);

    std::vector<TsGePoint3d> pts;
    std::vector<double> params;
    comp.getSamplePoints(iv.lowerBound(), iv.upperBound(), 0.001, pts, params);
    ASSERT_GE(pts.size(), 3u);
    expectNear(pts.front(), {0, 0, 0});
    expectNear(pts.back(), {3, 1, 0});
    // pts and params run in parallel. The curve is tried halfway between two samples in parameter,
    // where an arc is farthest from its chord.
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        const TsGePoint3d mid = comp.evalPoint(0.5 * (params[i] + params[i + 1]));
        EXPECT_LE(TsGeLineSeg3d(pts[i], pts[i + 1]).distanceTo(mid), 0.001 + 1e-12);
    }

    // A polyline approximation of an arc stays within the tolerance.
    const TsGeCircArc3d arc(TsGePoint3d(0, 0, 0), TsGeVector3d(0, 0, 1), 10.0);
    const TsGePolyline3d poly(arc, 0.01);
    ASSERT_GT(poly.numFitPoints(), 10);
    for (int i = 0; i + 1 < poly.numFitPoints(); ++i) {
        const TsGePoint3d mid = TsGeLineSeg3d(poly.fitPointAt(i), poly.fitPointAt(i + 1)).midPoint();
        // A chord's midpoint is its farthest point from the circle. For radius 10 and 0.01, a
        // chord may span about 0.089 radians, so a full circle takes some 71 of them.
        EXPECT_LE(10.0 - mid.distanceTo(TsGePoint3d::kOrigin), 0.01);
    }
}

// Memory filer for file I/O round trips.
class MemoryFiler : public TsGeFiler {
public:
    // Written data is added at the end and read from pos, so one filer can be filled first and
    // then read from its beginning.
    std::vector<unsigned char> bytes;
    size_t pos = 0;
    template <class T> bool put(T v)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(&v);
        bytes.insert(bytes.end(), p, p + sizeof(T));
        return true;
    }
    // When fewer bytes are left than T needs, the read fails and neither v nor pos changes, which
    // is how truncated input shows itself to the reader.
    template <class T> bool get(T& v)
    {
        if (pos + sizeof(T) > bytes.size())
            return false;
        std::memcpy(&v, bytes.data() + pos, sizeof(T));
        pos += sizeof(T);
        return true;
    }
    bool readBool(bool& v) override { return get(v); }
    bool writeBool(bool v) override { return put(v); }
    bool readLong(int32_t& v) override { return get(v); }
    bool writeLong(int32_t v) override { return put(v); }
    bool readDouble(double& v) override { return get(v); }
    bool writeDouble(double v) override { return put(v); }
};

TEST(TsGeFileIOTest, RoundTripsAndDamagedInput)
{
    TsGeCompositeCurve3d comp;
    // One piece of each bounded kind. They do not all join end to end, as the elliptical arc
    // starts at (3, 3, 0) and the circular one ends at (3, 1, 0); the expected count of 4 shows
    // that append took them all.
    comp.append(new TsGeLineSeg3d(TsGePoint3d(0, 0, 0), TsGePoint3d(2, 0, 0)));
    comp.append(new TsGeCircArc3d(TsGePoint3d(2, 1, 0), TsGeVector3d(0, 0, 1), TsGeVector3d(0, -1, 0), 1.0, 0.0, kPi / 2));
    comp.append(new TsGeEllipArc3d(TsGePoint3d(3, 1, 0), TsGeVector3d(0, 1, 0), TsGeVector3d(-1, 0, 0), 2.0, 1.0, 0.0, 1.0));
    comp.append(new TsGeNurbCurve3d(2, TsGeKnotVector({0, 0, 0, 1, 1, 1}), {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {1, 0.5, 1}));

    MemoryFiler f;
    ASSERT_TRUE(TsGeFileIO::outFields(&f, TsGeVector3d(1, 2, 3)));
    ASSERT_TRUE(TsGeFileIO::outFields(&f, comp));
    TsGeVector3d v;
    TsGeCompositeCurve3d back;
    // The filer holds no names, so values must be read in the order in which they were written.
    ASSERT_TRUE(TsGeFileIO::inFields(&f, v));
    ASSERT_TRUE(TsGeFileIO::inFields(&f, back));
    // Reading must use up exactly the bytes written; otherwise whatever follows in the same filer
    // would be read from the wrong place.
    EXPECT_EQ(f.pos, f.bytes.size());
    expectNear(v, {1, 2, 3}, 0.0);
    ASSERT_EQ(back.numCurves(), 4);
    TsGeInterval a, b;
    comp.getInterval(a);
    back.getInterval(b);
    EXPECT_EQ(a, b);
    for (int i = 0; i <= 8; ++i) {
        const double t = a.upperBound() * i / 8.0;
        expectNear(back.evalPoint(t), comp.evalPoint(t), 1e-12);
    }

    // Truncated data, an absurd count and a newer version are refused; the target is kept.
    MemoryFiler out;
    TsGeFileIO::outFields(&out, comp);
    // The cuts leave nothing, less than one integer, half the data, and all but the last byte.
    for (size_t cut : {size_t(0), size_t(3), out.bytes.size() / 2, out.bytes.size() - 1}) {
        MemoryFiler in;
        in.bytes.assign(out.bytes.begin(), out.bytes.begin() + static_cast<long>(cut));
        // The target starts as a full copy, so a reader that cleared or filled it before finding
        // the data short would no longer leave four curves.
        TsGeCompositeCurve3d target = comp;
        EXPECT_FALSE(TsGeFileIO::inFields(&in, target));
        EXPECT_EQ(target.numCurves(), 4);
    }
    MemoryFiler huge;
    // The first value of a composite is its count of curves, here negative.
    huge.writeLong(-5);
    TsGeCompositeCurve3d target;
    EXPECT_FALSE(TsGeFileIO::inFields(&huge, target));
    MemoryFiler unknown;
    unknown.writeLong(1);
    unknown.writeLong(9999);
    EXPECT_FALSE(TsGeFileIO::inFields(&unknown, target));
    MemoryFiler badNurbs; // degree 2 with too few knots for its three points
    // Degree, two flags, tolerance, two knots and three points follow in turn. The data is
    // complete, so the refusal has to come from checking the definition: degree 2 with three
    // points needs six knots, not two.
    badNurbs.writeLong(2);
    badNurbs.writeBool(false);
    badNurbs.writeBool(false);
    badNurbs.writeDouble(1e-9);
    badNurbs.writeLong(2);
    badNurbs.writeDouble(0.0);
    badNurbs.writeDouble(1.0);
    badNurbs.writeLong(3);
    for (int i = 0; i < 9; ++i)
        badNurbs.writeDouble(i);
    TsGeNurbCurve3d kept(1, TsGeKnotVector({0, 0, 1, 1}), {{0, 0, 0}, {1, 0, 0}});
    EXPECT_FALSE(TsGeFileIO::inFields(&badNurbs, kept));
    // The refused data must not have replaced the line that the curve held before.
    EXPECT_TRUE(kept.isValid());
    MemoryFiler any;
    // Writing is refused as well for a library version the code does not know, and for a null
    // filer.
    EXPECT_FALSE(TsGeFileIO::outFields(&any, v, TsGeLibVersion(9, 0, 0)));
    EXPECT_FALSE(TsGeFileIO::outFields(nullptr, v));
}

} // namespace
