// Faces bounded by hundreds of edges (a staircase of steps), checked edge by edge
// against the face rather than by searching the face for each: sound shapes pass,
// crossing ones are refused.
#include <gtest/gtest.h>

#include <gkr/api.h>

#include <vector>

#include "test_bodies.h"

namespace {
// The region under a staircase of k unit steps (x from 0 to k, step j at height j + 1),
// area k (k + 1) / 2, at height z, as a closed wire of 2k + 2 edges. With crossing set,
// the far corner (k, k) moves to (k/2 - 0.5, k), so the edge up from (k, 0) runs across
// the steps.
BODY* staircase(int k, double z, bool crossing = false)
{
    std::vector<position> p{{0, 0, z}, {double(k), 0, z}, {crossing ? k / 2.0 - 0.5 : double(k), double(k), z}};
    for (int j = k - 1; j >= 0; --j) {
        p.emplace_back(j, j + 1, z);
        p.emplace_back(j, j, z);
    }
    BODY* w = nullptr;
    EXPECT_TRUE(api_make_wire(nullptr, (int)p.size(), p.data(), w).ok());
    return w;
}

double volume(BODY* b)
{
    mass_props m;
    EXPECT_TRUE(api_body_mass_pr(b, m).ok());
    return m.volume;
}

// The staircase covered and swept 4 up from z = -2.
BODY* staircase_prism(int k)
{
    BODY* w = staircase(k, -2);
    EXPECT_TRUE(api_cover_wires(w).ok());
    BODY* made = nullptr;
    EXPECT_TRUE(api_sweep_with_options(w, vector(0, 0, 4), nullptr, made).ok());
    return made;
}

} // namespace

// 100 steps: a prism of 5050 x 4 = 20200; a block 102 x 102 x 2 = 20808 less the
// staircase through it, 5050 x 2, leaves 10708 with a hole of 202 edges in each cap.
TEST(GkrBigFaces, AStaircaseSweepsAndCutsWithTheRightVolumes)
{
    BODY* tool = staircase_prism(100);
    ASSERT_NE(tool, nullptr);
    EXPECT_NEAR(volume(tool), 20200, 1e-6);
    EXPECT_EQ(tool->entities(GK_FACE).size(), 204u);
    BODY* blank = block(-1, -1, -1, 101, 101, 1);
    ASSERT_TRUE(api_subtract(tool, blank).ok());
    EXPECT_NEAR(volume(blank), 10708, 1e-6);
    outcome c = api_check_entity(blank);
    EXPECT_TRUE(c.ok()) << c.error_number();
    api_del_entity(blank);
}

// A boundary of 202 edges whose second edge crosses the steps far from its neighbours:
// the cover is refused, and the wire is left as it was.
TEST(GkrBigFaces, AStaircaseThatCrossesItselfIsNotCovered)
{
    BODY* w = staircase(100, 0, true);
    EXPECT_FALSE(api_cover_wires(w).ok());
    EXPECT_TRUE(w->entities(GK_FACE).empty());
    api_del_entity(w);
}
