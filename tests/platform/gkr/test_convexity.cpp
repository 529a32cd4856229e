// Convexity of edges: outward on a block's corners, inward where a step meets it.
#include <gkr/api.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

BODY* box(double x0, double y0, double z0, double x1, double y1, double z1)
{
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_cuboid(x1 - x0, y1 - y0, z1 - z0, b).ok());
    EXPECT_TRUE(api_apply_transf(b, translate_transf(vector((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2))).ok());
    EXPECT_TRUE(api_change_body_trans(b, nullptr).ok());
    return b;
}

// The edge whose mid point is at p.
EDGE* edgeAt(BODY* b, const position& p)
{
    for (ENTITY* e : b->entities(GK_EDGE))
        if ((edge_mid_pos(static_cast<EDGE*>(e)) - p).len() < 1e-6)
            return static_cast<EDGE*>(e);
    return nullptr;
}

int convexityAt(BODY* b, const position& p)
{
    EDGE* e = edgeAt(b, p);
    EXPECT_NE(e, nullptr);
    int code = -1;
    if (e != nullptr)
        EXPECT_TRUE(api_edge_convexity_param(e, (e->start_param() + e->end_param()) * 0.5, code).ok());
    return code;
}

TEST(Convexity, OuterCornersTurnOutAndTheFootOfAStepTurnsIn)
{
    // An L seen from the front: a slab 10 x 10 x 2 with a block 4 x 10 x 6 on its left.
    BODY* slab = box(0, 0, 0, 10, 10, 2);
    BODY* step = box(0, 0, 2, 4, 10, 8);
    ASSERT_TRUE(api_unite(step, slab).ok());
    EXPECT_EQ(convexityAt(slab, position(10, 5, 2)), 1); // the slab's top right edge
    EXPECT_EQ(convexityAt(slab, position(4, 5, 8)), 1);  // the step's top right edge
    EXPECT_EQ(convexityAt(slab, position(4, 5, 2)), 2);  // where the step stands on the slab
    EXPECT_EQ(convexityAt(slab, position(0, 5, 0)), 1);  // the bottom left edge
    api_del_entity(slab);

    int code = -1;
    EXPECT_FALSE(api_edge_convexity_param(nullptr, 0, code).ok());
    EXPECT_EQ(code, 0);
}

} // namespace
