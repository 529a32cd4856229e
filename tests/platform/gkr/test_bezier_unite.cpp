// Cubic Bezier edges, and wire bodies united end to end.
#include "test_attribs.h"

#include <gkr/api.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

BODY* polyline(const std::vector<position>& pts)
{
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_wire(nullptr, (int)pts.size(), pts.data(), b).ok());
    return b;
}

double area(ENTITY* e)
{
    double a = 0, acc = 0;
    EXPECT_TRUE(api_ent_area(e, 1e-6, a, acc).ok());
    return a;
}

TEST(CurveBezier, EdgeRunsFromFirstToLastPointThroughTheCubicMidpoint)
{
    EDGE* e = nullptr;
    const position p0(0, 0, 0), p1(0, 3, 0), p2(3, 3, 0), p3(3, 0, 0);
    ASSERT_TRUE(api_curve_bezier(p0, p1, p2, p3, e).ok());
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(same_point(e->start_pos(), p0));
    EXPECT_TRUE(same_point(e->end_pos(), p3));
    // B(1/2) = (p0 + 3 p1 + 3 p2 + p3) / 8 = (1.5, 2.25)
    const curve& c = e->geometry()->equation();
    const double mid = (e->start_param() + e->end_param()) / 2;
    EXPECT_TRUE(same_point(c.eval_position(mid), position(1.5, 2.25, 0), 1e-9));
    api_del_entity(e->body());
}

// Area under the arch closed by the chord: 3/10 of the base times the sum of the
// control heights (0.3 * 3 * 6 = 5.4).
TEST(CurveBezier, ClosedByALineCoversToTheArchAreaAndSweepsToItsPrism)
{
    EDGE *arch = nullptr, *chord = nullptr;
    ASSERT_TRUE(api_curve_bezier(position(0, 0, 0), position(0, 3, 0), position(3, 3, 0), position(3, 0, 0), arch).ok());
    ASSERT_TRUE(api_curve_line(position(3, 0, 0), position(0, 0, 0), chord).ok());
    EDGE* edges[2] = {arch, chord};
    BODY* wire = nullptr;
    ASSERT_TRUE(api_make_ewire(2, edges, wire).ok());
    ASSERT_TRUE(api_cover_wires(wire).ok());
    EXPECT_NEAR(area(wire), 5.4, 1e-6);
    // Swept, the sheet gives the area times the height.
    BODY* solid = nullptr;
    ASSERT_TRUE(api_extrude_profile(wire, vector(0, 0, 2), 0, solid).ok());
    mass_props props;
    ASSERT_TRUE(api_body_mass_pr(solid, props).ok());
    EXPECT_NEAR(props.volume, 10.8, 1e-6);
    for (BODY* b : {arch->body(), chord->body(), wire, solid}) api_del_entity(b);
}

TEST(CurveBezier, BadPointsAreRefused)
{
    const position o(0, 0, 0), a(1, 1, 0), b(2, 0, 0);
    struct Case {
        const char* name;
        position p0, p1, p2, p3;
    } cases[] = {
        {"NaN control", o, position(NAN, 0, 0), a, b},
        {"infinite end", o, a, a, position(INFINITY, 0, 0)},
        {"end at start", o, a, b, o},
        {"all at one point", o, o, o, o},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EDGE* e = reinterpret_cast<EDGE*>(1);
        EXPECT_EQ(api_curve_bezier(c.p0, c.p1, c.p2, c.p3, e).error_number(), GKR_BAD_ARGUMENT);
        EXPECT_EQ(e, nullptr);
    }
}

// Two open chains meeting at both ends become one closed wire, whose vertex at each
// meeting point is the blank's; the edges keep their attributes.
TEST(UniteWires, ChainsMeetingAtBothEndsCloseIntoOneWire)
{
    BODY* blank = polyline({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}});
    BODY* tool = polyline({{4, 3, 0}, {0, 3, 0}, {0, 0, 0}});
    ASSERT_TRUE(blank && tool);
    VERTEX* blankStart = nullptr;
    ASSERT_TRUE(api_find_vertex(blank, position(0, 0, 0), blankStart).ok());
    new VAL_ATTRIB(blankStart, 1);
    EDGE* toolEdge = static_cast<EDGE*>(tool->entities(GK_EDGE)[0]);
    new VAL_ATTRIB(toolEdge, 2);

    ASSERT_TRUE(api_unite_wires(tool, blank).ok());
    EXPECT_TRUE(tool->is_deleted() || tool->entities(GK_EDGE).empty());
    EXPECT_EQ(blank->entities(GK_WIRE).size(), 1u);
    EXPECT_EQ(blank->entities(GK_EDGE).size(), 4u);
    EXPECT_EQ(blank->entities(GK_VERTEX).size(), 4u);
    VERTEX* v = nullptr;
    ASSERT_TRUE(api_find_vertex(blank, position(0, 0, 0), v).ok());
    EXPECT_EQ(v, blankStart);
    EXPECT_NE(find_attrib(v, REC_ATTRIB_TYPE, VAL_ATTRIB_TYPE), nullptr);
    const auto& edges = blank->entities(GK_EDGE);
    EXPECT_NE(std::find(edges.begin(), edges.end(), toolEdge), edges.end());
    EXPECT_NE(find_attrib(toolEdge, REC_ATTRIB_TYPE, VAL_ATTRIB_TYPE), nullptr);
    // The one wire is closed: it covers into the 4 x 3 rectangle.
    ASSERT_TRUE(api_cover_wires(blank).ok());
    EXPECT_NEAR(area(blank), 12, 1e-9);
    api_del_entity(blank);
}

