// Intersections, closest points, cone apex and three-point circles against known answers.
#include "acisutil/AcisGeomUtil.h"
#include "acisutil/FwGeomServices.h"

#include <gkr/api.h>
#include <tsdb/entities/TsDbSpline.h>
#include <tsge/TsGeNurbCurve3d.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Calls AcisGeomUtil and two FwAcisUtil helpers with shapes simple enough to solve by hand and
// compares the answers. The helpers below build kernel lines and circles from plain numbers. The
// return code tells shapes that coincide, and so have no single meeting point, from shapes that do
// not meet, and points are checked only after a call that found some. Where two points come back
// they are searched for, not indexed, so the tests rely on no order.
constexpr int kOk = AcisGeomUtil::kOk, kSame = AcisGeomUtil::kCoincident, kNone = AcisGeomUtil::kNoIntersection;

// Normalises the direction, so a test may give one of any length except zero.
straight line(const position& root, const vector& dir) { return straight(root, normalise(dir)); }
ellipse circle(const position& c, double r, const vector& n = vector(0, 0, 1))
{
    const unit_vector un = normalise(n);
    // The major axis must be perpendicular to the normal: x serves a normal along z, z serves a
    // normal lying in the xy plane. A tilted normal such as (1, 0, 1) would get an axis that is
    // not perpendicular, so use only these two kinds.
    const vector major = std::fabs(un.z()) > 0.9 ? vector(r, 0, 0) : vector(0, 0, r);
    return ellipse(c, un, major, 1.0);
}

// Looks at the first n entries only; those beyond the reported count may be left from an earlier
// call.
bool contains(const position* pts, int n, const position& p)
{
    for (int i = 0; i < n; ++i)
        if (same_point(pts[i], p, 1e-6))
            return true;
    return false;
}

} // namespace

TEST(AcisGeomUtil, LineAndPlane)
{
    const plane xy(position(0, 0, 0), unit_vector(0, 0, 1));
    position p;
    EXPECT_EQ(AcisGeomUtil::intersectionPoint(line(position(1, 1, 0), vector(1, 0, 0)), xy, p), kSame);
    EXPECT_EQ(AcisGeomUtil::intersectionPoint(line(position(1, 1, 2), vector(1, 0, 0)), xy, p), kNone);
    ASSERT_EQ(AcisGeomUtil::intersectionPoint(line(position(1, 1, 2), vector(1, 0, -1)), xy, p), kOk);
    // From (1, 1, 2) along (1, 0, -1), z falls by 2 to reach the plane while x grows by 2, giving
    // (3, 1, 0).
    EXPECT_TRUE(same_point(p, position(3, 1, 0)));
}

TEST(AcisGeomUtil, LineAndLine)
{
    const straight x = line(position(0, 0, 0), vector(1, 0, 0));
    position p, a, b;
    ASSERT_EQ(AcisGeomUtil::intersectionPoint(x, line(position(2, -3, 0), vector(0, 1, 0)), p), kOk);
    EXPECT_TRUE(same_point(p, position(2, 0, 0)));
    ASSERT_EQ(AcisGeomUtil::intersectionPoint(x, line(position(0, -1, 0), vector(1, 1, 0)), p), kOk);
    EXPECT_TRUE(same_point(p, position(1, 0, 0)));
    // Another root and the opposite direction still describe the same unbounded line.
    EXPECT_EQ(AcisGeomUtil::intersectionPoint(x, line(position(5, 0, 0), vector(-2, 0, 0)), p), kSame);
    EXPECT_EQ(AcisGeomUtil::intersectionPoint(x, line(position(0, 1, 0), vector(1, 0, 0)), p), kNone);

    // Skew lines: no intersection, but two distinct closest points.
    const straight skew = line(position(3, 0, 2), vector(0, 1, 0));
    EXPECT_EQ(AcisGeomUtil::intersectionPoint(x, skew, p), kNone);
    AcisGeomUtil::closestPoint(x, skew, a, b);
    // The skew line runs parallel to y at x = 3, z = 2, so the shortest link to the x axis is the
    // vertical one at x = 3, y = 0.
    EXPECT_TRUE(same_point(a, position(3, 0, 0)));
    EXPECT_TRUE(same_point(b, position(3, 0, 2)));
    // Across the line the point is off by 7 - 3 = 4 in x and 4 - 2 = 2 in z; the offset along y
    // does not matter.
    EXPECT_DOUBLE_EQ(AcisGeomUtil::distanceToLine(position(7, 0, 4), skew), std::hypot(4.0, 2.0));
}

