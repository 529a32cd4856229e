// Edge sampling for feedback drawing: the number of points per curve kind and range,
// ranges over the seam and edges a face uses reversed.
#include <gkr/api.h>
#include <gkr/edge_samples.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The distance is absolute. On the curves below, neighbouring samples lie far more than 1e-9
// apart, so a match can't come from the wrong sample.
bool near(const position& a, const position& b) { return (a - b).len() < 1e-9; }

// Each edge is built inside its case, so a failed construction is reported under that case's name.
// A range cut into n segments gives n + 1 points, both ends included.
TEST(EdgeSamples, EachCurveKindAndRangeGivesItsCountOfPoints)
{
    const position o(0, 0, 0);
    const position cp[] = {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}};
    // Eight knots are four control points plus degree 3 plus one. With each end repeated four
    // times the curve is a single span that starts at cp[0] and ends at cp[3].
    const double knots[] = {0, 0, 0, 0, 1, 1, 1, 1};
    struct Case {
        const char* name;
        std::function<outcome(EDGE*&)> make;
        int points;
    };
    // The lambdas capture o, cp and knots by reference, so they must run within this test. For the
    // arc of 2 pi / 3 the share is 100 / 3 = 33.3, rounded up to 34 segments and so 35 points.
    const std::vector<Case> cases = {
        {"straight: its two ends", [&](EDGE*& e) { return api_curve_line(o, position(3, 4, 0), e); }, 2},
        {"full circle: n = 100", [&](EDGE*& e) { return api_curve_arc(o, 2, 0, 2 * kPi, e); }, 101},
        {"half circle: n = 50", [&](EDGE*& e) { return api_curve_arc(o, 2, 0, kPi, e); }, 51},
        {"tenth of a circle: n = 10", [&](EDGE*& e) { return api_curve_arc(o, 2, 0, kPi / 5, e); }, 11},
        {"a third and a bit: n rounds up", [&](EDGE*& e) { return api_curve_arc(o, 2, 0, 2 * kPi / 3, e); }, 35},
        {"quarter of an ellipse",
         [&](EDGE*& e) { return api_mk_ed_ellipse(o, unit_vector(0, 0, 1), vector(4, 0, 0), 0.5, 0, kPi / 2, e); }, 26},
        {"whole spline curve: n = 100",
         [&](EDGE*& e) { return api_mk_ed_int_ctrlpts(3, 0, 0, 0, 4, cp, nullptr, 1e-6, 8, knots, 1e-10, e); }, 101},
        {"Bezier curve: held as a spline, n = 100",
         [&](EDGE*& e) { return api_curve_bezier(cp[0], cp[1], cp[2], cp[3], e); }, 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EDGE* e = nullptr;
        ASSERT_TRUE(c.make(e).ok());
        // The stray point shows that the call replaces the vector's contents: if it appended, the
        // count would be one too high.
        std::vector<position> pts{position(9, 9, 9)};
        ASSERT_TRUE(api_edge_sample_points(e, pts).ok());
        EXPECT_EQ((int)pts.size(), c.points);
        // A wrong count above doesn't stop the test, and front() or back() on an empty vector
        // would be undefined.
        if (!pts.empty()) {
            EXPECT_TRUE(near(pts.front(), e->start_pos()));
            EXPECT_TRUE(near(pts.back(), e->end_pos()));
        }
        api_del_entity(e->body());
    }
    std::vector<position> none;
    EXPECT_EQ(api_edge_sample_points(nullptr, none).error_number(), GKR_NULL_ARGUMENT);
}

// A sphere has edges without geometry, for which the call must succeed and leave the list empty.
// Its seam spans half a circle, so 50 segments and 51 points.
TEST(EdgeSamples, AnEdgeWithoutACurveGivesNoPoints)
{
    BODY* ball = nullptr;
    ASSERT_TRUE(api_make_sphere(2, ball).ok());
    ENTITY_LIST edges;
    ASSERT_TRUE(api_get_edges(ball, edges).ok());
    int degenerate = 0;
    for (int i = 0; i < edges.count(); ++i) {
        auto* e = static_cast<EDGE*>(edges[i]);
        std::vector<position> pts{position(1, 1, 1)};
        ASSERT_TRUE(api_edge_sample_points(e, pts).ok());
        if (e->geometry() == nullptr) {
            ++degenerate;
            EXPECT_TRUE(pts.empty());
        } else {
            EXPECT_EQ(pts.size(), 51u) << "the seam: half a circle";
        }
    }
    // Without this the test would also pass if the sphere had no edge lacking a curve.
    EXPECT_GT(degenerate, 0);
    api_del_entity(ball);
}

