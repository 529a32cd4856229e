// The points a dimension reaches on a work feature as it is drawn: a work
// plane's square (its corners in drawing order) and a work axis's line (its
// ends), through the part's placement.
#include "PartTestSupport.h"

#include "feature/work/TsFwDatumAxisAbs.h"
#include "feature/work/TsFwDatumPlaneAbs.h"
#include "sketch/commands/FwDimDatumPicks.h"

#include <gkr/geometry.h>

#include <gtest/gtest.h>

namespace {

TEST(DimDatumPoints, AWorkPlaneGivesTheCornersOfItsSquareAndAnAxisTheEndsOfItsLine)
{
    PartFixture f;
    const TsDbObjectId plane = f.addFeature(
        new TsFwDatumPlaneAbs(DbRef__TsFwPart(f.part), ::plane(position(45, 0, 0), unit_vector(1, 0, 0)), 4, 0, 0));
    straight line;
    ASSERT_EQ(TsFwDatumAxisAbs::lineThrough(position(0, -15, 0), position(10, -15, 0), line), Fw::eOk);
    const TsDbObjectId axis = f.addFeature(new TsFwDatumAxisAbs(DbRef__TsFwPart(f.part), line, 0, 0));
    // The part placed 100 along y: the points follow it.
    TsGeMatrix3d placed;
    placed.setToTranslation(TsGeVector3d(0, 100, 0));

    const std::vector<TsGePoint3d> corners = workFeatureDrawnPoints(DbRef__TsFwFeature(plane), placed);
    const TsGePoint3d square[] = {{45, 90, -10}, {45, 110, -10}, {45, 110, 10}, {45, 90, 10}};
    ASSERT_EQ(corners.size(), 4u) << "a closed square gives its first corner once";
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(corners[i].isEqualTo(square[i])) << i << ": " << corners[i].x << "," << corners[i].y << ","
                                                      << corners[i].z;

    const std::vector<TsGePoint3d> ends = workFeatureDrawnPoints(DbRef__TsFwFeature(axis), placed);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_TRUE(ends[0].isEqualTo(TsGePoint3d(-10, 85, 0))) << ends[0].x << "," << ends[0].y;
    EXPECT_TRUE(ends[1].isEqualTo(TsGePoint3d(10, 85, 0))) << ends[1].x << "," << ends[1].y;

    // Any other feature draws nothing a dimension reaches.
    EXPECT_TRUE(workFeatureDrawnPoints(DbRef__TsFwFeature(f.part), placed).empty());
    EXPECT_TRUE(workFeatureDrawnPoints(DbRef__TsFwFeature(), placed).empty());
}

} // namespace
