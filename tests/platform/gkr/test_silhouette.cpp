// Outlines of curved faces: a cylinder from the side, a cone from the side
// and along its axis, a sphere, a torus from above and from the side; the
// outer loop of a face with a hole.
#include <gkr/api.h>
#include <gkr/loops.h>
#include <gkr/silhouette.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

BODY* made(const std::function<outcome(BODY*&)>& make)
{
    BODY* b = nullptr;
    EXPECT_TRUE(make(b).ok());
    EXPECT_TRUE(api_change_body_trans(b, nullptr).ok());
    return b;
}

FACE* faceOfType(BODY* b, int type)
{
    for (ENTITY* f : b->entities(GK_FACE))
        if (static_cast<FACE*>(f)->geometry()->equation().type() == type)
            return static_cast<FACE*>(f);
    return nullptr;
}

struct Outline {
    int count = 0;
    int lines = 0;
    int circles = 0;
};

Outline outlineOf(FACE* face, const vector& view)
{
    ENTITY_LIST edges;
    const outcome r = api_silhouette_edges(face, nullptr, 0, position(0, 0, 0) - view, position(0, 0, 0), edges);
    EXPECT_TRUE(r.ok());
    Outline out;
    for (ENTITY* e = edges.first(); e; e = edges.next()) {
        ++out.count;
        const int type = static_cast<EDGE*>(e)->geometry()->equation().type();
        out.lines += type == straight_type ? 1 : 0;
        out.circles += type == ellipse_type ? 1 : 0;
        EXPECT_TRUE(api_del_entity(get_owning_body(e)).ok());
    }
    return out;
}

TEST(Silhouettes, CurvedFacesShowTheirOutlinesInTheView)
{
    BODY* cylinder = made([](BODY*& b) { return api_make_frustum(10, 2, 2, 2, b); });
    BODY* cone = made([](BODY*& b) { return api_make_frustum(10, 4, 4, 1, b); });
    BODY* ball = made([](BODY*& b) { return api_make_sphere(3, b); });
    BODY* ring = made([](BODY*& b) { return api_make_torus(5, 1, b); });
    struct Case {
        const char* name;
        FACE* face;
        vector view;
        int lines, circles;
    };
    const Case cases[] = {
        {"cylinder from the side", faceOfType(cylinder, cone_type), vector(1, 0, 0), 2, 0},
        {"cylinder along its axis", faceOfType(cylinder, cone_type), vector(0, 0, -1), 0, 0},
        {"cone from the side", faceOfType(cone, cone_type), vector(0, 1, 0), 2, 0},
        {"cone along its axis", faceOfType(cone, cone_type), vector(0, 0, -1), 0, 0},
        // The great circle, cut where the face meets itself at its seam.
        {"sphere", faceOfType(ball, sphere_type), vector(1, 1, 0), 0, 2},
        {"torus from above", faceOfType(ring, torus_type), vector(0, 0, -1), 0, 2},
        {"torus from the side", faceOfType(ring, torus_type), vector(0, 1, 0), 0, 4},
        {"top of the cylinder", faceOfType(cylinder, plane_type), vector(1, 0, 0), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.face, nullptr);
        const Outline o = outlineOf(c.face, c.view);
        EXPECT_EQ(o.lines, c.lines);
        EXPECT_EQ(o.circles, c.circles);
        EXPECT_EQ(o.count, o.lines + o.circles);
    }
    // Unsupported requests fail and hand out nothing.
    ENTITY_LIST edges;
    EXPECT_FALSE(api_silhouette_edges(faceOfType(ring, torus_type), nullptr, 0, position(1, 1, 1), position(0, 0, 0), edges).ok());
    EXPECT_EQ(edges.iteration_count(), 0);
    EXPECT_FALSE(api_silhouette_edges(faceOfType(ball, sphere_type), nullptr, 1, position(9, 0, 0), position(0, 0, 0), edges).ok());
    EXPECT_FALSE(api_silhouette_edges(faceOfType(ball, sphere_type), nullptr, 0, position(0, 0, 0), position(0, 0, 0), edges).ok());
    for (BODY* b : {cylinder, cone, ball, ring})
        api_del_entity(b);
}