TEST(EdgeSamples, SegmentCountIsTheSmallestIntegerNotBelowTheShareOfOneHundred)
{
    EXPECT_EQ(gkr_edge_sample_segments(2 * kPi, 2 * kPi), 100);
    EXPECT_EQ(gkr_edge_sample_segments(0.2 * kPi, 2 * kPi), 10);
    // 100 x 0.07 comes out a hair above 7 in floating point.
    EXPECT_EQ(gkr_edge_sample_segments(2 * kPi * 0.07, 2 * kPi), 7);
    // The share is 100 x 0.2001 / 2 = 10.005, a real excess that must round up, unlike the
    // floating-point noise above.
    EXPECT_EQ(gkr_edge_sample_segments(0.2001 * kPi, 2 * kPi), 11);
    // However small the range, one segment remains, so the edge still gets both its ends.
    EXPECT_EQ(gkr_edge_sample_segments(1e-12, 1), 1);
}

TEST(EdgeSamples, AnArcOverTheSeamIsSampledOverTheWrappedRange)
{
    EDGE* e = nullptr;
    // From 300 degrees on through 0 to 60 degrees: a third of the circle.
    ASSERT_TRUE(api_curve_arc(position(0, 0, 0), 1, -kPi / 3, kPi / 3, e).ok());
    std::vector<position> pts;
    ASSERT_TRUE(api_edge_sample_points(e, pts).ok());
    ASSERT_EQ(pts.size(), 35u);
    EXPECT_TRUE(near(pts.front(), position(0.5, -std::sqrt(3.0) / 2, 0)));
    EXPECT_TRUE(near(pts.back(), position(0.5, std::sqrt(3.0) / 2, 0)));
    // On the arc from -60 to 60 degrees x = cos t stays at 0.5 or more, while the long way round
    // would pass through x = -1. There y = sin t also rises steadily, so a point out of order
    // shows up.
    for (const position& p : pts)
        EXPECT_GT(p.x(), 0.49) << "a point off the short arc";
    for (size_t i = 1; i < pts.size(); ++i)
        EXPECT_GT(pts[i].y(), pts[i - 1].y()) << "not monotone at " << i;
    api_del_entity(e->body());
}

TEST(EdgeSamples, AnEdgeAFaceUsesReversedIsSampledAlongItsCurve)
{
    BODY* cyl = nullptr;
    ASSERT_TRUE(api_make_frustum(4, 1, 1, 1, cyl).ok());
    ENTITY_LIST coedges;
    ASSERT_TRUE(api_get_coedges(cyl, coedges).ok());
    int seen = 0;
    for (int i = 0; i < coedges.count(); ++i) {
        auto* c = static_cast<COEDGE*>(coedges[i]);
        EDGE* e = c->edge();
        // Only circular edges used backwards matter here; the type test is reached only once the
        // geometry is known not to be null.
        if (c->sense() != REVERSED || e->geometry() == nullptr || e->geometry()->equation().type() != ellipse_type)
            continue;
        ++seen;
        std::vector<position> pts;
        ASSERT_TRUE(api_edge_sample_points(e, pts).ok());
        ASSERT_EQ(pts.size(), 101u);
        const curve& circle = e->geometry()->equation();
        const double t0 = e->start_param(), t1 = e->end_param();
        EXPECT_TRUE(near(pts[0], circle.eval_position(t0)));
        // On a full circle the first and last points coincide, so pts[0] alone can't show the
        // direction. The second point can: it must lie one hundredth of the range after t0,
        // whatever the coedge's sense.
        EXPECT_TRUE(near(pts[1], circle.eval_position(t0 + (t1 - t0) / 100)));
    }
    // Guards against a loop that skipped every coedge and checked nothing.
    EXPECT_GT(seen, 0);
    api_del_entity(cyl);
}

} // namespace
