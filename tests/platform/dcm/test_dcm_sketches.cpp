// Small sketches solved end to end through the callbacks.
#include "TestSketch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <vector>

using namespace dcmtest;

namespace
{

// A sloppy rectangle: corner points p0..p3 (p0 fixed), lines bottom, right,
// top, left with their corners on them, bottom and top horizontal, left and
// right vertical.
struct Rectangle {
    Sketch s;
    Datums datum;
    Geo *p[4], *l[4];
    explicit Rectangle()
    {
        datum = addDatums(s);
        p[0] = &s.point(0, 0);
        p[1] = &s.point(38, 1);
        p[2] = &s.point(41, 23);
        p[3] = &s.point(1, 19);
        s.fix(*p[0]);
        for (int i = 0; i < 4; ++i) {
            Geo& a = *p[i];
            Geo& b = *p[(i + 1) % 4];
            l[i] = &s.line(a.p[0], a.p[1], b.p[0] - a.p[0], b.p[1] - a.p[1]);
        }
        for (int i = 0; i < 4; ++i) {
            s.dim(DCM_COINCIDENT, 0, *p[i], *l[i]);
            s.dim(DCM_COINCIDENT, 0, *p[(i + 1) % 4], *l[i]);
        }
        s.dim(DCM_PARALLEL, 0, *l[0], *datum.h);
        s.dim(DCM_PARALLEL, 0, *l[2], *datum.h);
        s.dim(DCM_PARALLEL, 0, *l[1], *datum.v);
        s.dim(DCM_PARALLEL, 0, *l[3], *datum.v);
    }
};

void expectAt(const Geo& g, double x, double y)
{
    EXPECT_NEAR(g.p[0], x, 1e-8);
    EXPECT_NEAR(g.p[1], y, 1e-8);
}

} // namespace

TEST(DcmSketch, RectangleFullyDimensionedIsWellDefined)
{
    Rectangle r;
    Dim& w = r.s.dim(DCM_DISTANCE, 40, *r.l[3], *r.l[1]);
    Dim& h = r.s.dim(DCM_DISTANCE, 20, *r.l[0], *r.l[2]);
    EXPECT_EQ(r.s.evaluate(), 1);
    expectAt(*r.p[1], 40, 0);
    expectAt(*r.p[2], 40, 20);
    expectAt(*r.p[3], 0, 20);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(r.s.status(*r.p[i]), G_WELL_DEFINED) << i;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r.s.status(*r.l[i]), G_WELL_DEFINED) << i;
        EXPECT_NEAR(distPointLine(*r.p[i], *r.l[i]), 0, 1e-9);
    }
    EXPECT_EQ(r.s.status(*r.p[0]), G_FIXED);
    EXPECT_EQ(r.s.status(*r.datum.h), G_FIXED);
    EXPECT_EQ(r.s.status(w), D_SOLVED);
    EXPECT_EQ(r.s.status(h), D_SOLVED);
    EXPECT_EQ(r.p[0]->transforms, 0) << "fixed geometry is not moved";

    int a = -1, b = -1, c = -1;
    r.s.ds.DCM_constraint_balance(&a, &b, &c);
    EXPECT_EQ(a, 14);
    EXPECT_EQ(a - b, 0);
    EXPECT_EQ(c, 0);

    // Solved already: a re-evaluation moves nothing.
    const int before = r.s.totalTransforms();
    EXPECT_EQ(r.s.reEvaluate(), 1);
    EXPECT_EQ(r.s.totalTransforms(), before);
}

