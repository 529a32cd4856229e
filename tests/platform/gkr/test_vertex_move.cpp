// Moving a vertex of a wire: its lines follow it, curves stay, the vertex lives on.
#include "test_attribs.h"

#include <gkr/api.h>
#include <gkr/vertex.h>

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

VERTEX* vertexAt(BODY* b, const position& p)
{
    for (ENTITY* e : b->entities(GK_VERTEX))
        if (same_point(static_cast<VERTEX*>(e)->coords(), p)) return static_cast<VERTEX*>(e);
    return nullptr;
}

// The corner (4,4) of a square moved to (5,5): both lines at it end there, the vertex
// keeps its identity and attributes, and the sheet covers the new quadrilateral.
TEST(MoveVertex, LinesFollowTheVertexWhichKeepsItsAttributes)
{
    BODY* sq = polyline({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}});
    VERTEX* v = vertexAt(sq, position(4, 4, 0));
    ASSERT_NE(v, nullptr);
    new VAL_ATTRIB(v, 7.0);
    ASSERT_TRUE(api_move_vertex(v, position(5, 5, 0)).ok());
    EXPECT_EQ(vertexAt(sq, position(5, 5, 0)), v);
    ASSERT_NE(find_attrib(v, REC_ATTRIB_TYPE, VAL_ATTRIB_TYPE), nullptr);
    ENTITY_LIST edges;
    ASSERT_TRUE(api_q_edges_around_vertex(v, edges).ok());
    ASSERT_EQ(edges.count(), 2);
    for (int i = 0; i < edges.count(); ++i) {
        auto* e = static_cast<EDGE*>(edges[i]);
        const position far = same_point(e->start_pos(), position(5, 5, 0)) ? e->end_pos() : e->start_pos();
        EXPECT_TRUE(same_point(e->start_pos(), position(5, 5, 0)) || same_point(e->end_pos(), position(5, 5, 0)));
        EXPECT_NEAR(e->length(), (position(5, 5, 0) - far).len(), 1e-9);
    }
    EXPECT_EQ(sq->entities(GK_VERTEX).size(), 4u);
    ASSERT_TRUE(api_check_entity(sq).ok());
    ASSERT_TRUE(api_cover_wires(sq).ok());
    EXPECT_NEAR(area(sq), 20.0, 1e-9);  // (0,0) (4,0) (5,5) (0,4)
    api_del_entity(sq);
}

// A contour that passes twice through (2,2) (two triangles meeting at their tips): the
// second pass moved 5 % towards the next corner leaves a contour that covers, with
// area of the two triangles less the sliver taken from the second.
TEST(MoveVertex, SeparatesAContourPassingTwiceThroughAPoint)
{
    BODY* w = polyline({{0, 0, 0}, {2, 2, 0}, {4, 0, 0}, {4, 4, 0}, {2, 2, 0}, {0, 4, 0}, {0, 0, 0}});
    std::vector<VERTEX*> twice;
    for (ENTITY* e : w->entities(GK_VERTEX))
        if (same_point(static_cast<VERTEX*>(e)->coords(), position(2, 2, 0))) twice.push_back(static_cast<VERTEX*>(e));
    ASSERT_EQ(twice.size(), 2u);
    const position moved = position(2, 2, 0) + 0.05 * (position(0, 4, 0) - position(2, 2, 0));
    ASSERT_TRUE(api_move_vertex(twice[1], moved).ok());
    ASSERT_TRUE(api_cover_wires(w).ok());
    EXPECT_GT(area(w), 0.0);
    EXPECT_EQ(w->entities(GK_FACE).size(), 1u);
    api_del_entity(w);
}

// A curve keeps its geometry: the vertex reaches it through its tolerance, and the
// line beside it follows the vertex.
TEST(MoveVertex, ACurveKeepsItsGeometry)
{
    EDGE *arch = nullptr, *chord = nullptr;
    ASSERT_TRUE(api_curve_bezier(position(0, 0, 0), position(0, 3, 0), position(3, 3, 0), position(3, 0, 0), arch).ok());
    ASSERT_TRUE(api_curve_line(position(3, 0, 0), position(0, 0, 0), chord).ok());
    EDGE* edges[2] = {arch, chord};
    BODY* wire = nullptr;
    ASSERT_TRUE(api_make_ewire(2, edges, wire).ok());
    VERTEX* v = vertexAt(wire, position(3, 0, 0));
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(api_move_vertex(v, position(3.01, 0, 0)).ok());
    EXPECT_TRUE(api_check_entity(wire).ok());
    bool sawCurve = false, sawLine = false;
    for (ENTITY* e : wire->entities(GK_EDGE)) {
        auto* edge = static_cast<EDGE*>(e);
        if (edge->geometry() != nullptr && edge->geometry()->equation().type() == straight_type) {
            sawLine = true;
            EXPECT_NEAR(edge->length(), 3.01, 1e-9);
        } else {
            sawCurve = true;
            // The Bezier still ends at (3,0,0); its vertex stands 0.01 off.
            const curve& c = edge->geometry()->equation();
            EXPECT_TRUE(same_point(c.eval_position(edge->end_param()), position(3, 0, 0), 1e-9) ||
                        same_point(c.eval_position(edge->start_param()), position(3, 0, 0), 1e-9));
        }
    }
    EXPECT_TRUE(sawCurve && sawLine);
    for (BODY* b : {arch->body(), chord->body(), wire}) api_del_entity(b);
}

TEST(MoveVertex, BadInputChangesNothing)
{
    EXPECT_EQ(api_move_vertex(nullptr, position(0, 0, 0)).error_number(), GKR_NULL_ARGUMENT);
    BODY* sq = polyline({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}});
    VERTEX* v = vertexAt(sq, position(4, 4, 0));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(api_move_vertex(v, position(NAN, 0, 0)).error_number(), GKR_BAD_ARGUMENT);
    EXPECT_EQ(api_move_vertex(v, position(4, 0, 0)).error_number(), GKR_BAD_ARGUMENT);  // onto a neighbour
    EXPECT_TRUE(same_point(v->coords(), position(4, 4, 0)));
    EXPECT_EQ(vertexAt(sq, position(4, 4, 0)), v);
    ASSERT_TRUE(api_cover_wires(sq).ok());
    EXPECT_NEAR(area(sq), 16.0, 1e-9);
    api_del_entity(sq);
}

}  // namespace
