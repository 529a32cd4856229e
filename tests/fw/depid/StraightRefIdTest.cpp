// The straight reference id of a sketch: a model edge's line, the line two
// surfaces still make when the edge is gone, and the trace of a face standing
// across the sketch plane, for sketch placements of the block.
#include "NamingTestSupport.h"

#include "depid/TsFwStraightRefId.h"
#include "depmgr/TsFwComputeAsNormalContext.h"

#include <tsdb/TsDbDwgFiler.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const TsFwVersion kCurrent(6, 0, 0, 3);
// Sketches on the plane z = 0 and on the plane y = 0 (its normal along -y).
const transf kOnXY = coordinate_transf(position(0, 0, 0), unit_vector(1, 0, 0), unit_vector(0, 1, 0));
const transf kOnXZ = coordinate_transf(position(0, 0, 0), unit_vector(1, 0, 0), unit_vector(0, 0, 1));
// A sketch tilted about the block's top front edge, through the corner (10, 0, 10).
const transf kTilted = coordinate_transf(position(10, 0, 10), unit_vector(1, 0, 0), unit_vector(0, 1, -1));

class StraightRefIds : public ::testing::Test, public NamingFixture {
protected:
    void SetUp() override
    {
        block = addBlock(10, 10, 10);
        ASSERT_EQ(update(), Fw::eOk);
    }
    TsDbObjectId add(EDGE* edge, const transf& sketch)
    {
        auto* id = new TsFwStraightRefId(DbRef__TsFwBodyId(bodyId), edge, sketch);
        EXPECT_NE(id->addToDatabase(1, db, 1, nullptr), nullptr);
        const TsDbObjectId out = id->objectId();
        id->close();
        return out;
    }
    Fw::Status computeId(const TsDbObjectId& id)
    {
        Fw::Status st = Fw::eOk;
        withNode(id, [&](TsFwDepNode* n) { st = n->compute(TsFwComputeAsNormalContext::defaultContext()); });
        return st;
    }
    static const TsFwStraightRefId* peek(const TsDbObjectId& id) { return TsFwStraightRefId::cast(tsmePeekObject(id)); }
    static bool onLine(const straight& l, const position& p) { return (l.direction * (p - l.root_point)).len() < 1e-6; }
    EDGE* arcOfNotch() const
    {
        for (ENTITY* e : body->entities(GK_EDGE))
            if (static_cast<EDGE*>(e)->geometry()->equation().type() == ellipse_type &&
                std::fabs(edge_mid_pos(static_cast<EDGE*>(e)).z() - 10) < 1e-6)
                return static_cast<EDGE*>(e);
        return nullptr;
    }
    TsDbObjectId block;
};

TEST_F(StraightRefIds, AnEdgeGivesItsLineAndKeepsTheFaceStandingAcrossTheSketch)
{
    // The top front edge: the front stands across a sketch on z = 0, the top does not.
    const TsDbObjectId id = add(edgesAlong(0, 0, 10).at(0), kOnXY);
    TsFwFeatureId front;
    front.initFromFace(planarFaces(1, 0).at(0));
    EXPECT_TRUE(peek(id)->planeRecord().featureId() == front);
    // On y = 0 the top stands across; on the tilted sketch neither does.
    TsFwFeatureId topName;
    topName.initFromFace(planarFaces(2, 10).at(0));
    EXPECT_TRUE(peek(add(edgesAlong(0, 0, 10).at(0), kOnXZ))->planeRecord().featureId() == topName);
    const TsDbObjectId tilted = add(edgesAlong(0, 0, 10).at(0), kTilted);
    EXPECT_EQ(peek(tilted)->planeRecord().status(), FwDepId::eNotFound);
    EXPECT_TRUE(peek(tilted)->planeRecord().featureId().isNull());

    edit<FwTestBlockFeature>(block, [](FwTestBlockFeature& b) { b.sz = 12; });
    ASSERT_EQ(update(), Fw::eOk);
    ASSERT_EQ(computeId(id), Fw::eOk);
    straight line;
    ASSERT_EQ(peek(id)->getTarget(kOnXY, &line, 0), Fw::eOk);
    EXPECT_TRUE(onLine(line, position(3, 0, 12)));
    EXPECT_NEAR(std::fabs(line.direction.x()), 1, 1e-9);
    ASSERT_EQ(peek(id)->getTarget(&line, 0), Fw::eOk);
    EXPECT_TRUE(onLine(line, position(7, 0, 12)));

    // Filed and read back: the same line without a compute.
    TsDbDwgFiler out(TsDb::kFileFiler);
    ASSERT_EQ(peek(id)->dwgOutFields(&out), Tsrn::eOk);
    TsFwStraightRefId back;
    TsDbDwgFiler in(TsDb::kFileFiler);
    in.setBuffer(out.buffer());
    ASSERT_EQ(back.dwgInFields(&in, kCurrent), Tsrn::eOk);
    straight again;
    ASSERT_EQ(back.getTarget(&again, 0), Fw::eOk);
    EXPECT_TRUE(onLine(again, position(3, 0, 12)));
    EXPECT_EQ(back.edgeRecord().status(), Fw::eOk);
    EXPECT_TRUE(back.edgeRecord() == peek(id)->edgeRecord());

    // Excluded: 5103 from both forms, the output untouched.
    withNode(id, [](TsFwDepNode* n) { n->setFlagBitOn(0x800); });
    straight untouched(position(1, 1, 1), unit_vector(0, 0, 1));
    EXPECT_EQ(peek(id)->getTarget(kOnXY, &untouched, 0), Fw::eNodeExcluded);
    EXPECT_EQ(peek(id)->getTarget(&untouched, 0), Fw::eNodeExcluded);
    EXPECT_NEAR(untouched.root_point.x(), 1, 1e-12);
}