// Equal length of two sides meeting at a corner: the two pairs of the equal
// distance share that corner, in whichever order the sides' ends come.
TEST(DcmSketch, EqualSidesMeetingAtACornerMakeASquare)
{
    struct Case {
        const char* name;
        int ends[4]; // corners p[i]: bottom's pair, then left's
    };
    const Case cases[] = {
        {"first with last", {0, 1, 3, 0}},
        {"second with last", {1, 0, 3, 0}},
        {"first with third", {0, 1, 0, 3}},
        {"second with third", {1, 0, 0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rectangle r;
        r.s.dim(DCM_DISTANCE, 40, *r.l[3], *r.l[1]);
        ASSERT_EQ(r.s.evaluate(), 1);
        g_node* n[4];
        for (int i = 0; i < 4; ++i) n[i] = r.p[c.ends[i]]->node;
        Dim probe{DCM_EQUAL_DISTANCE, 0};
        EXPECT_EQ(r.s.ds.DCM_check_dimension(&probe, n[0], n[1], n[2], n[3]), DCM_CHECK_POSSIBLE);

        Dim& eq = r.s.dim4(DCM_EQUAL_DISTANCE, 0, *r.p[c.ends[0]], *r.p[c.ends[1]], *r.p[c.ends[2]],
                           *r.p[c.ends[3]]);
        ASSERT_NE(eq.node, nullptr);
        EXPECT_EQ(r.s.reEvaluate(), 1);
        expectAt(*r.p[1], 40, 0);
        expectAt(*r.p[2], 40, 40);
        expectAt(*r.p[3], 0, 40);
        EXPECT_EQ(r.s.status(eq), D_SOLVED);
        for (int i = 1; i < 4; ++i) EXPECT_EQ(r.s.status(*r.p[i]), G_WELL_DEFINED) << i;
        int a = -1, b = -1, red = -1;
        r.s.ds.DCM_constraint_balance(&a, &b, &red);
        EXPECT_EQ(a - b, 0);
        EXPECT_EQ(red, 0);
        // Now it repeats what is there.
        EXPECT_EQ(r.s.ds.DCM_check_dimension(&probe, n[0], n[1], n[2], n[3]), DCM_CHECK_NOT_POSSIBLE);

        // Erased, the height is free again and the corner keeps no trace of it.
        r.s.ds.DCM_erase_d(eq.node);
        d_node* listed[16]{};
        const int count = r.s.ds.DCM_list_d_nodes(listed, 16, 0, 0);
        EXPECT_EQ(std::count(listed, listed + count, eq.node), 0);
        EXPECT_EQ(r.s.reEvaluate(), 1);
        EXPECT_EQ(r.s.status(*r.p[3]), G_UNDER_DEFINED);
        // Taken again, it goes with the corner it names twice.
        Dim& again = r.s.dim4(DCM_EQUAL_DISTANCE, 0, *r.p[c.ends[0]], *r.p[c.ends[1]], *r.p[c.ends[2]],
                              *r.p[c.ends[3]]);
        ASSERT_NE(again.node, nullptr);
        r.s.ds.DCM_erase_g(r.p[0]->node);
        EXPECT_EQ(r.s.ds.DCM_status_d(again.node), D_UNKNOWN);
        EXPECT_EQ(r.s.ds.DCM_list_d_nodes(listed, 16, 0, 0), count - 2); // it and the two on the corner
        EXPECT_EQ(r.s.evaluate(), 1);
    }

    // A pair of one point, or the same pair twice, measures nothing.
    Rectangle r;
    Geo &p0 = *r.p[0], &p1 = *r.p[1], &p3 = *r.p[3];
    EXPECT_EQ(r.s.ds.DCM_add_d4(nullptr, p0.node, p0.node, p1.node, p3.node), nullptr);
    EXPECT_EQ(r.s.ds.DCM_add_d4(nullptr, p0.node, p1.node, p3.node, p3.node), nullptr);
    EXPECT_EQ(r.s.ds.DCM_add_d4(nullptr, p0.node, p1.node, p1.node, p0.node), nullptr);
    EXPECT_EQ(r.s.ds.DCM_add_d4(nullptr, p0.node, p1.node, p0.node, p1.node), nullptr);
    EXPECT_EQ(r.s.ds.DCM_add_d3(nullptr, p0.node, p1.node, p0.node), nullptr);
    ASSERT_EQ(r.s.evaluate(), 1);
    Dim probe{DCM_EQUAL_DISTANCE, 0};
    EXPECT_EQ(r.s.ds.DCM_check_dimension(&probe, p0.node, p1.node, p0.node, p1.node), DCM_CHECK_NOT_POSSIBLE);
}

TEST(DcmSketch, RectangleMissingWidthLeavesRightSideUnderDefined)
{
    Rectangle r;
    r.s.dim(DCM_DISTANCE, 20, *r.l[0], *r.l[2]);
    EXPECT_EQ(r.s.evaluate(), 1);
    EXPECT_EQ(r.s.status(*r.l[1]), G_UNDER_DEFINED);
    EXPECT_EQ(r.s.status(*r.p[1]), G_UNDER_DEFINED);
    EXPECT_EQ(r.s.status(*r.p[2]), G_UNDER_DEFINED);
    EXPECT_EQ(r.s.status(*r.l[0]), G_WELL_DEFINED);
    EXPECT_EQ(r.s.status(*r.l[2]), G_WELL_DEFINED);
    EXPECT_EQ(r.s.status(*r.l[3]), G_WELL_DEFINED);
    EXPECT_EQ(r.s.status(*r.p[3]), G_WELL_DEFINED);
    // Closest solution: the right side stays near where it was drawn.
    EXPECT_GT(r.p[1]->p[0], 35);
    EXPECT_LT(r.p[1]->p[0], 42);

    int a = 0, b = 0, c = 0;
    r.s.ds.DCM_constraint_balance(&a, &b, &c);
    EXPECT_EQ(a - b, 1);
}

TEST(DcmSketch, RectangleWithOneTooManyIsOverDefinedAtTheExtraDimension)
{
    Rectangle r;
    Dim& w = r.s.dim(DCM_DISTANCE, 40, *r.l[3], *r.l[1]);
    r.s.dim(DCM_DISTANCE, 20, *r.l[0], *r.l[2]);
    Dim& extra = r.s.dim(DCM_DISTANCE, 40, *r.p[0], *r.p[1]);
    r.s.evaluate();
    EXPECT_EQ(r.s.status(extra), D_OVER_DEFINED);
    EXPECT_EQ(r.s.status(w), D_SOLVED);
    EXPECT_EQ(r.s.status(*r.p[1]), G_OVER_DEFINED);
    EXPECT_EQ(r.s.status(*r.p[3]), G_WELL_DEFINED);
    int a = 0, b = 0, c = 0;
    r.s.ds.DCM_constraint_balance(&a, &b, &c);
    EXPECT_EQ(c, 1);
}

TEST(DcmSketch, ContradictoryValueIsNotConsistentAndMovesNothing)
{
    Rectangle r;
    r.s.dim(DCM_DISTANCE, 40, *r.l[3], *r.l[1]);
    r.s.dim(DCM_DISTANCE, 20, *r.l[0], *r.l[2]);
    ASSERT_EQ(r.s.evaluate(), 1);
    const double x1 = r.p[1]->p[0], y2 = r.p[2]->p[1];
    const int moves = r.s.totalTransforms();
    Dim& bad = r.s.dim(DCM_DISTANCE, 50, *r.p[0], *r.p[1]);
    EXPECT_EQ(r.s.reEvaluate(), 0);
    EXPECT_EQ(r.s.status(bad), D_NOT_CONSISTENT);
    EXPECT_EQ(r.s.status(*r.p[1]), G_NOT_CONSISTENT);
    EXPECT_EQ(r.s.status(*r.l[2]), G_NOT_CHANGED);
    EXPECT_EQ(r.s.totalTransforms(), moves);
    EXPECT_EQ(r.p[1]->p[0], x1);
    EXPECT_EQ(r.p[2]->p[1], y2);
}

// Solved relations of two-geometry dimensions, one small sketch each: the
// second geometry is fixed, the first must move to satisfy the dimension.
struct PairCase {
    const char* name;
    std::function<void(Sketch&, Datums&)> build;
    std::function<void(Sketch&)> check;
};

const PairCase kPairs[] = {
    {"line tangent to circle",
     [](Sketch& s, Datums&) {
         Geo& c = s.circle(0, 0, 5);
         s.fix(c);
         Geo& l = s.line(0, 7, 1, 0.1);
         s.dim(DCM_TANGENT, 0, l, c);
     },
     [](Sketch& s) {
         Geo& c = s.geos[2];
         Geo& l = s.geos[3];
         Geo centre;
         centre.p[0] = c.p[0];
         centre.p[1] = c.p[1];
         EXPECT_NEAR(std::fabs(distPointLine(centre, l)), 5, 1e-9);
         EXPECT_GT(l.p[1], 0) << "stays on its side";
     }},
    {"arc tangent to arc, outside",
     [](Sketch& s, Datums&) {
         Geo& c = s.circle(0, 0, 5);
         s.fix(c);
         Geo& a = s.circle(9, 1, 3);
         s.dim(DCM_TANGENT, 0, a, c);
         s.radius(DCM_RADIUS, 2.5, a);
     },
     [](Sketch& s) {
         Geo& a = s.geos[3];
         EXPECT_NEAR(a.r, 2.5, 1e-9);
         EXPECT_NEAR(std::hypot(a.p[0], a.p[1]), 7.5, 1e-9);
         EXPECT_EQ(a.radiusCalls, 1);
     }},
    {"ellipse with radii and a tangent line",
     [](Sketch& s, Datums& d) {
         Geo& o = s.point(0, 0);
         s.fix(o);
         Geo& e = s.ellipse(0.5, -0.3, 1, 0.1, 8, 4);
         s.dim(DCM_CONCENTRIC, 0, o, e);
         s.dim(DCM_PARALLEL, 0, e, *d.h);
         s.radius(DCM_MAJOR_RADIUS, 10, e);
         s.radius(DCM_MINOR_RADIUS, 5, e);
         Geo& l = s.line(0, 6, 1, 0);
         s.dim(DCM_PARALLEL, 0, l, *d.h);
         s.dim(DCM_TANGENT, 0, l, e);
     },
     [](Sketch& s) {
         Geo& e = s.geos[3];
         Geo& l = s.geos[4];
         EXPECT_NEAR(e.a, 10, 1e-9);
         EXPECT_NEAR(e.b, 5, 1e-9);
         EXPECT_NEAR(e.p[0], 0, 1e-9);
         EXPECT_NEAR(std::fabs(e.d[1] / std::hypot(e.d[0], e.d[1])), 0, 1e-9);
         EXPECT_NEAR(l.p[1], 5, 1e-8);
         EXPECT_EQ(s.status(e), G_WELL_DEFINED);
         EXPECT_EQ(s.status(l), G_WELL_DEFINED);
     }},
    {"spline moved rigidly by a coincidence",
     [](Sketch& s, Datums&) {
         Geo& c = s.cubic(0, 0, 0.1, -2, 2);
         Geo& p = s.point(0.5, 3);
         s.fix(p);
         s.dim(DCM_COINCIDENT, 0, p, c);
     },
     [](Sketch& s) {
         Geo& c = s.geos[2];
         Geo& p = s.geos[3];
         EXPECT_EQ(c.transforms, 1);
         // Still the same curve shape: the placement is a rotation.
         EXPECT_NEAR(c.M[0][0] * c.M[0][0] + c.M[1][0] * c.M[1][0], 1, 1e-12);
         EXPECT_NEAR(c.M[0][0], c.M[1][1], 1e-12);
         double best = 1e9;
         for (int i = 0; i <= 4000; ++i) {
             double q[2];
             c.curve(-2 + 4.0 * i / 4000, q);
             best = std::min(best, std::hypot(q[0] - p.p[0], q[1] - p.p[1]));
         }
         EXPECT_LT(best, 2e-3);
         EXPECT_EQ(s.status(c), G_UNDER_DEFINED);
     }},
    {"horizontal line tangent to a spline",
     [](Sketch& s, Datums& d) {
         Geo& c = s.cubic(0, 0, -0.1, 0, 3);
         s.fix(c);
         Geo& l = s.line(0, 1.5, 1, 0.05);
         s.dim(DCM_PARALLEL, 0, l, *d.h);
         s.dim(DCM_TANGENT, 0, l, c);
     },
     [](Sketch& s) {
         Geo& l = s.geos[3];
         const double t = std::sqrt(1 / 0.3);
         EXPECT_NEAR(l.p[1], -0.1 * t * t * t + t, 1e-8);
         EXPECT_EQ(s.status(l), G_WELL_DEFINED);
     }},
    {"circle tangent to an ellipse, point on the ellipse",
     [](Sketch& s, Datums&) {
         Geo& e = s.ellipse(0, 0, 1, 0, 6, 3);
         s.fix(e);
         Geo& c = s.circle(0, 5, 1.5);
         s.fix(c);
         Geo& p = s.point(5, 2);
         s.dim(DCM_COINCIDENT, 0, p, e);
         Geo& c2 = s.circle(9, 1, 1);
         s.dim(DCM_TANGENT, 0, c2, e);
         s.radius(DCM_RADIUS, 2, c2);
         s.dim(DCM_TANGENT, 0, c2, c);
     },
     [](Sketch& s) {
         Geo& e = s.geos[2];
         Geo& c = s.geos[3];
         Geo& p = s.geos[4];
         Geo& c2 = s.geos[5];
         EXPECT_NEAR(p.p[0] * p.p[0] / 36 + p.p[1] * p.p[1] / 9, 1, 1e-9);
         double best = 1e9;
         for (int i = 0; i < 200000; ++i) {
             const double t = 2 * M_PI * i / 200000;
             best = std::min(best, std::hypot(e.a * std::cos(t) - c2.p[0], e.b * std::sin(t) - c2.p[1]));
         }
         EXPECT_NEAR(best, 2, 1e-6);
         EXPECT_NEAR(std::hypot(c2.p[0] - c.p[0], c2.p[1] - c.p[1]), 3.5, 1e-9);
         EXPECT_EQ(s.status(c2), G_WELL_DEFINED);
     }},
    {"distances to circles from a point, a line and a circle",
     [](Sketch& s, Datums& d) {
         Geo& c = s.circle(0, 0, 2);
         s.fix(c);
         Geo& p = s.point(5, 0.5);
         s.dim(DCM_DISTANCE, 4, p, c);
         s.dim(DCM_COINCIDENT, 0, p, *d.h);
         Geo& l = s.line(0, -3.5, 1, 0);
         s.dim(DCM_PARALLEL, 0, l, *d.h);
         s.dim(DCM_DISTANCE, 1, l, c);
         Geo& c2 = s.circle(-7, 0.3, 1.2);
         Geo& q = s.point(-7, 0.3);
         s.radius(DCM_RADIUS, 1.5, c2);
         s.dim(DCM_CONCENTRIC, 0, q, c2);
         s.dim(DCM_COINCIDENT, 0, q, *d.h);
         s.dim(DCM_DISTANCE, 3, c2, c);
     },
     [](Sketch& s) {
         Geo& p = s.geos[3];
         Geo& l = s.geos[4];
         Geo& c2 = s.geos[5];
         EXPECT_NEAR(p.p[0], 6, 1e-9);
         EXPECT_NEAR(p.p[1], 0, 1e-9);
         EXPECT_NEAR(l.p[1], -3, 1e-9);
         EXPECT_NEAR(c2.p[0], -6.5, 1e-9);
         EXPECT_NEAR(c2.p[1], 0, 1e-9);
         for (int i = 3; i <= 6; ++i) EXPECT_EQ(s.status(s.geos[i]), G_WELL_DEFINED) << i;
     }},
    {"points drawn on top of each other pulled apart",
     [](Sketch& s, Datums&) {
         Geo& a = s.point(1, 1);
         s.fix(a);
         Geo& b = s.point(1, 1);
         s.dim(DCM_DISTANCE, 2, a, b);
     },
     [](Sketch& s) {
         Geo& b = s.geos[3];
         EXPECT_NEAR(std::hypot(b.p[0] - 1, b.p[1] - 1), 2, 1e-9);
     }},
    {"symmetric points about a line",
     [](Sketch& s, Datums& d) {
         Geo& a = s.point(-3, 2);
         s.fix(a);
         Geo& b = s.point(2.5, 2.4);
         s.dim3(DCM_SYMMETRIC, 0, a, b, *d.v);
     },
     [](Sketch& s) {
         Geo& b = s.geos[3];
         EXPECT_NEAR(b.p[0], 3, 1e-9);
         EXPECT_NEAR(b.p[1], 2, 1e-9);
         EXPECT_EQ(s.status(b), G_WELL_DEFINED);
     }},
    {"mirrored line and arc about a line",
     [](Sketch& s, Datums& d) {
         Geo& l1 = s.line(-2, 0, 1, 2);
         s.fix(l1);
         Geo& l2 = s.line(2.2, 0.1, -1, 1.9);
         s.dim3(DCM_SYMMETRIC, 0, l1, l2, *d.v);
         Geo& c1 = s.circle(-4, 3, 1);
         s.fix(c1);
         Geo& c2 = s.circle(3.5, 3.2, 1.3);
         s.dim3(DCM_SYMMETRIC, 0, c1, c2, *d.v);
     },
     [](Sketch& s) {
         Geo& l2 = s.geos[3];
         Geo& c2 = s.geos[5];
         const double n = std::hypot(l2.d[0], l2.d[1]);
         EXPECT_NEAR(std::fabs(l2.d[0] / n * 2 + l2.d[1] / n * 1) / std::sqrt(5.0), 0, 1e-9)
             << "direction (-1, 2)";
         EXPECT_NEAR(-l2.d[1] / n * (2 - l2.p[0]) + l2.d[0] / n * (0 - l2.p[1]), 0, 1e-9) << "through (2, 0)";
         EXPECT_NEAR(c2.p[0], 4, 1e-9);
         EXPECT_NEAR(c2.p[1], 3, 1e-9);
         EXPECT_NEAR(c2.r, 1, 1e-9);
         EXPECT_EQ(s.status(l2), G_WELL_DEFINED);
         EXPECT_EQ(s.status(c2), G_WELL_DEFINED);
     }},
    {"equal distance and directed distance",
     [](Sketch& s, Datums&) {
         Geo& a = s.point(0, 0);
         Geo& b = s.point(4, 0);
         Geo& c = s.point(0, 1);
         Geo& d = s.point(2.5, 1.2);
         s.fix(a);
         s.fix(b);
         s.fix(c);
         s.dim4(DCM_EQUAL_DISTANCE, 0, a, b, c, d);
         s.directed(0.0, 0, 1, c, d);
     },
     [](Sketch& s) {
         Geo& d = s.geos[5];
         EXPECT_NEAR(d.p[0], 4, 1e-9);
         EXPECT_NEAR(d.p[1], 1, 1e-9);
     }},
    {"angle between lines",
     [](Sketch& s, Datums& d) {
         Geo& o = s.point(1, 1);
         s.fix(o);
         Geo& l = s.line(1, 1, 1, 0.9);
         s.dim(DCM_COINCIDENT, 0, o, l);
         s.dim(DCM_ANGLE, M_PI / 6, *d.h, l);
     },
     [](Sketch& s) {
         Geo& l = s.geos[3];
         EXPECT_NEAR(std::atan2(l.d[1], l.d[0]), M_PI / 6, 1e-9);
         EXPECT_EQ(s.status(l), G_WELL_DEFINED);
     }},
};

// A fillet: a line and an arc that meet at a shared end point and are tangent
// there. The end point lies on both curves, which only touch: the tangency must
// not count as repeating the two coincidences.
TEST(DcmSketch, TangentCurvesMeetingAtASharedEndPointAreWellDefined)
{
    struct Case {
        const char* name;
        bool circleSecond;
    };
    for (const Case& c : {Case{"line then arc", false}, Case{"arc then line", true}}) {
        SCOPED_TRACE(c.name);
        Sketch s;
        Datums d = addDatums(s);
        Geo& a = s.point(0, 0);
        s.fix(a);
        Geo& l = s.line(0, 0.1, 1, 0.02);
        Geo& p = s.point(4.8, 0.2);
        Geo& arc = s.circle(5.3, 2.7, 2.8);
        s.dim(DCM_COINCIDENT, 0, a, l);
        s.dim(DCM_PARALLEL, 0, l, *d.h);
        s.dim(DCM_COINCIDENT, 0, p, l);
        s.dim(DCM_COINCIDENT, 0, p, arc);
        Dim& t = c.circleSecond ? s.dim(DCM_TANGENT, 0, l, arc) : s.dim(DCM_TANGENT, 0, arc, l);
        s.radius(DCM_RADIUS, 3, arc);
        s.dim(DCM_DISTANCE, 5, a, p);
        EXPECT_EQ(s.evaluate(), 1);
        EXPECT_EQ(s.status(t), D_SOLVED);
        EXPECT_NEAR(p.p[0], 5, 1e-9);
        EXPECT_NEAR(p.p[1], 0, 1e-9);
        EXPECT_NEAR(arc.p[0], 5, 1e-9);
        EXPECT_NEAR(arc.p[1], 3, 1e-9);
        for (Geo* g : {&l, &p, &arc}) EXPECT_EQ(s.status(*g), G_WELL_DEFINED);
        int first = 0, second = 0, third = 0;
        s.ds.DCM_constraint_balance(&first, &second, &third);
        EXPECT_EQ(first - second, 0);
        EXPECT_EQ(third, 0);
    }
}

TEST(DcmSketch, TangentCurvesOfEveryKindMeetAtTheirSharedPoint)
{
    {
        SCOPED_TRACE("line and ellipse");
        Sketch s;
        Datums d = addDatums(s);
        Geo& e = s.ellipse(0, 3, 1, 0, 4, 3);
        s.fix(e);
        Geo& l = s.line(0, 0.2, 1, 0.05);
        Geo& p = s.point(0.3, 0.1);
        s.dim(DCM_PARALLEL, 0, l, *d.h);
        s.dim(DCM_COINCIDENT, 0, p, l);
        s.dim(DCM_COINCIDENT, 0, p, e);
        Dim& t = s.dim(DCM_TANGENT, 0, l, e);
        EXPECT_EQ(s.evaluate(), 1);
        EXPECT_EQ(s.status(t), D_SOLVED);
        EXPECT_NEAR(p.p[0], 0, 1e-9);
        EXPECT_NEAR(p.p[1], 0, 1e-9);
        EXPECT_NEAR(l.p[1], 0, 1e-9);
    }
    {
        SCOPED_TRACE("arc and spline");
        Sketch s;
        addDatums(s);
        Geo& c = s.cubic(0, 0, 0.1, -2, 2);
        s.fix(c);
        Geo& arc = s.circle(0.8, -0.6, 1.1);
        Geo& p = s.point(0.6, 0.5);
        s.radius(DCM_RADIUS, 1, arc);
        s.dim(DCM_COINCIDENT, 0, p, c);
        s.dim(DCM_COINCIDENT, 0, p, arc);
        Dim& t = s.dim(DCM_TANGENT, 0, arc, c);
        EXPECT_EQ(s.evaluate(), 1);
        EXPECT_EQ(s.status(t), D_SOLVED);
        const double u = p.p[0];
        EXPECT_NEAR(p.p[1], 0.1 * u * u * u + u, 1e-9) << "on the spline";
        EXPECT_NEAR(std::hypot(arc.p[0] - p.p[0], arc.p[1] - p.p[1]), 1, 1e-9) << "on the arc";
        const double tx = 1, ty = 0.3 * u * u + 1;
        EXPECT_NEAR(((arc.p[0] - p.p[0]) * tx + (arc.p[1] - p.p[1]) * ty) / std::hypot(tx, ty), 0, 1e-9)
            << "radius at the point is normal to the spline";
    }
}

TEST(DcmSketch, PairTable)
{
    for (size_t i = 0; i < sizeof(kPairs) / sizeof(kPairs[0]); ++i) {
        SCOPED_TRACE(kPairs[i].name);
        Sketch s;
        Datums d = addDatums(s);
        kPairs[i].build(s, d);
        EXPECT_EQ(s.evaluate(), 1);
        kPairs[i].check(s);
    }
}

namespace
{

// True when two circles touch, from outside or from inside.
::testing::AssertionResult touching(const Geo& a, const Geo& b, double tol = 1e-8)
{
    const double dc = std::hypot(a.p[0] - b.p[0], a.p[1] - b.p[1]);
    if (std::fabs(dc - (a.r + b.r)) < tol || std::fabs(dc - std::fabs(a.r - b.r)) < tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "centres " << dc << " apart, radii " << a.r << " and " << b.r;
}

} // namespace

// Circles that start (nearly) on one centre: whether they touch inside or
// outside is not known from where they start, and either way the sketch has
// solutions.
TEST(DcmSketch, TangentCirclesStartedNearlyConcentricAreSolved)
{
    for (double offset : {0.0, 1e-12, 1e-6, 1e-3}) {
        for (double r1Start : {1.0, 0.5, 2.0}) {
            SCOPED_TRACE(testing::Message() << "offset " << offset << ", second start radius " << r1Start);
            Sketch s;
            Geo& centre = s.point(0, 0);
            s.fix(centre);
            Geo& c0 = s.circle(0, 0, 1);
            Geo& c1 = s.circle(offset, offset / 2, r1Start);
            s.dim(DCM_CONCENTRIC, 0, centre, c0);
            Dim& r0 = s.radius(DCM_RADIUS, 3, c0);
            Dim& r1 = s.radius(DCM_RADIUS, 5, c1);
            Dim& t = s.dim(DCM_TANGENT, 0, c0, c1);
            EXPECT_EQ(s.evaluate(), 1);
            for (const Dim* d : {&r0, &r1, &t}) EXPECT_EQ(s.status(*d), D_SOLVED);
            EXPECT_NEAR(c0.r, 3, 1e-9);
            EXPECT_NEAR(c1.r, 5, 1e-9);
            EXPECT_NEAR(c0.p[0], 0, 1e-9);
            EXPECT_NEAR(c0.p[1], 0, 1e-9);
            const double dc = std::hypot(c1.p[0], c1.p[1]);
            EXPECT_TRUE(std::fabs(dc - 2) < 1e-8 || std::fabs(dc - 8) < 1e-8) << "centres " << dc << " apart";
        }
    }
}

// A row of circles on a fixed line, each touching the next, all started
// around one point.
TEST(DcmSketch, ThirtyTangentCirclesOnALineStartedAtOnePointAreSolved)
{
    constexpr int n = 30;
    for (double startSpread : {0.0, 0.1}) {
        SCOPED_TRACE(testing::Message() << "start radii spread " << startSpread);
        Sketch s;
        Geo& base = s.line(0, 0, 1, 0);
        s.fix(base);
        std::vector<Geo*> c;
        std::vector<Dim*> dims;
        for (int i = 0; i < n; ++i) {
            c.push_back(&s.circle(1e-3 * i, 1 + 1e-3 * (i % 7), 1 + startSpread * (i % 3)));
            dims.push_back(&s.radius(DCM_RADIUS, 1 + 0.25 * (i % 4), *c[i]));
            dims.push_back(&s.dim(DCM_TANGENT, 0, base, *c[i]));
            if (i > 0) dims.push_back(&s.dim(DCM_TANGENT, 0, *c[i - 1], *c[i]));
        }
        EXPECT_EQ(s.evaluate(), 1);
        for (size_t i = 0; i < dims.size(); ++i) EXPECT_EQ(s.status(*dims[i]), D_SOLVED) << "dimension " << i;
        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE(testing::Message() << "circle " << i);
            EXPECT_NEAR(c[i]->r, 1 + 0.25 * (i % 4), 1e-9);
            EXPECT_NEAR(std::fabs(c[i]->p[1]), c[i]->r, 1e-8) << "rests on the line";
            if (i > 0) {
                EXPECT_TRUE(touching(*c[i - 1], *c[i]));
            }
        }
    }
}

// A point put on a held cubic B-spline (clamped, an inner knot at t = 1) moves
// to the foot of the perpendicular from where it was, whichever span that is
// on; a point already on the curve stays where it is. The curve is not moved.
TEST(DcmSketch, PointsOnAHeldBSplineGoToTheFootOfThePerpendicular)
{
    struct Case {
        const char* name;
        double x, y;
        bool onCurve; // start on the curve at t = x
    };
    const Case cases[] = {
        {"above the first span", 3, 4, false},
        {"below the second span", 7, -2, false},
        {"over the inner knot", 5, 3, false},
        {"on the curve already", 1.4, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sketch s;
        Geo& spline = s.bspline({{0, 0}, {2, 4}, {5, -1}, {8, 3}, {10, 0}});
        s.fix(spline);
        double start[2]{c.x, c.y};
        if (c.onCurve) spline.curve(c.x, start);
        Geo& p = s.point(start[0], start[1]);
        Dim& on = s.dim(DCM_COINCIDENT, 0, p, spline);
        ASSERT_EQ(s.evaluate(), 1);
        EXPECT_EQ(s.status(on), D_SOLVED);
        EXPECT_EQ(s.status(p), G_UNDER_DEFINED);
        EXPECT_EQ(spline.transforms, 0);
        // The foot found here on its own: dense samples, then Newton steps.
        double best = 0, bestD = 1e300;
        for (int i = 0; i <= 2000; ++i) {
            double q[2];
            spline.curve(2.0 * i / 2000, q);
            const double d = std::hypot(q[0] - start[0], q[1] - start[1]);
            if (d < bestD) bestD = d, best = 2.0 * i / 2000;
        }
        for (int it = 0; it < 50; ++it) {
            double q[2], q1[2], q2[2];
            spline.curve(best, q, q1, q2);
            const double f = (q[0] - start[0]) * q1[0] + (q[1] - start[1]) * q1[1];
            const double df = q1[0] * q1[0] + q1[1] * q1[1] + (q[0] - start[0]) * q2[0] + (q[1] - start[1]) * q2[1];
            best = std::clamp(best - f / df, 0.0, 2.0);
        }
        double foot[2];
        spline.curve(best, foot);
        EXPECT_NEAR(p.p[0], foot[0], 1e-7);
        EXPECT_NEAR(p.p[1], foot[1], 1e-7);
        if (c.onCurve) EXPECT_EQ(p.transforms, 0);
    }
}

// Two lines held symmetric about an axis, each with its end points on it: the
// end points' symmetry repeats one equation the lines already imply, and is
// solved, not over-defined. A point symmetry whose repeat has another cause
// (both points fixed where they are mirrored) stays over-defined.
TEST(DcmSketch, EndPointsOfMirroredLinesAreMirroredWithoutOverDefinition)
{
    Sketch s;
    Datums d = addDatums(s);
    Geo& axis = *d.v;
    Geo& a0 = s.point(-3, 0);
    Geo& a1 = s.point(-1, 4);
    Geo& b0 = s.point(3.4, 0.2);
    Geo& b1 = s.point(0.8, 3.7);
    Geo& la = s.line(-3, 0, 2, 4);
    Geo& lb = s.line(3.4, 0.2, -2.6, 3.5);
    s.fix(a0);
    s.fix(a1);
    for (Geo* p : {&a0, &a1})
        s.dim(DCM_COINCIDENT, 0, *p, la);
    for (Geo* p : {&b0, &b1})
        s.dim(DCM_COINCIDENT, 0, *p, lb);
    Dim& lines = s.dim3(DCM_SYMMETRIC, 0, la, lb, axis);
    Dim& first = s.dim3(DCM_SYMMETRIC, 0, a0, b0, axis);
    Dim& second = s.dim3(DCM_SYMMETRIC, 0, a1, b1, axis);
    s.evaluate();
    EXPECT_EQ(s.status(lines), D_SOLVED);
    EXPECT_EQ(s.status(first), D_SOLVED);
    EXPECT_EQ(s.status(second), D_SOLVED);
    EXPECT_NEAR(b0.p[0], 3, 1e-9);
    EXPECT_NEAR(b0.p[1], 0, 1e-9);
    EXPECT_NEAR(b1.p[0], 1, 1e-9);
    EXPECT_NEAR(b1.p[1], 4, 1e-9);
    EXPECT_EQ(s.status(b1), G_WELL_DEFINED);

    Sketch t;
    Datums e = addDatums(t);
    Geo& p = t.point(-3, 2);
    Geo& q = t.point(3, 2);
    t.fix(p);
    t.fix(q);
    Dim& held = t.dim3(DCM_SYMMETRIC, 0, p, q, *e.v);
    t.evaluate();
    EXPECT_EQ(t.status(held), D_OVER_DEFINED);
}

namespace {

// A closed staircase of n steps, x and y in turn, then back along the top and
// down the side: corner points on the lines they join, each line level or
// upright, the first corner fixed, every step's length given but the last two
// (which the closure fixes) and `skip`; `repeat` gives the side's length too.
struct Staircase {
    Sketch s;
    std::vector<Geo*> p, l;
    std::vector<Dim*> len;
    Staircase(int n, int skip, bool repeat)
    {
        Datums d = addDatums(s);
        double x = 0, y = 0;
        for (int i = 0; i < n - 2; ++i) {
            p.push_back(&s.point(x, y));
            (i % 2 == 0 ? x : y) += 10;
        }
        p.push_back(&s.point(x, y));
        p.push_back(&s.point(0, y));
        s.fix(*p[0]);
        for (int i = 0; i < n; ++i) {
            const Geo& a = *p[i];
            const Geo& b = *p[(i + 1) % n];
            l.push_back(&s.line(a.p[0], a.p[1], b.p[0] - a.p[0], b.p[1] - a.p[1]));
            s.dim(DCM_COINCIDENT, 0, *p[i], *l[i]);
            s.dim(DCM_COINCIDENT, 0, *p[(i + 1) % n], *l[i]);
            const bool level = i + 2 < n ? i % 2 == 0 : i == n - 2;
            s.dim(DCM_PARALLEL, 0, *l[i], level ? *d.h : *d.v);
        }
        for (int i = 0; i + 2 < n; ++i)
            len.push_back(i == skip ? nullptr : &s.dim(DCM_DISTANCE, 10, *p[i], *p[i + 1]));
        if (repeat)
            len.push_back(&s.dim(DCM_DISTANCE, y, *p[n - 1], *p[0]));
    }
    Dim& length(int step, double value) { return s.dim(DCM_DISTANCE, value, *p[step], *p[step + 1]); }
};

} // namespace

// A long under-defined chain is classified as a short one is, and a dimension
// added to the solved chain (classified by carrying on from the rows it had)
// gets the verdict a fresh solve of the whole gives, on every node.
TEST(DcmSketch, AStaircaseOfFourHundredStepsAndADimensionAddedToIt)
{
    constexpr int n = 400;
    const double top = 10.0 * ((n - 2) / 2);
    const struct {
        int skip;
        bool repeat;
        int step;
        double value;
        d_node_status added;
        g_node_status corner; // the far corner of the step
    } cases[] = {
        {-1, false, n - 2, top, D_OVER_DEFINED, G_OVER_DEFINED}, // the closure fixes it already
        {-1, false, n - 2, top + 1, D_NOT_CONSISTENT, G_NOT_CONSISTENT},
        {200, false, 200, 10, D_SOLVED, G_WELL_DEFINED}, // the one step left free
        {200, false, 200, 12, D_SOLVED, G_WELL_DEFINED},
        {200, true, 200, 10, D_SOLVED, G_WELL_DEFINED}, // the side's repeated length stays repeated
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        Staircase grown(n, c.skip, c.repeat);
        grown.s.evaluate();
        EXPECT_EQ(grown.s.status(*grown.p[c.step + 1]), c.skip < 0 ? G_WELL_DEFINED : G_UNDER_DEFINED);
        Dim& added = grown.length(c.step, c.value);
        grown.s.reEvaluate();
        EXPECT_EQ(grown.s.status(added), c.added);
        EXPECT_EQ(grown.s.status(*grown.p[c.step + 1]), c.corner);

        Staircase fresh(n, c.skip, c.repeat);
        Dim& same = fresh.length(c.step, c.value);
        fresh.s.evaluate();
        EXPECT_EQ(fresh.s.status(same), c.added);
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(grown.s.status(*grown.p[i]), fresh.s.status(*fresh.p[i])) << "corner " << i;
            ASSERT_EQ(grown.s.status(*grown.l[i]), fresh.s.status(*fresh.l[i])) << "line " << i;
            EXPECT_NEAR(grown.p[i]->p[0], fresh.p[i]->p[0], 1e-8) << i;
            EXPECT_NEAR(grown.p[i]->p[1], fresh.p[i]->p[1], 1e-8) << i;
        }
        for (std::size_t i = 0; i < grown.len.size(); ++i)
            if (grown.len[i])
                ASSERT_EQ(grown.s.status(*grown.len[i]), fresh.s.status(*fresh.len[i])) << "length " << i;
        if (c.repeat)
            EXPECT_EQ(grown.s.status(*grown.len.back()), D_OVER_DEFINED);
    }
}

namespace {

// A closed rack of n teeth rising at 30 degrees and falling at -60, closed
// below by an upright, a level and an upright line held so: corners on the
// lines they join, the first corner fixed. With `hold`, every rising line is
// made parallel to the first one and every falling line to the second, and
// the two held square to one another (the inference's batch of a long
// polyline, all tied to its first lines).
struct Rack {
    Sketch s;
    std::vector<Geo*> p, l;
    std::vector<Dim*> held;
    explicit Rack(int n)
    {
        Datums d = addDatums(s);
        double x = 0, y = 0;
        for (int i = 0; i <= n; ++i) {
            p.push_back(&s.point(x, y));
            const double a = i % 2 == 0 ? M_PI / 6 : -M_PI / 3;
            x += std::cos(a);
            y += std::sin(a);
        }
        p.push_back(&s.point(p.back()->p[0], -10));
        p.push_back(&s.point(0, -10));
        s.fix(*p[0]);
        const std::size_t corners = p.size();
        for (std::size_t i = 0; i < corners; ++i) {
            const Geo& a = *p[i];
            const Geo& b = *p[(i + 1) % corners];
            l.push_back(&s.line(a.p[0], a.p[1], b.p[0] - a.p[0], b.p[1] - a.p[1]));
            s.dim(DCM_COINCIDENT, 0, *p[i], *l[i]);
            s.dim(DCM_COINCIDENT, 0, *p[(i + 1) % corners], *l[i]);
        }
        s.dim(DCM_PARALLEL, 0, *l[corners - 3], *d.v);
        s.dim(DCM_PARALLEL, 0, *l[corners - 2], *d.h);
        s.dim(DCM_PARALLEL, 0, *l[corners - 1], *d.v);
        teeth = n;
    }
    void hold()
    {
        for (int i = 2; i < teeth; ++i)
            held.push_back(&s.dim(DCM_PARALLEL, 0, *l[i % 2], *l[i]));
        held.push_back(&s.dim(DCM_PERPENDICULAR, 0, *l[0], *l[1]));
        held.push_back(&s.dim(DCM_PARALLEL, 0, *l[0], *l[2])); // repeated
    }
    int teeth = 0;
};

} // namespace

// Parallels of a long rack added to its solved sketch are classified from the
// rows it had, in the order of unknowns chosen for those rows alone, where the
// first line's angle comes early: rotated in that order, each new row filled
// the factor in with all the rows before it (a thousand teeth took seconds,
// the cube of their number). The verdicts are those of a fresh solve.
TEST(DcmSketch, ParallelsAddedToALongRackAreClassifiedInTimeAsAFreshSolveClassifiesThem)
{
    constexpr int n = 3000;
    Rack grown(n);
    grown.s.evaluate();
    grown.hold();
    const auto start = std::chrono::steady_clock::now();
    grown.s.reEvaluate();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Rack fresh(n);
    fresh.hold();
    fresh.s.evaluate();
    for (std::size_t i = 0; i < grown.held.size(); ++i)
        ASSERT_EQ(grown.s.status(*grown.held[i]), fresh.s.status(*fresh.held[i])) << "held " << i;
    EXPECT_EQ(grown.s.status(*grown.held.back()), D_OVER_DEFINED);
    EXPECT_EQ(grown.s.status(*grown.held.front()), D_SOLVED);
    for (std::size_t i = 0; i < grown.p.size(); ++i)
        ASSERT_EQ(grown.s.status(*grown.p[i]), fresh.s.status(*fresh.p[i])) << "corner " << i;
    // Well inside even for a sanitizer build; the filled-in factor took minutes.
    EXPECT_LT(seconds, 20.0);
    std::printf("%d teeth: parallels classified in %.3f s\n", n, seconds);
}
