// Rays against wire bodies and lone vertices: what a pick near the drawn lines of a
// sketch finds.
#include <gkr/api.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Side 4 in the plane z = 0. The first point is repeated as the fifth to close the wire. The
// caller deletes the body.
BODY* square()
{
    const position pts[] = {position(0, 0, 0), position(4, 0, 0), position(4, 4, 0), position(0, 4, 0),
                            position(0, 0, 0)};
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_wire(nullptr, 5, pts, b).ok());
    return b;
}

// Shoots straight down from z = 100, so a hit at height z has param 100 - z. The 0 passed as the
// number wanted sets no limit of one: a call below gets three hits back.
std::vector<ray_hit> fire(double x, double y, std::vector<ENTITY*> targets, double radius = 0.05)
{
    std::vector<ray_hit> hits;
    EXPECT_TRUE(api_ray_test_wires(position(x, y, 100), unit_vector(0, 0, -1), radius, 0, targets, hits).ok());
    return hits;
}

} // namespace

TEST(RayTestWires, AVertexNearTheRayComesBeforeItsEdgesAndMissesFindNothing)
{
    BODY* b = square();
    // The corner is about 0.022 away, yet the edge along x = 4 is only 0.01 away. Both lie within
    // the radius of 0.05, so the vertex must win by kind and not by distance.
    std::vector<ray_hit> hits = fire(4.01, 3.98, {b});
    ASSERT_GE(hits.size(), 1u);
    auto* v = dynamic_cast<VERTEX*>(hits[0].entity);
    ASSERT_NE(v, nullptr);
    EXPECT_NEAR((v->coords() - position(4, 4, 0)).len(), 0, 1e-9);
    EXPECT_NEAR(hits[0].param, 100, 1e-6);

    // Only the bottom edge is in reach, 0.03 away; the nearest corners are 2 away, so exactly one
    // hit is due.
    hits = fire(2, 0.03, {b});
    ASSERT_EQ(hits.size(), 1u);
    auto* e = dynamic_cast<EDGE*>(hits[0].entity);
    ASSERT_NE(e, nullptr);
    EXPECT_NEAR(hits[0].pos.x(), 2, 1e-6);
    EXPECT_NEAR(hits[0].pos.y(), 0.03, 1e-6); // on the ray, beside the edge
    EXPECT_TRUE(fire(2, 2, {b}).empty());     // inside: a wire has no face
    EXPECT_TRUE(fire(2, 0.2, {b}).empty());   // beyond the radius
    api_del_entity(b);
}

TEST(RayTestWires, ALonePointIsAVertexWithoutEdgesAndMovedBodiesAnswerInModelSpace)
{
    BODY* p = nullptr;
    ASSERT_TRUE(api_make_point_body(position(1, 2, 3), p).ok());
    std::vector<ray_hit> hits = fire(1.02, 2, {p});
    ASSERT_EQ(hits.size(), 1u);
    auto* v = dynamic_cast<VERTEX*>(hits[0].entity);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->edge(), nullptr);
    // The point lies at z = 3, and 100 - 3 = 97.
    EXPECT_NEAR(hits[0].param, 97, 1e-6);

    BODY* b = square();
    ASSERT_TRUE(api_apply_transf(b, translate_transf(vector(10, 0, 0))).ok());
    // The square now spans x from 10 to 14. A hit at its old corner would mean the ray was tested
    // against coordinates from before the move.
    EXPECT_TRUE(fire(0, 0, {b}).empty());
    // The lone point is a target as well but lies 9 away in x, so all three hits come from the
    // square.
    hits = fire(10, 0, {b, p}, 0.05);
    ASSERT_EQ(hits.size(), 3u); // the corner, then the two edges that meet there
    ASSERT_NE(dynamic_cast<VERTEX*>(hits[0].entity), nullptr);
    EXPECT_NE(dynamic_cast<EDGE*>(hits[1].entity), nullptr);
    EXPECT_NEAR(hits[0].pos.x(), 10, 1e-9);
    // One wanted: the nearest of both targets.
    std::vector<ray_hit> one;
    // The ray runs through the lone point, while the square's closest edge is 9 away, so the
    // single answer must belong to `p` although `b` is listed first.
    ASSERT_TRUE(api_ray_test_wires(position(1, 2, 100), unit_vector(0, 0, -1), 0.05, 1, {b, p}, one).ok());
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(get_owning_body(one[0].entity), p);
    api_del_entity(b);
    api_del_entity(p);
}

TEST(RayTestWires, NumbersThatAreNotFiniteAreRefused)
{
    BODY* b = square();
    std::vector<ray_hit> hits;
    // Each call spoils one number and keeps the target valid. The two rays from (0, 0, 1) would
    // otherwise run straight into the square's corner, so a refusal can't be mistaken for a miss.
    // A negative radius is refused too, though it is finite.
    EXPECT_FALSE(api_ray_test_wires(position(NAN, 0, 0), unit_vector(0, 0, -1), 0.1, 0, {b}, hits).ok());
    EXPECT_FALSE(api_ray_test_wires(position(0, 0, 1), unit_vector(0, 0, -1), INFINITY, 0, {b}, hits).ok());
    EXPECT_FALSE(api_ray_test_wires(position(0, 0, 1), unit_vector(0, 0, -1), -1, 0, {b}, hits).ok());
    BODY* p = nullptr;
    EXPECT_FALSE(api_make_point_body(position(0, INFINITY, 0), p).ok());
    EXPECT_EQ(p, nullptr);
    api_del_entity(b);
}
