// The make step's record answers only the feature it belongs to, and owns its bodies.
#include "FeatureTestSupport.h"

#include "feature/TsFwFeatureComputeData.h"

namespace {

class FeatureComputeData : public FeatureDbTest {};

TEST_F(FeatureComputeData, AnswersItsOwnFeatureAndRefusesOthers)
{
    DbRef__TsFwFeature mine = feature("Extrude1");
    DbRef__TsFwFeature other = feature("Extrude2");
    BODY* tool = block(0, 0, 0, 1, 1, 1);
    BODY* wire = block(2, 0, 0, 3, 1, 1);
    ENTITY_LIST wires;
    wires.add(wire);
    TsFwFeatureComputeData data(tool, wires, mine.id());

    BODY* got = nullptr;
    ENTITY_LIST* gotWires = nullptr;
    EXPECT_EQ(data.getToolBody(other.id(), got), 5121);
    EXPECT_EQ(data.getWireBodies(other.id(), gotWires), 5121);
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(gotWires, nullptr);
    EXPECT_EQ(data.getToolBody(mine.id(), got), 0);
    EXPECT_EQ(got, tool);
    ASSERT_EQ(data.getWireBodies(mine.id(), gotWires), 0);
    EXPECT_EQ(gotWires->lookup(wire), 0);
    // The record owns both bodies and deletes them with itself.
}

} // namespace