TEST_F(StraightRefIds, AGoneEdgeIsTheLineWhereItsTwoSurfacesStillMeet)
{
    // The corner edge at x = 0, y = 0 goes with a hole around it; both sides stay.
    const TsDbObjectId id = add(edgesAlong(2, 0, 0).at(0), kOnXY);
    ASSERT_EQ(computeId(id), Fw::eOk);
    addCut(0, 0, 2, block);
    ASSERT_EQ(update(), Fw::eOk);
    ASSERT_TRUE(edgesAlong(2, 0, 0).empty());
    ASSERT_EQ(computeId(id), Fw::eOk);
    EXPECT_EQ(peek(id)->edgeRecord().status(), FwDepId::eIndirectResolution);
    straight line;
    ASSERT_EQ(peek(id)->getTarget(&line, 0), Fw::eOk);
    EXPECT_TRUE(onLine(line, position(0, 0, 5)));
    EXPECT_NEAR(std::fabs(line.direction.z()), 1, 1e-9);

    // A record filed without its curve works the line out again from the surfaces.
    TsDbDwgFiler out(TsDb::kUndoFiler);
    ASSERT_EQ(peek(id)->dwgOutFields(&out), Tsrn::eOk);
    TsFwStraightRefId back;
    TsDbDwgFiler in(TsDb::kUndoFiler);
    in.setBuffer(out.buffer());
    ASSERT_EQ(back.dwgInFields(&in, kCurrent), Tsrn::eOk);
    EXPECT_EQ(back.edgeRecord().status(), FwDepId::eIndirectResolution);
}

TEST_F(StraightRefIds, WithoutALineTheTraceOfTheFaceAcrossTheSketchIsTaken)
{
    // The arc where a notch meets the top: the top stands across a sketch on y = 0.
    addCut(0, 5, 2, block);
    ASSERT_EQ(update(), Fw::eOk);
    EDGE* arc = arcOfNotch();
    ASSERT_NE(arc, nullptr);
    const TsDbObjectId id = add(arc, kOnXZ);
    ASSERT_EQ(computeId(id), Fw::eOk);
    straight line(position(1, 1, 1), unit_vector(0, 0, 1));
    EXPECT_EQ(peek(id)->getTarget(&line, 0), FwDepId::eNotFound);
    EXPECT_NEAR(line.root_point.x(), 1, 1e-12);
    ASSERT_EQ(peek(id)->getTarget(kOnXZ, &line, 0), Fw::eOk);
    EXPECT_TRUE(onLine(line, position(4, 0, 10)));
    EXPECT_NEAR(std::fabs(line.direction.x()), 1, 1e-9);
    // On a sketch on z = 0 the top does not stand across: nothing.
    EXPECT_EQ(peek(id)->getTarget(kOnXY, &line, 0), FwDepId::eNotFound);
}

} // namespace