TEST(AcisGeomUtil, LineAndCircle)
{
    const ellipse c = circle(position(0, 0, 0), 2.0);
    int n = 0;
    position pts[2];
    ASSERT_EQ(AcisGeomUtil::intersectionPoint(line(position(-5, 0, 0), vector(1, 0, 0)), c, n, pts), kOk);
    ASSERT_EQ(n, 2);
    EXPECT_TRUE(contains(pts, n, position(2, 0, 0)));
    EXPECT_TRUE(contains(pts, n, position(-2, 0, 0)));
    // Passes at distance 3 from the centre, outside the radius of 2, and the count must be reset
    // to 0.
    EXPECT_EQ(AcisGeomUtil::intersectionPoint(line(position(-5, 3, 0), vector(1, 0, 0)), c, n, pts), kNone);
    EXPECT_EQ(n, 0);
    // Parallel to the circle's plane and 1 above it.
    EXPECT_EQ(AcisGeomUtil::intersectionPoint(line(position(-5, 0, 1), vector(1, 0, 0)), c, n, pts), kNone);
    // Through the circle's plane: one point when it pierces the circle itself.
    ASSERT_EQ(AcisGeomUtil::intersectionPoint(line(position(0, 2, 5), vector(0, 0, -1)), c, n, pts), kOk);
    EXPECT_EQ(n, 1);
    // The line comes down at (0, 2), exactly one radius from the centre.
    EXPECT_TRUE(same_point(pts[0], position(0, 2, 0), 1e-9));
}

TEST(AcisGeomUtil, CircleAndCircle)
{
    int n = 0;
    position pts[4];
    EXPECT_EQ(AcisGeomUtil::intersectionPoint(circle(position(0, 0, 0), 2), circle(position(0, 0, 0), 2), n, pts),
              kSame);
    // Equal circles share endless points, so the code alone reports it and the count stays 0.
    EXPECT_EQ(n, 0);
    EXPECT_EQ(AcisGeomUtil::intersectionPoint(circle(position(0, 0, 0), 2), circle(position(0, 0, 0), 3), n, pts),
              kNone);
    ASSERT_EQ(AcisGeomUtil::intersectionPoint(circle(position(0, 0, 0), 2), circle(position(2, 0, 0), 2), n, pts),
              kOk);
    ASSERT_EQ(n, 2);
    // With equal radii 2 and centres 2 apart, the points lie midway at x = 1, with y = ±sqrt(4 -
    // 1).
    EXPECT_TRUE(contains(pts, n, position(1, std::sqrt(3.0), 0)));
    EXPECT_TRUE(contains(pts, n, position(1, -std::sqrt(3.0), 0)));
    EXPECT_EQ(AcisGeomUtil::intersectionPoint(circle(position(0, 0, 0), 2), circle(position(0, 0, 1), 2), n, pts),
              kNone);
    // Circles in crossing planes: the points of the second on the first.
    ASSERT_EQ(AcisGeomUtil::intersectionPoint(circle(position(0, 0, 0), 2),
                                              circle(position(0, 0, 0), 2, vector(0, 1, 0)), n, pts),
              kOk);
    // The second circle stands in the xz plane and crosses z = 0 at x = 2 and x = -2, both on the
    // first.
    EXPECT_EQ(n, 2);
    EXPECT_TRUE(contains(pts, n, position(2, 0, 0)));
}

TEST(AcisGeomUtil, GeneralCurvesReportEachPointOnce)
{
    const straight x = line(position(-5, 0, 0), vector(1, 0, 0));
    std::vector<position> out;
    ASSERT_EQ(AcisGeomUtil::intersectionPoint(x, circle(position(0, 0, 0), 2), out), kOk);
    EXPECT_EQ(out.size(), 2u);
    // A line tangent to a circle touches it once.
    ASSERT_EQ(AcisGeomUtil::intersectionPoint(line(position(-5, 2, 0), vector(1, 0, 0)), circle(position(0, 0, 0), 2),
                                              out),
              kOk);
    // The vector still held two points from the call before, so a size of 1 also shows that each
    // call starts it afresh.
    EXPECT_EQ(out.size(), 1u);

    // A B-spline arch crossed by a line: two points, each once.
    const position pts[] = {position(-2, -1, 0), position(-1, 3, 0), position(1, 3, 0), position(2, -1, 0)};
    // Four control points of degree 3 need 4 + 3 + 1 = 8 knots. With no inner knot this is one
    // Bezier arc, running from y = -1 up to y = 2 at the middle and back, so it crosses y = 0
    // twice and never reaches y = 9.
    const double knots[] = {0, 0, 0, 0, 1, 1, 1, 1};
    EDGE* edge = nullptr;
    ASSERT_TRUE(
        api_mk_ed_int_ctrlpts(3, 0, 0, 0, 4, pts, nullptr, resabs, 8, knots, bs3_curve_knottol(), edge).ok());
    // The copy has to be made before the edge is deleted, as the edge's geometry goes with it.
    std::unique_ptr<curve> arch(edge->geometry()->equation().make_copy());
    api_del_entity(edge);
    ASSERT_EQ(AcisGeomUtil::intersectionPoint(*arch, x, out), kOk);
    ASSERT_EQ(out.size(), 2u);
    for (const position& p : out)
        EXPECT_NEAR(p.y(), 0.0, 1e-6);
    EXPECT_EQ(AcisGeomUtil::intersectionPoint(*arch, line(position(-5, 9, 0), vector(1, 0, 0)), out), kNone);
}

