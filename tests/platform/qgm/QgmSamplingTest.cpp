#include <qgm/QgmNurbCurve.h>

#include <tsge/TsGeKnotVector.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A quarter of a unit circle (rational quadratic): its arc length is known.
TsGeNurbCurve3d quarterCircle()
{
    const double w = std::sqrt(0.5);
    return TsGeNurbCurve3d(2, TsGeKnotVector({0, 0, 0, 1, 1, 1}),
                           {TsGePoint3d(1, 0, 0), TsGePoint3d(1, 1, 0), TsGePoint3d(0, 1, 0)}, {1, w, 1});
}

double angleOf(const TsGePoint3d& p) { return std::atan2(p.y, p.x); }

// Largest distance of the curve from the chords through the points.
double chordDeviation(const TsGeNurbCurve3d& c, const std::vector<TsGePoint3d>& pts)
{
    double worst = 0.0;
    for (int i = 0; i <= 2000; ++i) {
        const TsGePoint3d q = c.evalPoint(c.startParam() + (c.endParam() - c.startParam()) * i / 2000.0);
        double best = std::numeric_limits<double>::max();
        for (std::size_t k = 1; k < pts.size(); ++k) {
            const TsGeVector3d d = pts[k] - pts[k - 1];
            const double len2 = d.dotProduct(d);
            double f = len2 > 0 ? (q - pts[k - 1]).dotProduct(d) / len2 : 0.0;
            f = std::clamp(f, 0.0, 1.0);
            best = std::min(best, q.distanceTo(pts[k - 1] + d * f));
        }
        worst = std::max(worst, best);
    }
    return worst;
}

} // namespace

// By count: the ends exactly, the inner points even in arc length (equal angles on a
// circle, whose rational parameter is not even in angle).
TEST(QgmSampling, ByCountIsEvenInArcLength)
{
    const QgmNurbCurve c(quarterCircle());
    std::vector<TsGePoint3d> pts;
    ASSERT_EQ(c.getSamplePoints(7, pts), kQgmOk);
    ASSERT_EQ(pts.size(), 7u);
    EXPECT_TRUE(pts.front().isEqualTo(TsGePoint3d(1, 0, 0)));
    EXPECT_TRUE(pts.back().isEqualTo(TsGePoint3d(0, 1, 0)));
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(angleOf(pts[i]), M_PI / 2 * i / 6, 1e-4) << i;

    for (int bad : {1, 0, -3})
        EXPECT_EQ(c.getSamplePoints(bad, pts), kQgmBadInput) << bad;
    EXPECT_EQ(c.getSamplePoints(QgmNurbCurve::kMaxSamples + 1, pts), kQgmTooManyPoints);
    EXPECT_TRUE(pts.empty());
    EXPECT_EQ(QgmNurbCurve().getSamplePoints(5, pts), kQgmBadInput);
}

// By tolerance: every chord within the tolerance; a finer tolerance takes more points;
// a straight curve takes its two ends; bad tolerances and limits are refused.
TEST(QgmSampling, ByToleranceKeepsChordsWithin)
{
    const QgmNurbCurve c(quarterCircle());
    std::size_t previous = 0;
    for (double tol : {1e-2, 1e-3, 1e-4}) {
        std::vector<TsGePoint3d> pts;
        QgmNurbCurve fitted;
        ASSERT_EQ(c.getSamplePoints(TsGeTol(tol, 1e-9), 0, pts, &fitted), kQgmOk) << tol;
        EXPECT_LE(chordDeviation(c.curve(), pts), tol * 1.01) << tol;
        EXPECT_GT(pts.size(), previous) << tol;
        previous = pts.size();
        EXPECT_TRUE(fitted.curve().isValid());
        EXPECT_TRUE(pts.back().isEqualTo(TsGePoint3d(0, 1, 0)));
    }

    const QgmNurbCurve line(TsGeNurbCurve3d(1, TsGeKnotVector({0, 0, 1, 1}), {TsGePoint3d(0, 0, 0), TsGePoint3d(5, 0, 0)}));
    std::vector<TsGePoint3d> pts;
    ASSERT_EQ(line.getSamplePoints(TsGeTol(1e-6, 1e-9), 0, pts, nullptr), kQgmOk);
    EXPECT_EQ(pts.size(), 2u);

    for (double bad : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_EQ(c.getSamplePoints(TsGeTol(bad, 1e-9), 0, pts, nullptr), kQgmBadInput) << bad;
    EXPECT_EQ(c.getSamplePoints(TsGeTol(1e-6, 1e-9), 3, pts, nullptr), kQgmTooManyPoints);
    EXPECT_TRUE(pts.empty());
}
