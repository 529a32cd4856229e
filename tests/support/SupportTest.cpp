/*
 * Exercises the test helpers themselves: the temporary folders, the path builders and the checks
 * that print both values. Failure paths are tested by keeping the AssertionResult in a variable
 * and reading its message, so a check that is meant to fail does not fail the test. The folder
 * tests rely on gtest's current test name being part of the folder name.
 */
#include "support/Fixtures.h"
#include "support/Matchers.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <limits>

namespace fs = std::filesystem;

TEST(TestSupport, TempDirIsFreshNamedAfterTheTestAndRemovedWithItsFiles)
{
    // Outlives the inner scope, so the folder can be looked for after its TempDir has gone.
    fs::path kept;
    {
        // Both get the same test name, so only the random suffix tells them apart.
        fwtest::TempDir a, b;
        EXPECT_NE(a.path, b.path);
        EXPECT_TRUE(fs::is_directory(a.path));
        EXPECT_TRUE(fwtest::contains(a.path.filename().string(), "TestSupport.TempDirIsFresh"));
        std::ofstream(a.file("x.txt")) << "x";
        fs::create_directories(a.path / "sub");
        std::ofstream((a.path / "sub" / "y.txt").string()) << "y";
        kept = a.path;
    }
    EXPECT_FALSE(fs::exists(kept));
}

TEST(TestSupport, TempPathStaysInOneFolderOfTheRunningTest)
{
    const fs::path a = fwtest::tempPath("a.dwg"), b = fwtest::tempPath("b.dwg");
    EXPECT_EQ(a.parent_path(), b.parent_path());
    EXPECT_TRUE(fs::is_directory(a.parent_path()));
    EXPECT_NE(a.parent_path(), fs::temp_directory_path());
    EXPECT_TRUE(fwtest::contains(a.parent_path().filename().string(), "TempPathStaysInOneFolder"));
}

TEST(TestSupport, ChecksFailWithBothValues)
{
    const std::array<double, 3> p{1, 2, 3};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The difference of 1e-12 lies below the default tolerance of 1e-9.
    EXPECT_TRUE(fwtest::near3(p, std::array<double, 3>{1, 2, 3 + 1e-12}));

    const ::testing::AssertionResult off = fwtest::near3(p, std::array<double, 3>{1, 2, 4});
    EXPECT_FALSE(off);
    EXPECT_TRUE(fwtest::contains(off.message(), "actual (1, 2, 3)"));
    EXPECT_TRUE(fwtest::contains(off.message(), "expected (1, 2, 4)"));
    // A comparison with NaN is false, so near3 fails whatever the tolerance.
    EXPECT_FALSE(fwtest::near3(p, std::array<double, 3>{1, nan, 3}));

    const ::testing::AssertionResult missing = fwtest::contains("the output", "absent");
    EXPECT_FALSE(missing);
    EXPECT_TRUE(fwtest::contains(missing.message(), "the output"));
    EXPECT_TRUE(fwtest::contains(missing.message(), "absent"));
    EXPECT_FALSE(fwtest::lacks("the output", "out"));
}

TEST(TestSupport, FixturePathsPointIntoTheTrees)
{
    EXPECT_TRUE(fs::is_regular_file(fwtest::fixturePath("support/SupportTest.cpp")));
    EXPECT_TRUE(fs::is_regular_file(fwtest::sourcePath("CMakeLists.txt")));
    EXPECT_TRUE(fs::is_regular_file(fwtest::buildPath("CMakeCache.txt")));
}
