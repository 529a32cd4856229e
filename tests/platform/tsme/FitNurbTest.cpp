/*
 * Checks the fitting of a NURBS curve through points with optional derivatives. A list of
 * constraints, each tied to a point by its index, goes into GKRFitNURB, which fills the curve and
 * one parameter per point; the tests then evaluate the curve at those parameters and compare with
 * the input. Open and closed curves, two parametrization methods, refused input and the editing of
 * a constraint list are covered. The lists own their constraints through unique pointers, so they
 * are moved or built anew rather than copied.
 */
#include <tsme/GKRFitNURB.h>
#include <tsme/TsMeStatus.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using P = TsGePoint3d;
using V = TsGeVector3d;

// Turns each point into a through constraint whose index is its position in the list; tangent
// constraints added later refer to points by that same index.
GKRSplineConstraintList through(const std::vector<P>& pts)
{
    GKRSplineConstraintList c;
    for (std::size_t i = 0; i < pts.size(); ++i)
        c.push_back(std::make_unique<GKRSplineThroughConstraint>(pts[i], static_cast<int>(i)));
    return c;
}

// With order 1 the evaluation puts the first derivative in element 0 of the vector; the point
// itself is the return value.
V derivativeAt(const TsGeNurbCurve3d& c, double t)
{
    std::vector<V> d;
    c.evalPoint(t, 1, d);
    return d[0];
}

// Six points with uneven spacing, out of one plane. The spacing matters: with equal chords both
// methods would give the same parameters.
const std::vector<P> kWavy = {P(0, 0, 0), P(3, 1, 0), P(4, 4, 1), P(9, 5, 2), P(10, 0, 0), P(14, 1, -1)};

} // namespace

// Both methods pass through every point at the parameter they return, within resfit.
TEST(FitNurb, PassesThroughEveryPointForBothMethods)
{
    for (int method : {0, 2}) {
        TsGeNurbCurve3d curve;
        std::vector<double> params;
        ASSERT_EQ(GKRFitNURB(through(kWavy), curve, params, false, true, TsGeContext::gTol, method), TsMe::eOk);
        ASSERT_EQ(params.size(), kWavy.size());
        for (std::size_t i = 0; i < kWavy.size(); ++i)
            EXPECT_LT(curve.evalPoint(params[i]).distanceTo(kWavy[i]), 1e-6) << method << " " << i;
        EXPECT_EQ(params.front(), 0.0);
        EXPECT_EQ(params.back(), 1.0);
    }
    // The methods differ: centripetal parameters are not chord-length ones.
    TsGeNurbCurve3d a, b;
    std::vector<double> pa, pb;
    GKRFitNURB(through(kWavy), a, pa, false, true, TsGeContext::gTol, 0);
    GKRFitNURB(through(kWavy), b, pb, false, true, TsGeContext::gTol, 2);
    // By the usual formulas the first chord, sqrt(10) = 3.16 of 21.4 in total, gives about 0.148,
    // while the square roots of the chords give about 0.173. The gap of 0.025 is well above the
    // limit.
    EXPECT_GT(std::fabs(pa[1] - pb[1]), 1e-3);
}

// A derivative given at an end or inside is taken, with its length.
TEST(FitNurb, TakesGivenDerivativesAnywhere)
{
    // The first, an inner and the last of the six points.
    for (int at : {0, 2, 5}) {
        auto c = through(kWavy);
        // Points out of the plane that most of the data lies near and has length 20, so a fit that
        // kept only the direction, or ignored the constraint, would fail the comparison.
        c.push_back(std::make_unique<GKRSplineTangentConstraint>(V(0, 0, 20), at));
        TsGeNurbCurve3d curve;
        std::vector<double> params;
        ASSERT_EQ(GKRFitNURB(c, curve, params, false, true, TsGeContext::gTol, 2), TsMe::eOk) << at;
        EXPECT_TRUE(derivativeAt(curve, params[at]).isEqualTo(V(0, 0, 20), TsGeTol(1e-6, 1e-6))) << at;
        for (std::size_t i = 0; i < kWavy.size(); ++i)
            EXPECT_LT(curve.evalPoint(params[i]).distanceTo(kWavy[i]), 1e-6) << at << " " << i;
    }
}

// Closed: the curve returns to its first point with one derivative at the join, whether
// or not the caller repeats the first point.
TEST(FitNurb, ClosedCurveJoinsWithOneTangent)
{
    const std::vector<P> square = {P(0, 0, 0), P(10, 0, 0), P(10, 10, 0), P(0, 10, 0)};
    std::vector<P> repeated = square;
    repeated.push_back(square.front());
    for (const auto& pts : {square, repeated}) {
        TsGeNurbCurve3d curve;
        std::vector<double> params;
        ASSERT_EQ(GKRFitNURB(through(pts), curve, params, true, true, TsGeContext::gTol, 0), TsMe::eOk);
        // One parameter for each point as passed: 4 for the plain square, 5 when the first point
        // is repeated.
        EXPECT_EQ(params.size(), pts.size());
        EXPECT_TRUE(curve.isClosed());
        const V d0 = derivativeAt(curve, curve.startParam()), d1 = derivativeAt(curve, curve.endParam());
        EXPECT_TRUE(d0.isEqualTo(d1, TsGeTol(1e-6, 1e-6)));
        // Two zero derivatives would also be equal, so the length is checked as well.
        EXPECT_GT(d0.length(), 1.0);
    }
    TsGeNurbCurve3d curve;
    std::vector<double> params;
    // Two points are too few for a closed curve.
    EXPECT_EQ(GKRFitNURB(through({P(0, 0, 0), P(1, 0, 0)}), curve, params, true, true, TsGeContext::gTol, 0),
              TsMe::eFail);
}

