// The engine library's classification of outline edges: a cylinder's two
// lines told apart by their side in the view, a sphere's circle numbered
// piece by piece along it.
#include <tsme/TsMeSilhouette.h>

#include <gkr/silhouette.h>

#include <gtest/gtest.h>

namespace {

FACE* faceOfType(BODY* b, int type)
{
    for (ENTITY* f : b->entities(GK_FACE))
        if (static_cast<FACE*>(f)->geometry()->equation().type() == type)
            return static_cast<FACE*>(f);
    return nullptr;
}

// Seen from +x: the view's x axis is the model's y axis.
const transf kView = coordinate_transf(position(0, 0, 0), unit_vector(0, 1, 0), unit_vector(0, 0, 1));

ENTITY_LIST outline(FACE* face)
{
    ENTITY_LIST edges;
    EXPECT_TRUE(api_silhouette_edges(face, nullptr, 0, position(0, 0, 1) * kView, position(0, 0, 0) * kView, edges).ok());
    return edges;
}

TEST(SilhouetteClasses, LinesAreTypedBySideAndArcsNumberedAlongTheirCircle)
{
    BODY* cylinder = nullptr;
    ASSERT_TRUE(api_make_frustum(10, 2, 2, 2, cylinder).ok());
    FACE* side = faceOfType(cylinder, cone_type);
    ENTITY_LIST lines = outline(side);
    ASSERT_EQ(lines.count(), 2);
    for (int i = 0; i < 2; ++i) {
        auto* e = static_cast<EDGE*>(lines[i]);
        // The left line (model y = -2) first.
        EXPECT_EQ(getSilhCurveType(kView, side, e, lines), e->start_pos().y() < 0 ? 16 : 17);
        EXPECT_EQ(getSilhEdgeNumber(e, lines), 0);
        EXPECT_EQ(getTotalSilhEdgesOnCurve(e, lines), 1);
    }
    for (int i = 0; i < 2; ++i)
        loseSilhouetteEdge(static_cast<EDGE*>(lines[i]));

    BODY* ball = nullptr;
    ASSERT_TRUE(api_make_sphere(3, ball).ok());
    FACE* round = faceOfType(ball, sphere_type);
    ENTITY_LIST arcs = outline(round);
    ASSERT_EQ(arcs.count(), 2);
    auto* a = static_cast<EDGE*>(arcs[0]);
    auto* b = static_cast<EDGE*>(arcs[1]);
    EXPECT_EQ(getSilhCurveType(kView, round, a, arcs), 32);
    EXPECT_EQ(getSilhCurveType(kView, round, b, arcs), 32);
    EXPECT_EQ(getSilhEdgeNumber(a, arcs) + getSilhEdgeNumber(b, arcs), 1);
    EXPECT_EQ(getTotalSilhEdgesOnCurve(a, arcs), 2);
    loseSilhouetteEdge(a);
    loseSilhouetteEdge(b);
    api_del_entity(cylinder);
    api_del_entity(ball);
}

} // namespace
