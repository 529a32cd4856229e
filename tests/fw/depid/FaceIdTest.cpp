// Face ids on real bodies: made from a face, added to the graph, computed
// after upstream edits and asked for their face again.
#include "NamingTestSupport.h"

#include "depmgr/TsFwComputeAsNormalContext.h"

#include <gkr/geometry.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class FaceIdRefind : public ::testing::Test, public NamingFixture {
protected:
    void SetUp() override
    {
        block = addBlock(10, 10, 10);
        hole = addCut(3, 5, 1, block);
        ASSERT_EQ(update(), Fw::eOk);
        ASSERT_NE(body, nullptr);
    }
    TsDbObjectId block, hole;
};

double centreX(FACE* f) { return faceCentre(f).x(); }

TEST_F(FaceIdRefind, ResizedBlockKeepsTopSideAndHoleWall)
{
    const TsDbObjectId top = addFaceId(planarFaces(2, 10).at(0));
    const TsDbObjectId side = addFaceId(planarFaces(0, 10).at(0));
    const TsDbObjectId wall = addFaceId(cylinderFaces().at(0));

    edit<FwTestBlockFeature>(block, [](FwTestBlockFeature& b) {
        b.sz = 20;
        b.sx = 14;
    });
    ASSERT_EQ(update(), Fw::eOk);

    FACE* f = nullptr;
    ASSERT_EQ(target(top, f), Fw::eOk);
    EXPECT_EQ(f, planarFaces(2, 20).at(0));
    ASSERT_EQ(target(side, f), Fw::eOk);
    EXPECT_EQ(f, planarFaces(0, 14).at(0));
    ASSERT_EQ(target(wall, f), Fw::eOk);
    EXPECT_EQ(f, cylinderFaces().at(0));
}

TEST_F(FaceIdRefind, MovedCutTakesItsWallAlong)
{
    const TsDbObjectId wall = addFaceId(cylinderFaces().at(0));
    const TsDbObjectId top = addFaceId(planarFaces(2, 10).at(0));
    edit<FwTestCutFeature>(hole, [](FwTestCutFeature& c) { c.x = 7; });
    ASSERT_EQ(update(), Fw::eOk);
    FACE* f = nullptr;
    ASSERT_EQ(target(wall, f), Fw::eOk);
    EXPECT_NEAR(centreX(f), 7, 1e-6);
    ASSERT_EQ(target(top, f), Fw::eOk);
    EXPECT_EQ(f, planarFaces(2, 10).at(0));
}

TEST_F(FaceIdRefind, FeatureInsertedBeforeLeavesNamesAlone)
{
    const TsDbObjectId wall = addFaceId(cylinderFaces().at(0));
    const TsDbObjectId top = addFaceId(planarFaces(2, 10).at(0));
    // A second hole between the block and the first one.
    const TsDbObjectId inserted = addCut(7, 5, 1, block);
    reconnect(hole, inserted);
    ASSERT_EQ(update(), Fw::eOk);
    ASSERT_EQ(cylinderFaces().size(), 2u);
    FACE* f = nullptr;
    ASSERT_EQ(target(wall, f), Fw::eOk);
    EXPECT_NEAR(centreX(f), 3, 1e-6);
    ASSERT_EQ(target(top, f), Fw::eOk);
    EXPECT_EQ(f, planarFaces(2, 10).at(0));
}

TEST_F(FaceIdRefind, ReorderedCutsKeepTheirWalls)
{
    const TsDbObjectId second = addCut(7, 5, 1.5, hole);
    ASSERT_EQ(update(), Fw::eOk);
    std::vector<TsDbObjectId> walls;
    for (FACE* w : cylinderFaces())
        walls.push_back(addFaceId(w));
    std::vector<double> before;
    for (const TsDbObjectId& w : walls) {
        FACE* f = nullptr;
        ASSERT_EQ(target(w, f), Fw::eOk);
        before.push_back(centreX(f));
    }
    // block -> second -> hole instead of block -> hole -> second.
    reconnect(second, block);
    reconnect(hole, second);
    ASSERT_EQ(update(), Fw::eOk);
    for (std::size_t i = 0; i < walls.size(); ++i) {
        FACE* f = nullptr;
        ASSERT_EQ(target(walls[i], f), Fw::eOk);
        EXPECT_NEAR(centreX(f), before[i], 1e-6);
    }
}

TEST_F(FaceIdRefind, LostFaceAnswersNotFoundAndExclusionComesFirst)
{
    const TsDbObjectId wall = addFaceId(cylinderFaces().at(0));
    edit<FwTestCutFeature>(hole, [](FwTestCutFeature& c) { c.x = 50; }); // clear of the block
    ASSERT_EQ(update(), Fw::eOk);
    FACE* f = nullptr;
    EXPECT_EQ(target(wall, f), Fw::eGenericError);
    EXPECT_EQ(f, nullptr);

    const TsDbObjectId top = addFaceId(planarFaces(2, 10).at(0));
    withNode(top, [](TsFwDepNode* n) { n->setFlagBitOn(TsFwDepNode::kSuppressed); });
    EXPECT_EQ(target(top, f), Fw::eNodeExcluded);
    withNode(top, [](TsFwDepNode* n) {
        EXPECT_EQ(n->compute(TsFwComputeAsNormalContext::defaultContext()), Fw::eNodeExcluded);
    });
}

