// The kind of a sketch dimension read from a host dimension's data, and the
// clockwise angle between two directions in the sketch plane.
#include "sketch/commands/FwDimInfoReaders.h"
#include "sketch/commands/FwDimKinds.h"
#include "sketch/commands/FwExistingDimensions.h"
#include "sketch/commands/FwSketchDimEntities.h"

#include <tsdb/ResBufList.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {
constexpr double pi = std::numbers::pi;

// Pins the sense and range of clockwiseAngle. Turning from x to y is a quarter turn
// counterclockwise, so clockwise it is the remaining 3*pi/2; swapping the two vectors gives pi/2.
TEST(DimEntityKinds, ClockwiseAngleRunsFromTheFirstToTheSecond)
{
    struct Case {
        TsGeVector3d u, v;
        double expected;
    } const cases[] = {
        {{1, 0, 0}, {0, 1, 0}, 3 * pi / 2},
        {{1, 0, 0}, {0, -1, 0}, pi / 2},
        {{1, 0, 0}, {-1, 0, 0}, pi},
        {{0, 1, 0}, {1, 0, 0}, pi / 2},
        // a dot product a rounding above 1 is 1, not a NaN
        {{1, 0, 0}, {1 + 1e-15, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        const double a = clockwiseAngle(c.u, c.v);
        EXPECT_NEAR(a, c.expected, 1e-12) << c.v.x << "," << c.v.y;
        // The range is half open, so equal directions must give 0 and not a full turn. The
        // tolerance above would let a tiny negative angle pass; this check does not.
        EXPECT_TRUE(a >= 0 && a < 2 * pi);
    }
}

TEST(DimEntityKinds, TheKindOfAnExistingDimensionFollowsItsTypeAndDirection)
{
    // For type 0 the rotation plus the text direction picks the kind: a multiple of pi is
    // horizontal, an odd multiple of pi/2 vertical, anything else a parallel distance. An angle
    // 1e-7 short of a full turn still counts as horizontal, while 1e-5 off zero does not. Flag
    // bits drop out of the type, so 33 reads as 1 and 134 as 6.
    struct Case {
        int type;
        double rotation, direction;
        int result, kind;
    } const cases[] = {
        {0, 0, 0, 1, FwDim::kHorizontal},
        {0, 2 * pi - 1e-7, 0, 1, FwDim::kHorizontal},
        {0, 1e-5, 0, 1, FwDim::kParallelDistance},
        {0, pi / 2, 0, 1, FwDim::kVertical},
        {0, pi, 0, 1, FwDim::kHorizontal},
        {0, -pi / 2, 0, 1, FwDim::kVertical},           // absolute value first
        {0, pi / 3, pi / 6, 1, FwDim::kVertical},       // rotation plus text direction
        {0, 4 * pi + pi / 2, 0, 1, FwDim::kVertical},   // whole turns off
        {0, std::numeric_limits<double>::quiet_NaN(), 0, 0, FwDim::kUndone},
        {32 + 1, 0, 0, 1, FwDim::kAligned},             // flag bits above the type ignored
        {2, 0, 0, 1, FwDim::kAngle},
        {3, 0, 0, 1, FwDim::kDiameter},
        {4, 0, 0, 1, FwDim::kRadius},
        {5, 0, 0, 0, FwDim::kUndone},                   // three-point angle
        {128 + 6, 0, 0, 1, FwDim::kOrdinate},
        {7, 0, 0, 0, FwDim::kUndone},
    };
    for (const Case& c : cases) {
        ResBufList data;
        data.append(70, std::int64_t(c.type));
        data.append(50, c.rotation);
        data.append(51, c.direction);
        int kind = -1;
        EXPECT_EQ(dimensionKindOfEntity(kind, data), c.result) << c.type << " " << c.rotation;
        // The kind is compared on refused rows too, so a result of 0 has to come with kUndone.
        EXPECT_EQ(kind, c.kind) << c.type << " " << c.rotation;
    }
    // Data without a type entry is refused; it must not pass for type 0, which would read as
    // horizontal.
    ResBufList none;
    int kind = -1;
    EXPECT_EQ(dimensionKindOfEntity(kind, none), 0);
    EXPECT_EQ(kind, FwDim::kUndone);
}

} // namespace

namespace {

TEST(DimEntityKinds, AHostDimensionIsMeasuredForItsKind)
{
    // A rotated dimension from 0,0 to 30,40.
    ResBufList rotated;
    rotated.append(70, std::int64_t(0));
    rotated.append(13, TsGePoint3d(0, 0, 0));
    rotated.append(14, TsGePoint3d(30, 40, 0));
    // The dimension line's point sits at y = 50 so that using it by mistake would show: the
    // vertical distance must come out as 40, from the points under 13 and 14.
    rotated.append(10, TsGePoint3d(30, 50, 0));
    TsGeMatrix3d twice;
    twice.setToScaling(2.0);
    const struct {
        int kind;
        // Direction a parallel distance is measured along. It need not be of unit length: (30,40)
        // along (1,1) is 70 / sqrt(2), about 49.5. A zero vector is refused for that kind.
        TsGeVector3d across;
        TsGeMatrix3d m;
        Fw::Status status;
        double value;
    } cases[] = {
        {FwDim::kHorizontal, {}, TsGeMatrix3d(), Fw::eOk, 30},
        {FwDim::kVertical, {}, TsGeMatrix3d(), Fw::eOk, 40},
        {FwDim::kParallelDistance, {1, 1, 0}, TsGeMatrix3d(), Fw::eOk, 70 / std::sqrt(2.0)},
        {FwDim::kParallelDistance, {}, TsGeMatrix3d(), Fw::eGenericError, -1}, // no direction
        {FwDim::kAligned, {}, TsGeMatrix3d(), Fw::eOk, 50},
        {FwDim::kLinearDiameter, {}, TsGeMatrix3d(), Fw::eOk, 50},
        {FwDim::kAligned, {}, twice, Fw::eOk, 100}, // read through the matrix
        {FwDim::kRadius, {}, TsGeMatrix3d(), Fw::eGenericError, -1}, // not a radius entity
        {FwDim::kUndone, {}, TsGeMatrix3d(), Fw::eGenericError, -1},
        {11, {}, TsGeMatrix3d(), Fw::eGenericError, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        double value = -1;
        // The value starts at -1 and refused rows expect -1, so a failed measurement must leave
        // the caller's value alone.
        EXPECT_EQ(measureHostDimension(c.m, value, c.kind, rotated, c.across), c.status);
        EXPECT_NEAR(value, c.value, 1e-9);
    }
    ResBufList radius;
    radius.append(70, std::int64_t(4));
    radius.append(10, TsGePoint3d(1, 1, 0));
    // The radius runs from the point under 10 to the one under 15: offsets 3 and 4 give 5. The
    // point under 11 would give about 9.9.
    radius.append(15, TsGePoint3d(4, 5, 0));
    radius.append(11, TsGePoint3d(8, 8, 0));
    double value = -1;
    EXPECT_EQ(measureHostDimension(TsGeMatrix3d(), value, FwDim::kRadius, radius), Fw::eOk);
    EXPECT_NEAR(value, 5, 1e-12);
    // Radius data does not serve for a diameter; the kind asked for has to match the type stored.
    EXPECT_EQ(measureHostDimension(TsGeMatrix3d(), value, FwDim::kDiameter, radius), Fw::eGenericError);
}

} // namespace
