// Hidden-line views of simple bodies: the visible and hidden curves counted by kind
// as worked out by hand from the projection rules (end-on and seam edges give
// nothing, what coincides with a visible curve is drawn once, outlines of curved
// faces belong to their face), and each curve checked against its source.
#include <gkr/api.h>
#include <gkr/hlr.h>
#include <gkr/primitives.h>
#include <gkr/transf.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

BODY* baked(BODY* b)
{
    EXPECT_TRUE(api_change_body_trans(b, nullptr).ok());
    return b;
}

BODY* box() { BODY* b = nullptr; EXPECT_TRUE(api_make_cuboid(40, 20, 10, b).ok()); return baked(b); }

// The 40 x 20 x 10 plate (z from -5 to 5) less a cylinder of radius 5 about z: through
// it, or from the top down to z = 0.
BODY* plateWithHole(bool through)
{
    BODY* plate = box();
    BODY* tool = nullptr;
    EXPECT_TRUE(make_cylinder(through ? 20 : 10, 5, 5, tool).ok());
    if (!through)
        EXPECT_TRUE(api_apply_transf(tool, translate_transf(vector(0, 0, 5))).ok());
    EXPECT_TRUE(api_change_body_trans(tool, nullptr).ok());
    EXPECT_TRUE(api_subtract(tool, plate).ok());
    return baked(plate);
}

BODY* cylinder() { BODY* b = nullptr; EXPECT_TRUE(make_cylinder(10, 5, 5, b).ok()); return baked(b); }
BODY* cone() { BODY* b = nullptr; EXPECT_TRUE(make_frustum(10, 5, 5, 0, b).ok()); return baked(b); }
BODY* sphere() { BODY* b = nullptr; EXPECT_TRUE(api_make_sphere(5, b).ok()); return baked(b); }
// Turned about z so that no seam lies along an outline of the side views.
BODY* torus()
{
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_torus(10, 2, b).ok());
    EXPECT_TRUE(api_apply_transf(b, rotate_transf(M_PI / 6, vector(0, 0, 1))).ok());
    return baked(b);
}

const hlr_view kTop{vector(0, 0, -1), vector(1, 0, 0)};
const hlr_view kFront{vector(0, 1, 0), vector(1, 0, 0)};
const hlr_view kRight{vector(-1, 0, 0), vector(0, 1, 0)};
const hlr_view kIso{vector(-1, 1, -1), vector(1, 1, 0)};

// Visible then hidden: lines, circles, arcs, ellipses, splines.
struct Row {
    const char* name;
    std::function<BODY*()> make;
    hlr_view view;
    int v[5];
    int h[5];
};

std::string counts(const hlr_counts& c)
{
    return std::to_string(c.lines) + " " + std::to_string(c.circles) + " " + std::to_string(c.arcs) + " " +
           std::to_string(c.ellipses) + " " + std::to_string(c.splines);
}
std::string counts(const int (&c)[5])
{
    return std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]) + " " +
           std::to_string(c[3]) + " " + std::to_string(c[4]);
}

