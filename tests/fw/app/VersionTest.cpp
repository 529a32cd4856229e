#include "app/TsFwVersion.h"

#include <gtest/gtest.h>

namespace {

struct VersionOrder : ::testing::Test {
    void SetUp() override
    {
        TsFwVersion::clearCorrespondenceArrays();
        TsFwVersion::initCorrespondenceArrays();
    }
    void TearDown() override { TsFwVersion::clearCorrespondenceArrays(); }
};

TEST_F(VersionOrder, AcrossBranchesAndWithinTriples)
{
    struct Case {
        TsFwVersion a, b;
        int less;
    } cases[] = {
        {{2, 0, 0, 4}, {1, 2, 0, 17}, 1},  // 1.2.0.17 corresponds to 2.0.0.5
        {{2, 0, 0, 5}, {1, 2, 0, 17}, 0},
        {{1, 2, 0, 17}, {2, 0, 0, 4}, 1},  // by the triple rule: both directions hold
        {{3, 0, 0, 1}, {1, 2, 0, 17}, 0},  // counterpart has another triple
        {{4, 0, 0, 19}, {4, 0, 0, 20}, 1},
        {{4, 0, 0, 20}, {4, 0, 0, 20}, 0},
        {{2, 0, 0, 8}, {1, 2, 0, 20}, 1},  // 1.2.0.20 corresponds to 2.0.0.9
        {{2, 0, 0, 1}, {1, 2, 0, 13}, 0},  // no pair for 1.2.0.13
        {{0, 255, 0, 0}, {1, 0, 0, 0}, 1}, // numbers compare unsigned
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a < c.b, c.less) << int(c.a.version().major()) << "." << c.a.version().build() << " < "
                                     << int(c.b.version().major()) << "." << c.b.version().build();
}

TEST_F(VersionOrder, DerivedOperators)
{
    const TsFwVersion v(4, 0, 0, 20);
    EXPECT_EQ(v >= TsFwVersion(4, 0, 0, 20), 1);
    EXPECT_EQ(v <= TsFwVersion(4, 0, 0, 20), 1);
    EXPECT_EQ(v > TsFwVersion(4, 0, 0, 20), 0);
    EXPECT_EQ(v > TsFwVersion(4, 0, 0, 2), 1);
    // Across the branches a stamp can be both below and "above" another.
    EXPECT_EQ(TsFwVersion(2, 0, 0, 4) > TsFwVersion(1, 2, 0, 17), 0);
    EXPECT_EQ(TsFwVersion(2, 0, 0, 4) >= TsFwVersion(1, 2, 0, 17), 0);
}

TEST(VersionOrderBeforeInit, HigherTripleIsNeverLess)
{
    TsFwVersion::clearCorrespondenceArrays();
    EXPECT_EQ(TsFwVersion(2, 0, 0, 4) < TsFwVersion(1, 2, 0, 17), 0);
    EXPECT_EQ(TsFwVersion(1, 2, 0, 17) < TsFwVersion(2, 0, 0, 4), 1);
    for (int round = 0; round < 2; ++round) { // a second load fills, it does not append
        SCOPED_TRACE(round == 0 ? "first load" : "second load");
        TsFwVersion::initCorrespondenceArrays();
        // Old-branch builds 14 to 20 against the new-branch builds; no 2.0.0.3 or 2.0.0.8.
        const int newBuild[] = {1, 2, 4, 5, 6, 7, 9};
        ASSERT_EQ(TsFwVersion::mOldVersion.size(), 7u);
        ASSERT_EQ(TsFwVersion::mCorrespondingNewVersion.size(), 7u);
        for (int i = 0; i < 7; ++i) {
            EXPECT_TRUE(TsFwVersion::mOldVersion[i] == TsFwVersion(1, 2, 0, 14 + i)) << "pair " << i;
            EXPECT_TRUE(TsFwVersion::mCorrespondingNewVersion[i] == TsFwVersion(2, 0, 0, newBuild[i])) << "pair " << i;
        }
    }
    TsFwVersion::clearCorrespondenceArrays();
}

} // namespace