// A chain that runs the same way as the blank from the shared end is turned round; a
// chain apart stays a wire of its own.
TEST(UniteWires, ChainRunningTheOtherWayJoinsAndAChainApartStaysApart)
{
    BODY* blank = polyline({{0, 0, 0}, {4, 0, 0}});
    BODY* tool = polyline({{0, 0, 0}, {0, 3, 0}, {4, 3, 0}, {4, 0, 0}});  // from the blank's start
    ASSERT_TRUE(api_unite_wires(tool, blank).ok());
    EXPECT_EQ(blank->entities(GK_WIRE).size(), 1u);
    EXPECT_EQ(blank->entities(GK_VERTEX).size(), 4u);
    ASSERT_TRUE(api_cover_wires(blank).ok());
    EXPECT_NEAR(area(blank), 12, 1e-9);
    api_del_entity(blank);

    BODY* a = polyline({{0, 0, 0}, {1, 0, 0}});
    BODY* b = polyline({{5, 0, 0}, {6, 0, 0}});
    ASSERT_TRUE(api_unite_wires(b, a).ok());
    EXPECT_EQ(a->entities(GK_WIRE).size(), 2u);
    EXPECT_EQ(a->entities(GK_VERTEX).size(), 4u);
    api_del_entity(a);
}

TEST(UniteWires, WrongInputIsRefusedAndChangesNothing)
{
    BODY* wire = polyline({{0, 0, 0}, {1, 0, 0}});
    BODY* block = nullptr;
    ASSERT_TRUE(api_make_cuboid(1, 1, 1, block).ok());
    EXPECT_EQ(api_unite_wires(nullptr, wire).error_number(), GKR_NULL_ARGUMENT);
    EXPECT_EQ(api_unite_wires(wire, wire).error_number(), GKR_BAD_ARGUMENT);
    EXPECT_EQ(api_unite_wires(block, wire).error_number(), GKR_WRONG_TYPE);
    EXPECT_EQ(api_unite_wires(wire, block).error_number(), GKR_WRONG_TYPE);
    EXPECT_EQ(wire->entities(GK_EDGE).size(), 1u);
    EXPECT_EQ(block->entities(GK_FACE).size(), 6u);
    api_del_entity(wire);
    api_del_entity(block);
}

} // namespace

namespace {

// A circle of four cubic Bezier quarters, covered into a sheet.
BODY* bezierDisc(double r)
{
    const double k = 0.5522847498307936 * r;
    const position p[4] = {{r, 0, 0}, {0, r, 0}, {-r, 0, 0}, {0, -r, 0}};
    const vector t[4] = {{0, k, 0}, {-k, 0, 0}, {0, -k, 0}, {k, 0, 0}};
    EDGE* edges[4] = {};
    for (int i = 0; i < 4; ++i) {
        const position& a = p[i];
        const position& b = p[(i + 1) % 4];
        EXPECT_TRUE(api_curve_bezier(a, a + t[i], b - t[(i + 1) % 4], b, edges[i]).ok());
    }
    BODY* wire = nullptr;
    EXPECT_TRUE(api_make_ewire(4, edges, wire).ok());
    for (EDGE* e : edges) api_del_entity(e->body());
    EXPECT_TRUE(api_cover_wires(wire).ok());
    return wire;
}

// A ring cut by subtracting one Bezier disc from another sweeps to its area times the
// height, as every sheet does (joining the quarters into one spline came out 2.4 % over).
TEST(CurveBezier, RingCutFromBezierDiscsSweepsToItsAreaTimesTheHeight)
{
    BODY* outer = bezierDisc(3);
    BODY* inner = bezierDisc(1);
    const double ring = area(outer) - area(inner);
    ASSERT_TRUE(api_subtract(inner, outer).ok());
    // Each quarter stays an edge of its own, so the segments keep their names.
    EXPECT_EQ(outer->entities(GK_EDGE).size(), 8u);
    EXPECT_NEAR(area(outer), ring, 1e-6);
    BODY* solid = nullptr;
    ASSERT_TRUE(api_extrude_profile(outer, vector(0, 0, 2), 0, solid).ok());
    mass_props props;
    ASSERT_TRUE(api_body_mass_pr(solid, props).ok());
    EXPECT_NEAR(props.volume, 2 * ring, 1e-5);
    api_del_entity(outer);
    api_del_entity(solid);
}

} // namespace
