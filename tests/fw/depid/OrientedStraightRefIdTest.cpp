// The oriented straight reference id: a straight edge directed by the loop of
// one of its faces, found again from the two faces, and from where their
// planes meet once the faces no longer share the edge.
#include "NamingTestSupport.h"

#include "depid/EdgeGeomResolver.h"
#include "depid/TsFwOrientedStraightRefId.h"
#include "depmgr/TsFwComputeAsNormalContext.h"

#include <tsdb/TsDbDwgFiler.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const TsFwVersion kCurrent(7, 0, 0, 5);

class OrientedStraightRefIds : public ::testing::Test, public NamingFixture {
protected:
    void SetUp() override
    {
        block = addBlock(10, 10, 10);
        ASSERT_EQ(update(), Fw::eOk);
    }
    TsDbObjectId add(EDGE* edge, FACE* face)
    {
        auto* id = new TsFwOrientedStraightRefId(DbRef__TsFwBodyId(bodyId), edge, face);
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
    static const TsFwOrientedStraightRefId* peek(const TsDbObjectId& id)
    {
        return TsFwOrientedStraightRefId::cast(tsmePeekObject(id));
    }
    static bool onLine(const straight& l, const position& p) { return (l.direction * (p - l.root_point)).len() < 1e-6; }
    TsDbObjectId block;
};

TEST_F(OrientedStraightRefIds, EachFaceGivesItsOwnDirectionAlongTheEdge)
{
    EDGE* edge = edgesAlong(2, 0, 0).at(0);
    FACE* side = planarFaces(0, 0).at(0);
    FACE* front = planarFaces(1, 0).at(0);
    const TsDbObjectId bySide = add(edge, side), byFront = add(edge, front);
    EXPECT_TRUE(peek(bySide)->isFlagBitOn(TsFwOrientedStraightRefId::kNotConcave));
    straight a, b;
    ASSERT_EQ(peek(bySide)->getTarget(a, 0), Fw::eOk);
    ASSERT_EQ(peek(byFront)->getTarget(b, 0), Fw::eOk);
    EXPECT_NEAR(a.direction % b.direction, -1, 1e-9);
    EXPECT_EQ(peek(bySide)->isEqual(DbRef__TsFwDepId(byFront)), 0);

    // The block grows: the same directions on the taller edge.
    edit<FwTestBlockFeature>(block, [](FwTestBlockFeature& blk) { blk.sz = 20; });
    ASSERT_EQ(update(), Fw::eOk);
    ASSERT_EQ(computeId(bySide), Fw::eOk);
    straight again;
    ASSERT_EQ(peek(bySide)->getTarget(again, 0), Fw::eOk);
    EXPECT_EQ(peek(bySide)->status(), Fw::eOk);
    EXPECT_NEAR(again.direction % a.direction, 1, 1e-9);
    EXPECT_TRUE(onLine(again, position(0, 0, 15)));

    // Filed with every naming filer, the line and status included.
    for (const TsDb::FilerType kind : {TsDb::kFileFiler, TsDb::kUndoFiler, TsDb::kDeepCloneFiler}) {
        TsDbDwgFiler out(kind);
        ASSERT_EQ(peek(bySide)->dwgOutFields(&out), Tsrn::eOk);
        TsDbDwgFiler in(kind);
        in.setBuffer(out.buffer());
        TsFwOrientedStraightRefId back;
        ASSERT_EQ(back.dwgInFields(&in, kCurrent), Tsrn::eOk);
        straight read;
        ASSERT_EQ(back.getTarget(read, 0), Fw::eOk);
        EXPECT_NEAR(read.direction % a.direction, 1, 1e-9);
        EXPECT_TRUE(back.firstFace() == peek(bySide)->firstFace());
    }
}

TEST_F(OrientedStraightRefIds, FacesThatNoLongerMeetGiveTheLineWhereTheirPlanesDo)
{
    EDGE* edge = edgesAlong(2, 0, 0).at(0);
    const TsDbObjectId bySide = add(edge, planarFaces(0, 0).at(0)), byFront = add(edge, planarFaces(1, 0).at(0));
    straight before[2];
    ASSERT_EQ(peek(bySide)->getTarget(before[0], 0), Fw::eOk);
    ASSERT_EQ(peek(byFront)->getTarget(before[1], 0), Fw::eOk);
    // A hole around the corner takes the edge; both sides stay.
    addCut(0, 0, 2, block);
    ASSERT_EQ(update(), Fw::eOk);
    ASSERT_TRUE(edgesAlong(2, 0, 0).empty());
    const TsDbObjectId ids[2] = {bySide, byFront};
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(computeId(ids[i]), Fw::eOk);
        EXPECT_EQ(peek(ids[i])->status(), FwDepId::eIndirectResolution);
        straight after;
        ASSERT_EQ(peek(ids[i])->getTarget(after, 0), Fw::eOk);
        EXPECT_TRUE(onLine(after, position(0, 0, 3)));
        // Still convex: each keeps the direction its face gave.
        EXPECT_NEAR(after.direction % before[i].direction, 1, 1e-9);
        EXPECT_TRUE(peek(ids[i])->isFlagBitOn(TsFwOrientedStraightRefId::kNotConcave));
    }
}

} // namespace