TEST(AcisGeomUtil, PlanesConesAndCircles)
{
    straight meet;
    ASSERT_EQ(AcisGeomUtil::intersectionCurve(plane(position(0, 0, 1), unit_vector(0, 0, 1)),
                                              plane(position(3, 0, 0), unit_vector(1, 0, 0)), meet),
              kOk);
    // The planes z = 1 and x = 3 fix x and z of the root; its y may be anywhere along the line and
    // is not checked.
    EXPECT_NEAR(meet.root_point.x(), 3.0, 1e-12);
    EXPECT_NEAR(meet.root_point.z(), 1.0, 1e-12);
    EXPECT_NEAR(std::fabs(meet.direction.y()), 1.0, 1e-12);
    // Opposite normals still give the same plane.
    EXPECT_EQ(AcisGeomUtil::intersectionCurve(plane(position(0, 0, 1), unit_vector(0, 0, 1)),
                                              plane(position(0, 0, 1), unit_vector(0, 0, -1)), meet),
              kSame);
    EXPECT_EQ(AcisGeomUtil::intersectionCurve(plane(position(0, 0, 1), unit_vector(0, 0, 1)),
                                              plane(position(0, 0, 2), unit_vector(0, 0, 1)), meet),
              kNone);

    position apex;
    const ellipse base = circle(position(0, 0, 0), 2.0);
    // A half angle with sine 0 makes a cylinder, which has no apex.
    EXPECT_EQ(AcisGeomUtil::getConeApex(cone(base, 0.0, 1.0), apex), AcisGeomUtil::kFailed);
    const double s = std::sin(M_PI / 4), c = std::cos(M_PI / 4);
    ASSERT_EQ(AcisGeomUtil::getConeApex(cone(base, s, c), apex), kOk);
    // At 45 degrees the radius changes by 1 per unit of height, so from radius 2 the apex is 2
    // away, on the side opposite the normal.
    EXPECT_TRUE(same_point(apex, position(0, 0, -2), 1e-9));

    position centre;
    double radius = 0;
    unit_vector n;
    // This function answers 1 or 0 instead of the codes used above.
    ASSERT_EQ(AcisGeomUtil::circleThreePoints(position(1, 0, 0), position(0, 1, 0), position(-1, 0, 0), centre,
                                              radius, n),
              1);
    EXPECT_TRUE(same_point(centre, position(0, 0, 0), 1e-9));
    EXPECT_NEAR(radius, 1.0, 1e-12);
    EXPECT_NEAR(std::fabs(n.z()), 1.0, 1e-12);
    EXPECT_EQ(AcisGeomUtil::circleThreePoints(position(0, 0, 0), position(1, 1, 1), position(2, 2, 2), centre,
                                              radius, n),
              0);
    // Two equal points leave the circle undetermined, just as three points on a line do.
    EXPECT_EQ(AcisGeomUtil::circleThreePoints(position(0, 0, 0), position(0, 0, 0), position(2, 2, 2), centre,
                                              radius, n),
              0);
}

TEST(FwGeomServices, CollinearPointsAndSplinesFromNurbs)
{
    using FwAcisUtil::is_collinear;
    // Two points lie on a line whatever they are.
    EXPECT_TRUE(is_collinear({TsGePoint3d(0, 0, 0), TsGePoint3d(1, 1, 0)}));
    EXPECT_TRUE(is_collinear({TsGePoint3d(0, 0, 0), TsGePoint3d(1, 1, 0), TsGePoint3d(5, 5, 0)}));
    EXPECT_FALSE(is_collinear({TsGePoint3d(0, 0, 0), TsGePoint3d(1, 1, 0), TsGePoint3d(5, 4, 0)}));

    TsGeNurbCurve3d nurbs;
    nurbs.set(2, TsGeKnotVector(std::vector<double>{0, 0, 0, 1, 1, 1}),
              {TsGePoint3d(0, 0, 0), TsGePoint3d(1, 2, 0), TsGePoint3d(2, 0, 0)}, {}, false);
    TsDbSpline* made = nullptr;
    EXPECT_TRUE(FwAcisUtil::makeSplineFromNurbs(nurbs, made));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->degree(), 2);
    // A null pointer asks for a new spline, an existing one is filled again and keeps its address.
    // The spline never enters a database, so the test deletes it.
    TsDbSpline* reused = made;
    EXPECT_TRUE(FwAcisUtil::makeSplineFromNurbs(nurbs, reused));
    EXPECT_EQ(reused, made);
    delete made;
}