const Row kTable[] = {
    {"box top", box, kTop, {4, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    {"box front", box, kFront, {4, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    {"box right", box, kRight, {4, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    {"box iso", box, kIso, {9, 0, 0, 0, 0}, {3, 0, 0, 0, 0}},
    // The rims seen edge-on lie on the top and bottom lines; the hole's outlines are hidden.
    {"through hole top", [] { return plateWithHole(true); }, kTop, {4, 1, 0, 0, 0}, {0, 0, 0, 0, 0}},
    {"through hole front", [] { return plateWithHole(true); }, kFront, {4, 0, 0, 0, 0}, {2, 0, 0, 0, 0}},
    {"through hole right", [] { return plateWithHole(true); }, kRight, {4, 0, 0, 0, 0}, {2, 0, 0, 0, 0}},
    // Too deep to see through: the bottom rim and the hole's outlines hidden whole.
    {"through hole iso", [] { return plateWithHole(true); }, kIso, {9, 0, 0, 1, 0}, {5, 0, 0, 1, 0}},
    {"cylinder top", cylinder, kTop, {0, 1, 0, 0, 0}, {0, 0, 0, 0, 0}},
    {"cylinder front", cylinder, kFront, {4, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    {"cylinder right", cylinder, kRight, {4, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    // The bottom rim's front half is seen, its back half hidden.
    {"cylinder iso", cylinder, kIso, {2, 0, 0, 2, 0}, {0, 0, 0, 1, 0}},
    {"cone top", cone, kTop, {0, 1, 0, 0, 0}, {0, 0, 0, 0, 0}},
    {"cone front", cone, kFront, {3, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    {"cone right", cone, kRight, {3, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    {"cone iso", cone, kIso, {2, 0, 0, 1, 0}, {0, 0, 0, 1, 0}},
    {"sphere top", sphere, kTop, {0, 1, 0, 0, 0}, {0, 0, 0, 0, 0}},
    {"sphere front", sphere, kFront, {0, 1, 0, 0, 0}, {0, 0, 0, 0, 0}},
    {"sphere iso", sphere, kIso, {0, 1, 0, 0, 0}, {0, 0, 0, 0, 0}},
    // Outer and inner equators from above; from the side the top and bottom lines,
    // the outer halves of the end circles seen and their inner halves hidden.
    {"torus top", torus, kTop, {0, 2, 0, 0, 0}, {0, 0, 0, 0, 0}},
    {"torus front", torus, kFront, {2, 0, 2, 0, 0}, {0, 0, 2, 0, 0}},
    {"torus right", torus, kRight, {2, 0, 2, 0, 0}, {0, 0, 2, 0, 0}},
    // The hole's floor shows through the opening from above; from the side its rim is
    // a hidden line between the hidden outlines.
    {"blind hole top", [] { return plateWithHole(false); }, kTop, {4, 1, 0, 0, 0}, {0, 0, 0, 0, 0}},
    {"blind hole front", [] { return plateWithHole(false); }, kFront, {4, 0, 0, 0, 0}, {3, 0, 0, 0, 0}},
    {"blind hole right", [] { return plateWithHole(false); }, kRight, {4, 0, 0, 0, 0}, {3, 0, 0, 0, 0}},
    // A quarter of the floor's rim shows through the opening.
    {"blind hole iso", [] { return plateWithHole(false); }, kIso, {9, 0, 0, 2, 0}, {5, 0, 0, 1, 0}},
};

// The view frame's projection of a model point.
hlr_point2 project(const hlr_view& v, const position& p)
{
    const vector z = -normalise(v.direction), x = normalise(v.x_axis), y = z * x;
    const vector d = p - position(0, 0, 0);
    return {d % x, d % y};
}

TEST(HiddenLines, TableOfBodiesAndViews)
{
    for (const Row& row : kTable) {
        SCOPED_TRACE(row.name);
        BODY* b = row.make();
        std::vector<hlr_curve> curves;
        ASSERT_TRUE(api_hidden_lines({b}, row.view, hlr_options{}, curves).ok());
        EXPECT_EQ(counts(hlr_count_joined(curves, true)), counts(row.v));
        EXPECT_EQ(counts(hlr_count_joined(curves, false)), counts(row.h));
        // Each curve names its source: an edge of the body whose points, projected,
        // lie on the curve at three parameters, or for an outline a curved face of it.
        for (const hlr_curve& c : curves) {
            ASSERT_EQ(c.body, b);
            ASSERT_NE(c.edge == nullptr, c.face == nullptr);
            if (c.face) {
                EXPECT_EQ(c.face->body(), b);
                EXPECT_NE(c.face->geometry()->equation().type(), plane_type);
                continue;
            }
            EXPECT_EQ(c.edge->body(), b);
            for (double f : {0.0, 0.5, 1.0}) {
                const double t = c.t0 + f * (c.t1 - c.t0);
                const hlr_point2 want = project(row.view, c.edge->geometry()->equation().eval_position(t));
                const hlr_point2 got = hlr_curve_point(c, t);
                EXPECT_NEAR(got.x, want.x, 1e-6);
                EXPECT_NEAR(got.y, want.y, 1e-6);
            }
        }
        api_del_entity(b);
    }
}

TEST(HiddenLines, HiddenOffAndTangentEdges)
{
    BODY* b = plateWithHole(true);
    std::vector<hlr_curve> curves;
    hlr_options visibleOnly;
    visibleOnly.hidden = false;
    ASSERT_TRUE(api_hidden_lines({b}, kFront, visibleOnly, curves).ok());
    EXPECT_EQ(hlr_count_joined(curves, false).total(), 0);
    EXPECT_EQ(hlr_count_joined(curves, true).lines, 4);
    api_del_entity(b);
}

TEST(HiddenLines, CircleFaceOnIsACircleWithCentreAndRadius)
{
    BODY* b = plateWithHole(true);
    std::vector<hlr_curve> curves;
    ASSERT_TRUE(api_hidden_lines({b}, kTop, hlr_options{}, curves).ok());
    int circles = 0;
    for (const hlr_curve& c : curves)
        if (c.kind == HLR_CIRCLE) {
            ++circles;
            EXPECT_NEAR(c.radius, 5, 1e-9);
            EXPECT_NEAR(c.centre.x, 0, 1e-9);
            EXPECT_NEAR(c.centre.y, 0, 1e-9);
        }
    EXPECT_EQ(circles, 1);
    api_del_entity(b);
}

TEST(HiddenLines, BodyTransformIsFollowed)
{
    BODY* b = box();
    ASSERT_TRUE(api_apply_transf(b, translate_transf(vector(100, 0, 0))).ok());
    std::vector<hlr_curve> curves;
    ASSERT_TRUE(api_hidden_lines({b}, kTop, hlr_options{}, curves).ok());
    ASSERT_EQ(hlr_count_joined(curves, true).lines, 4);
    for (const hlr_curve& c : curves) {
        EXPECT_GE(std::min(c.start.x, c.end.x), 80 - 1e-9);
        EXPECT_LE(std::max(c.start.x, c.end.x), 120 + 1e-9);
        EXPECT_NE(c.edge, nullptr);
    }
    api_del_entity(b);
}

TEST(HiddenLines, BadViewsAndBodiesAreRefused)
{
    BODY* b = box();
    std::vector<hlr_curve> curves;
    const double nan = std::nan("");
    for (const hlr_view& v : {hlr_view{vector(0, 0, 0), vector(1, 0, 0)}, hlr_view{vector(nan, 0, -1), vector(1, 0, 0)},
                              hlr_view{vector(0, 0, 1e300), vector(1, 0, 0)}, hlr_view{vector(0, 0, -1), vector(1, 0, 1)},
                              hlr_view{vector(0, 0, -1), vector(0, 0, 0)}})
        EXPECT_EQ(api_hidden_lines({b}, v, hlr_options{}, curves).error_number(), GKR_BAD_ARGUMENT);
    EXPECT_EQ(api_hidden_lines({nullptr}, kTop, hlr_options{}, curves).error_number(), GKR_NULL_ARGUMENT);
    // No body: no curves.
    ASSERT_TRUE(api_hidden_lines({}, kTop, hlr_options{}, curves).ok());
    EXPECT_TRUE(curves.empty());
    api_del_entity(b);
}

// The mesh-based variant: polylines (a straight edge as its line) named by the same
// sources and, for bodies of planes and cylinders, the same number of curves of each
// visibility as the exact method. (The mesh's outlines of cones, spheres and tori
// come in more pieces than the exact ones: those rows only check the sources.)
TEST(HiddenLines, PolygonalAgreesWithExactOnTheCounts)
{
    for (const Row& row : kTable) {
        const std::string name = row.name;
        const bool prismatic = name.rfind("box", 0) == 0 || name.find("hole") != std::string::npos ||
                               name.rfind("cylinder", 0) == 0;
        SCOPED_TRACE(row.name);
        BODY* b = row.make();
        std::vector<hlr_curve> exact, poly;
        ASSERT_TRUE(api_hidden_lines({b}, row.view, hlr_options{}, exact).ok());
        hlr_options polygonal;
        polygonal.polygonal = true;
        ASSERT_TRUE(api_hidden_lines({b}, row.view, polygonal, poly).ok());
        EXPECT_FALSE(poly.empty());
        for (bool visible : {true, false})
            if (prismatic)
                EXPECT_EQ(hlr_count_joined(poly, visible).total(), hlr_count_joined(exact, visible).total())
                    << visible;
        for (const hlr_curve& c : poly) {
            ASSERT_EQ(c.body, b);
            ASSERT_NE(c.edge == nullptr, c.face == nullptr);
            EXPECT_TRUE(c.kind == HLR_LINE || c.kind == HLR_SPLINE);
            if (c.edge != nullptr && c.kind == HLR_LINE) {
                // A straight edge's ends project onto the curve's line.
                const auto& eq = c.edge->geometry()->equation();
                for (double f : {0.0, 1.0}) {
                    const hlr_point2 p = hlr_curve_point(c, f);
                    const hlr_point2 a = project(row.view, eq.eval_position(c.edge->start_param()));
                    const hlr_point2 e = project(row.view, eq.eval_position(c.edge->end_param()));
                    const double cross = (e.x - a.x) * (p.y - a.y) - (e.y - a.y) * (p.x - a.x);
                    EXPECT_NEAR(cross, 0, 1e-6);
                }
            }
        }
        api_del_entity(b);
    }
}

} // namespace