TEST(Silhouettes, TheOuterLoopOfAFaceIsTold)
{
    BODY* block = made([](BODY*& b) { return api_make_cuboid(10, 10, 10, b); });
    BODY* tool = made([](BODY*& b) { return api_make_frustum(40, 1, 1, 1, b); });
    ASSERT_TRUE(api_apply_transf(tool, translate_transf(vector(0, 0, -20))).ok());
    ASSERT_TRUE(api_change_body_trans(tool, nullptr).ok());
    ASSERT_TRUE(api_subtract(tool, block).ok());
    int outer = 0, inner = 0;
    for (ENTITY* f : block->entities(GK_FACE)) {
        if (std::fabs(static_cast<FACE*>(f)->bound().mid().z() - 5) > 1e-6)
            continue;
        for (LOOP* l = static_cast<FACE*>(f)->loop(); l != nullptr; l = l->next()) {
            logical external = 0;
            ASSERT_TRUE(api_loop_external(l, &external).ok());
            (external ? outer : inner) += 1;
        }
    }
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(inner, 1);
    logical external = 0;
    EXPECT_FALSE(api_loop_external(nullptr, &external).ok());
    api_del_entity(block);
}

// The boundary of a cylinder's side face: its seam vertex, a point on its
// bottom circle and one in the middle of the face; a body placed by a
// transform answers for model coordinates.
TEST(Silhouettes, APointIsPlacedOnTheBoundaryOfAFace)
{
    BODY* cylinder = made([](BODY*& b) { return api_make_frustum(10, 2, 2, 2, b); });
    ASSERT_TRUE(api_change_body_trans(cylinder, nullptr).ok());
    FACE* side = faceOfType(cylinder, cone_type);
    ASSERT_NE(side, nullptr);
    VERTEX* seamEnd = nullptr;
    for (ENTITY* v : cylinder->entities(GK_VERTEX))
        if (std::fabs(static_cast<VERTEX*>(v)->coords().z()) < 1e-9)
            seamEnd = static_cast<VERTEX*>(v);
    ASSERT_NE(seamEnd, nullptr);
    const position onCircle = seamEnd->coords() * rotate_transf(M_PI / 2, vector(0, 0, 1));
    ENTITY* on = nullptr;
    ASSERT_TRUE(sg_point_on_boundary(seamEnd->coords(), side, on).ok());
    EXPECT_EQ(on, seamEnd);
    ASSERT_TRUE(sg_point_on_boundary(onCircle, side, on).ok());
    ASSERT_NE(dynamic_cast<COEDGE*>(on), nullptr);
    EXPECT_EQ(static_cast<COEDGE*>(on)->loop()->face(), side);
    EXPECT_NEAR(static_cast<COEDGE*>(on)->edge()->start_pos().z(), 0, 1e-9);
    ASSERT_TRUE(sg_point_on_boundary(onCircle + vector(0, 0, 5), side, on).ok());
    EXPECT_EQ(on, nullptr);
    // Moved up by 100: the same places, given in model coordinates.
    const transf up = translate_transf(vector(0, 0, 100));
    ASSERT_TRUE(api_apply_transf(cylinder, up).ok());
    ASSERT_NE(cylinder->transform(), nullptr);
    ASSERT_TRUE(sg_point_on_boundary(onCircle + vector(0, 0, 100), side, on).ok());
    EXPECT_NE(dynamic_cast<COEDGE*>(on), nullptr);
    ASSERT_TRUE(sg_point_on_boundary(onCircle, side, on).ok());
    EXPECT_EQ(on, nullptr);
    EXPECT_FALSE(sg_point_on_boundary(position(0, 0, 0), nullptr, on).ok());
    api_del_entity(cylinder);
}

// Edges made along a curve between two points: a piece of a line, a piece
// of a circle across its seam, the whole circle, a line run backwards.
TEST(Silhouettes, AnEdgeIsMadeAlongACurveBetweenTwoPoints)
{
    const straight line(position(0, 0, 0), unit_vector(1, 0, 0));
    const ellipse circle(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1);
    struct Case {
        const curve* c;
        position a, b;
        double length;
    } cases[] = {
        {&line, position(1, 0, 0), position(4, 0, 0), 3},
        {&circle, position(0, -2, 0), position(0, 2, 0), 2 * M_PI},  // half, across the seam
        {&circle, position(2, 0, 0), position(2, 0, 0), 4 * M_PI},
        {&line, position(4, 0, 0), position(1, 0, 0), 3},
    };
    for (const Case& k : cases) {
        EDGE* e = nullptr;
        ASSERT_TRUE(api_make_edge_from_curve(*k.c, k.a, k.b, e).ok());
        ASSERT_NE(e, nullptr);
        EXPECT_NEAR(e->length(), k.length, 1e-6);
        EXPECT_TRUE(same_point(e->start_pos(), k.a, 1e-6));
        EXPECT_TRUE(same_point(e->end_pos(), k.b, 1e-6));
        api_del_entity(get_owning_body(e));
    }
    EDGE* e = nullptr;
    EXPECT_FALSE(api_make_edge_from_curve(line, position(4, 0, 0), position(4, 0, 0), e).ok());
    EXPECT_EQ(e, nullptr);
}

} // namespace
