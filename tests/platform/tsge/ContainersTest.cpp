/*
 * Checks the value types that curves are built on, namely intervals, knot vectors and bound
 * blocks, at the edges of their tolerances and in their empty or unbounded states.
 */
#include <tsge/TsGe.h>

#include <gtest/gtest.h>

namespace {

TEST(TsGeValues, IntervalsKnotVectorsAndBoundBlocks)
{
    const TsGeInterval iv(2.0, 1.0); // bounds are ordered
    EXPECT_DOUBLE_EQ(iv.lowerBound(), 1.0);
    EXPECT_DOUBLE_EQ(iv.length(), 1.0);
    EXPECT_TRUE(iv.contains(2.0 + 1e-13)); // interval tolerance 1e-12
    EXPECT_FALSE(iv.contains(2.0 + 1e-11));
    EXPECT_DOUBLE_EQ(iv.clamp(5.0), 2.0);
    TsGeInterval ray;
    ray.set(true, 0.0);
    EXPECT_TRUE(ray.isBoundedBelow());
    EXPECT_FALSE(ray.isBounded());
    // With only one bound there is no length, and -1 stands for that.
    EXPECT_EQ(ray.length(), -1.0);

    TsGeKnotVector k({0, 0, 0, 0.5, 0.5 + 1e-10, 1, 1, 1});
    EXPECT_EQ(k.multiplicityAt(0), 3);
    EXPECT_EQ(k.multiplicityAt(3), 2); // within the knot tolerance
    EXPECT_EQ(k.numIntervals(), 2);
    std::vector<double> distinct;
    std::vector<int> mult;
    k.getDistinctKnots(distinct, &mult);
    EXPECT_EQ(distinct.size(), 3u);
    EXPECT_EQ(mult, (std::vector<int>{3, 2, 3}));
    k.reverse();
    EXPECT_DOUBLE_EQ(k[0], 0.0);
    // Reversal maps a knot u to 1 - u and turns the order round, so index 3 holds 1 - (0.5 +
    // 1e-10).
    EXPECT_NEAR(k[3], 0.5 - 1e-10, 1e-15);
    EXPECT_EQ(k.multiplicityAt(-1), 0);

    TsGeBoundBlock3d box;
    EXPECT_TRUE(box.isEmpty());
    EXPECT_FALSE(box.contains(TsGePoint3d::kOrigin));
    box.extend(TsGePoint3d(1, 2, 3)).extend(TsGePoint3d(-1, 0, 5));
    EXPECT_TRUE(box.contains(TsGePoint3d(0, 1, 4)));
    EXPECT_FALSE(box.contains(TsGePoint3d(0, 3, 4)));
    // A quarter turn takes (x, y) to (-y, x): x from -1 to 1 and y from 0 to 2 become x from -2 to
    // 0 and y from -1 to 1.
    box.transformBy(TsGeMatrix3d::rotation(3.141592653589793 / 2, TsGeVector3d::kZAxis));
    EXPECT_NEAR(box.minPoint().x, -2.0, 1e-12);
    EXPECT_NEAR(box.maxPoint().y, 1.0, 1e-12);
    EXPECT_TRUE(box.isDisjoint(TsGeBoundBlock3d(TsGePoint3d(5, 5, 5), TsGePoint3d(6, 6, 6))));
}

} // namespace