// Collinear points give a straight curve (its length is the chord); many points fit in
// linear time (the system is banded).
TEST(FitNurb, CollinearPointsAndLargeCounts)
{
    TsGeNurbCurve3d curve;
    std::vector<double> params;
    ASSERT_EQ(GKRFitNURB(through({P(0, 0, 0), P(10, 0, 0), P(20, 0, 0)}), curve, params, false, true,
                         TsGeContext::gTol, 2),
              TsMe::eOk);
    // Any overshoot or sideways bulge would make the curve longer than the distance of 20 between
    // its ends.
    EXPECT_NEAR(curve.length(), 20.0, 1e-9);
    std::vector<P> many;
    for (int i = 0; i < 20000; ++i)
        many.emplace_back(i, std::sin(i * 0.1), 0);
    ASSERT_EQ(GKRFitNURB(through(many), curve, params, false, true, TsGeContext::gTol, 0), TsMe::eOk);
    EXPECT_LT(curve.evalPoint(params[12345]).distanceTo(many[12345]), 1e-6);
}

TEST(FitNurb, RefusesBadInput)
{
    TsGeNurbCurve3d curve;
    std::vector<double> params;
    // Takes the list by value because it owns its constraints: temporaries go straight in, named
    // lists have to be moved. The curve and parameters are shared by all the calls, as only the
    // status is of interest.
    auto fit = [&](GKRSplineConstraintList c, int method = 0) {
        return GKRFitNURB(c, curve, params, false, true, TsGeContext::gTol, method);
    };
    EXPECT_EQ(fit(through({P(1, 2, 3)})), TsMe::eFail);
    // The second and third points coincide, which leaves a chord of length zero between
    // neighbours.
    EXPECT_EQ(fit(through({P(0, 0, 0), P(1, 0, 0), P(1, 0, 0), P(2, 0, 0)})), TsMe::eFail);
    EXPECT_EQ(fit(through({P(0, 0, 0), P(std::nan(""), 0, 0)})), TsMe::eFail);
    // The coordinate is finite, but its square overflows a double, so a test for infinity on the
    // input alone would not catch this case.
    EXPECT_EQ(fit(through({P(0, 0, 0), P(1e300, 0, 0)})), TsMe::eFail);
    EXPECT_EQ(fit(through({P(0, 0, 0), P(1, 0, 0)}), 1), TsMe::eNotSupported);
    auto withTangent = through({P(0, 0, 0), P(1, 0, 0)});
    withTangent.push_back(std::make_unique<GKRSplineTangentConstraint>(V(INFINITY, 0, 0), 0));
    EXPECT_EQ(fit(std::move(withTangent)), TsMe::eFail);
    GKRSplineConstraintList huge;
    // The loop includes the limit itself, so the list holds one point more than GKRFitMaxPoints.
    for (int i = 0; i <= GKRFitMaxPoints; ++i)
        huge.push_back(std::make_unique<GKRSplineThroughConstraint>(P(i, 0, 0), i));
    EXPECT_EQ(fit(std::move(huge)), TsMe::eFail);
}

// The modification replaces conditions of the same kind and point and adds the others;
// natural tangents are derivatives per unit of chord length.
TEST(FitNurb, ModifyConstraintsAndNaturalTangents)
{
    auto old = through({P(0, 0, 0), P(10, 0, 0)});
    GKRSplineConstraintList changed;
    changed.push_back(std::make_unique<GKRSplineThroughConstraint>(P(0, 5, 0), 0));
    // No tangent exists for point 1 yet, so this one is appended behind the two points. The casts
    // below rely on that order: element 0 is the replaced point, element 2 the tangent.
    changed.push_back(std::make_unique<GKRSplineTangentConstraint>(V(0, 0, 20), 1));
    ASSERT_EQ(GKRModifyNURBConstraints(changed, {}, old, false, TsGeContext::gTol, 2), TsMe::eOk);
    ASSERT_EQ(old.size(), 3u);
    EXPECT_TRUE(static_cast<GKRSplineThroughConstraint&>(*old[0]).point().isEqualTo(P(0, 5, 0)));
    ASSERT_EQ(GKRDerivativeToNaturalTangent(old, false, 0), TsMe::eOk);
    // After the change the points are (0,5,0) and (10,0,0), a chord of about 11.18, so the
    // derivative of 20 becomes about 1.79.
    EXPECT_TRUE(static_cast<GKRSplineTangentConstraint&>(*old[2]).derivative().isEqualTo(V(0, 0, 20 / std::hypot(10, 5))));
}
