// Which way a linear dimension between two points runs, by where it is placed.
#include "sketch/commands/FwLinearDimOrientation.h"

#include <gtest/gtest.h>

namespace {

// Runs a table of point pairs and placements through chooseLinearDimensionOrientation and compares
// the kind chosen. The rows expect horizontal for a placement between the points in x only,
// vertical for one between them in y only, and aligned for one within both spans.
TEST(LinearDimOrientation, ThePlacementChoosesTheKind)
{
    using O = FwLinearDimOrientation;
    // Outside both spans the smaller overshoot decides: (11, 30) is 1 past in x but 20 past in y,
    // so horizontal.
    struct Case {
        const char* name;
        TsGePoint3d p1, p2, at;
        O expected;
    } const cases[] = {
        {"below a level pair, between them", {0, 0, 0}, {40, 0, 0}, {20, -5, 0}, O::kHorizontal},
        {"right of an upright pair, between them", {40, 0, 0}, {40, 20, 0}, {60, 10, 0}, O::kVertical},
        {"above a slanted pair, between them in x", {0, 0, 0}, {10, 10, 0}, {5, 20, 0}, O::kHorizontal},
        {"right of a slanted pair, between them in y", {0, 0, 0}, {10, 10, 0}, {20, 5, 0}, O::kVertical},
        {"inside the pair's box", {0, 0, 0}, {10, 10, 0}, {4, 6, 0}, O::kAligned},
        {"above and beyond, nearer level", {0, 0, 0}, {10, 10, 0}, {11, 30, 0}, O::kHorizontal},
        {"above and beyond, nearer upright", {0, 0, 0}, {10, 10, 0}, {30, 11, 0}, O::kVertical},
        {"level with an end of an upright pair", {0, 0, 0}, {0, 10, 0}, {0, 10, 0}, O::kAligned},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseLinearDimensionOrientation(c.p1, c.p2, c.at), c.expected) << c.name;
}

} // namespace