// A slot across the top splits it into two faces on one surface: the name
// alone no longer decides and the loops do.
class FaceIdSplitTop : public ::testing::Test, public NamingFixture {
protected:
    void SetUp() override
    {
        block = addBlock(10, 10, 10);
        ASSERT_EQ(update(), Fw::eOk);
    }
    TsDbObjectId block;
};

TEST_F(FaceIdSplitTop, PiecesOfASplitFaceAreToldApartByTheirLoops)
{
    const TsDbObjectId slot = addCut(5, 5, 1, block, true);
    ASSERT_EQ(update(), Fw::eOk);
    std::vector<FACE*> tops = planarFaces(2, 10);
    ASSERT_EQ(tops.size(), 2u);
    ASSERT_EQ(tops[0]->geometry(), tops[1]->geometry());
    FACE* left = centreX(tops[0]) < 5 ? tops[0] : tops[1];
    const TsDbObjectId id = addFaceId(left);

    edit<FwTestCutFeature>(slot, [](FwTestCutFeature& c) { c.x = 6; });
    ASSERT_EQ(update(), Fw::eOk);
    FACE* f = nullptr;
    ASSERT_EQ(target(id, f), Fw::eOk);
    EXPECT_NEAR(centreX(f), 2.5, 1e-6);
}

TEST_F(FaceIdSplitTop, APieceThatGoesIsNotAnsweredByThePieceThatSharedItsName)
{
    const TsDbObjectId slot = addCut(5, 5, 1, block, true);
    ASSERT_EQ(update(), Fw::eOk);
    std::vector<FACE*> tops = planarFaces(2, 10);
    ASSERT_EQ(tops.size(), 2u);
    FACE* left = centreX(tops[0]) < 5 ? tops[0] : tops[1];
    FACE* right = left == tops[0] ? tops[1] : tops[0];
    const TsDbObjectId leftId = addFaceId(left), rightId = addFaceId(right);

    // The slot moves to the block's end: the right piece goes, and the left
    // one is the only face left with their name.
    edit<FwTestCutFeature>(slot, [](FwTestCutFeature& c) { c.x = 9.5; });
    update();
    tops = planarFaces(2, 10);
    ASSERT_EQ(tops.size(), 1u);
    FACE* f = nullptr;
    EXPECT_EQ(target(rightId, f), FwDepId::eNotFound);
    EXPECT_EQ(f, nullptr);
    ASSERT_EQ(target(leftId, f), Fw::eOk);
    EXPECT_EQ(f, tops[0]);
}

TEST_F(FaceIdSplitTop, PiecesJoinedAgainAreFoundAsTheWholeFaceFlagged)
{
    const TsDbObjectId slot = addCut(5, 5, 1, block, true);
    ASSERT_EQ(update(), Fw::eOk);
    std::vector<FACE*> tops = planarFaces(2, 10);
    ASSERT_EQ(tops.size(), 2u);
    const TsDbObjectId leftId = addFaceId(centreX(tops[0]) < 5 ? tops[0] : tops[1]);
    const TsDbObjectId rightId = addFaceId(centreX(tops[0]) < 5 ? tops[1] : tops[0]);

    // The slot leaves the block: the top is whole again. It holds each piece,
    // so each id finds it, and says it is not the piece it was.
    edit<FwTestCutFeature>(slot, [](FwTestCutFeature& c) { c.x = 50; });
    ASSERT_EQ(update(), Fw::eOk);
    tops = planarFaces(2, 10);
    ASSERT_EQ(tops.size(), 1u);
    for (const TsDbObjectId& id : {leftId, rightId}) {
        FACE* f = nullptr;
        const Fw::Status st = target(id, f);
        EXPECT_TRUE(st >= FwDepId::eLoopSubsetMatch && st <= FwDepId::eLoopRunOfTwo) << st;
        EXPECT_EQ(f, tops[0]);
    }
}

TEST_F(FaceIdSplitTop, AFaceSplitAfterNamingIsFoundOnlyAsAmbiguous)
{
    const TsDbObjectId id = addFaceId(planarFaces(2, 10).at(0));
    addCut(5, 5, 1, block, true);
    ASSERT_EQ(update(), Fw::eOk);
    FACE* f = nullptr;
    const Fw::Status st = target(id, f);
    // Each piece keeps part of the recorded ring of four sides: the piece that
    // keeps three in a row is given back, with a partial score, never a clean 0.
    EXPECT_EQ(st, FwDepId::eLoopRunOfThree);
    ASSERT_NE(f, nullptr);
    EXPECT_NEAR(faceCentre(f).z(), 10, 1e-6);
    EXPECT_LT(centreX(f), 5);
}

} // namespace
