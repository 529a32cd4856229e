#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <string_view>

// Checks that print both values when they fail, for use with EXPECT_TRUE and
// ASSERT_TRUE: EXPECT_TRUE(fwtest::near3(p, expected)).
namespace fwtest {

// TEXT holds PART (output of the host, messages, files read back).
inline ::testing::AssertionResult contains(std::string_view text, std::string_view part)
{
    if (text.find(part) != std::string_view::npos)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected to find\n  \"" << part << "\"\nin\n  \"" << text << "\"";
}

// TEXT does not hold PART.
inline ::testing::AssertionResult lacks(std::string_view text, std::string_view part)
{
    if (text.find(part) == std::string_view::npos)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "did not expect\n  \"" << part << "\"\nin\n  \"" << text << "\"";
}

// Two points or vectors (anything indexed 0..2) equal within TOL in every
// coordinate; a NaN coordinate never is.
template <class A, class B>
::testing::AssertionResult near3(const A& actual, const B& expected, double tol = 1e-9)
{
    bool ok = true;
    for (int i = 0; i < 3; ++i)
        ok = ok && std::fabs(double(actual[i]) - double(expected[i])) <= tol;
    if (ok)
        return ::testing::AssertionSuccess();
    auto text = [](const auto& v) {
        std::ostringstream s;
        s.precision(17);
        s << "(" << double(v[0]) << ", " << double(v[1]) << ", " << double(v[2]) << ")";
        return s.str();
    };
    return ::testing::AssertionFailure()
           << "actual " << text(actual) << "\nexpected " << text(expected) << "\ntolerance " << tol;
}

} // namespace fwtest
