// Horizontal/vertical and ray reference ids on a block corner, before and
// after the corner is drilled away, for sketches on the block's planes.
#include "NamingTestSupport.h"

#include "depid/TsFwHVRefId.h"
#include "depid/TsFwRayRefId.h"
#include "depmgr/TsFwComputeAsNormalContext.h"

#include <tsdb/TsDbDwgFiler.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const TsFwVersion kCurrent(7, 0, 0, 5);
// This sketch maps its x and y axes straight onto model x and y, so its normal is +z.
const transf kOnXY = coordinate_transf(position(0, 0, 0), unit_vector(1, 0, 0), unit_vector(0, 1, 0));
// Sketch y runs along model z here, which makes the normal -y (x cross z) rather than +y.
const transf kOnXZ = coordinate_transf(position(0, 0, 0), unit_vector(1, 0, 0), unit_vector(0, 0, 1));

class HVRayRefIds : public ::testing::Test, public NamingFixture {
protected:
    void SetUp() override
    {
        block = addBlock(10, 10, 10);
        ASSERT_EQ(update(), Fw::eOk);
        // On the 10 x 10 x 10 block this is the front right corner of the top. The pointer belongs
        // to the body as first built, so the ids have to be made from it before drillCorner() has
        // the body rebuilt.
        corner = vertexAt(position(10, 0, 10));
        ASSERT_NE(corner, nullptr);
    }
    // Returns null when no vertex lies within 1e-6 of p; drillCorner() relies on that to prove the
    // corner is gone.
    VERTEX* vertexAt(const position& p) const
    {
        for (ENTITY* v : body->entities(GK_VERTEX))
            if ((static_cast<VERTEX*>(v)->geometry()->coords() - p).len() < 1e-6)
                return static_cast<VERTEX*>(v);
        return nullptr;
    }
    template <class T>
    TsDbObjectId addId(T* id)
    {
        EXPECT_NE(id->addToDatabase(1, db, 1, nullptr), nullptr);
        // The object id is read while the object is still open, as the raw pointer is not to be
        // used after close().
        const TsDbObjectId out = id->objectId();
        id->close();
        return out;
    }
    void computeAll(std::initializer_list<TsDbObjectId> ids)
    {
        for (const TsDbObjectId& id : ids)
            withNode(id, [](TsFwDepNode* n) { EXPECT_EQ(n->compute(TsFwComputeAsNormalContext::defaultContext()), Fw::eOk); });
    }
    void drillCorner()
    {
        // A hole of radius 2 about the vertical edge x = 10, y = 0 removes that edge over its
        // whole height. On the top, the front edge then stops at (8, 0, 10) and the right one at
        // (10, 2, 10).
        addCut(10, 0, 2, block);
        ASSERT_EQ(update(), Fw::eOk);
        ASSERT_EQ(vertexAt(position(10, 0, 10)), nullptr);
    }
    VERTEX* corner = nullptr;
    TsDbObjectId block;
};

TEST_F(HVRayRefIds, AnAttachmentPointIsTheCornerAndThenTheNearestEndOfItsEdgeOrFace)
{
    const TsDbObjectId h = addId(new TsFwHVRefId(DbRef__TsFwBodyId(bodyId), corner, kOnXY, TsFwHVRefId::kHorizontal));
    const TsDbObjectId v = addId(new TsFwHVRefId(DbRef__TsFwBodyId(bodyId), corner, kOnXY, TsFwHVRefId::kVertical));
    const auto* hv = TsFwHVRefId::cast(tsmePeekObject(h));
    EXPECT_FALSE(hv->edge().isEmptyDescriptor());
    // The two types keep different edges at the corner.
    EXPECT_EQ(hv->isEqual(DbRef__TsFwDepId(v)), 0);
    EXPECT_EQ(hv->isEqual(DbRef__TsFwDepId(
                  addId(new TsFwHVRefId(DbRef__TsFwBodyId(bodyId), corner, kOnXY, TsFwHVRefId::kHorizontal)))),
              1);
    // The start value differs from the corner in every coordinate, so a call that left p untouched
    // would fail. The answer keeps z = 10: it is the model point, not its projection onto the z =
    // 0 sketch.
    position p(9, 1, 0);
    ASSERT_EQ(hv->getTarget(kOnXY, &p, 0), Fw::eOk);
    EXPECT_LT((p - position(10, 0, 10)).len(), 1e-6);

    // Filed and read back, the type included.
    TsDbDwgFiler out(TsDb::kFileFiler);
    ASSERT_EQ(TsFwHVRefId::cast(tsmePeekObject(v))->dwgOutFields(&out), Tsrn::eOk);
    TsDbDwgFiler in(TsDb::kFileFiler);
    in.setBuffer(out.buffer());
    TsFwHVRefId back;
    ASSERT_EQ(back.dwgInFields(&in, kCurrent), Tsrn::eOk);
    EXPECT_EQ(back.type(), TsFwHVRefId::kVertical);
    std::vector<std::uint8_t> bytes = out.buffer();
    // The read has to reject a last byte of 7, and the failed read must leave the type from the
    // earlier good one in place.
    bytes.back() = 7;
    TsDbDwgFiler bad(TsDb::kFileFiler);
    bad.setBuffer(bytes);
    EXPECT_NE(back.dwgInFields(&bad, kCurrent), Tsrn::eOk);
    EXPECT_EQ(back.type(), TsFwHVRefId::kVertical);

    drillCorner();
    computeAll({h});
    // Only the direct corner counts: the nearest end of the edge or face
    // left, seen in the sketch from the reference point, stands in.
    p = position(10, 0, 0);
    // Seen in the sketch, the drilled edges end at (8, 0) and (10, 2), both 2 away from the
    // reference point (10, 0). Distance alone cannot choose between them; the horizontal id is
    // expected to answer with the end of the edge along x.
    ASSERT_EQ(hv->getTarget(kOnXY, &p, 0), Fw::eOk);
    EXPECT_NEAR(p.x(), 8, 1e-6);
    EXPECT_NEAR(p.y(), 0, 1e-6);
}

TEST_F(HVRayRefIds, ARayRunsAlongItsEdgeFromTheCornerInEachSketch)
{
    EDGE* topFront = edgesAlong(0, 0, 10).at(0);
    struct Placement {
        const char* name;
        transf sketch;
        // Where the ray starts once the corner is gone: where the corner's
        // lost or kept edges pierce that sketch.
        position startAfter;
    };
    // The vertical edge through the corner, x = 10 and y = 0, meets z = 0 at (10, 0, 0). For the
    // sketch on y = 0 it is the line of the top right edge, x = 10 and z = 10, that meets the
    // plane, at (10, 0, 10).
    const Placement placements[] = {{"on z = 0", kOnXY, position(10, 0, 0)}, {"on y = 0", kOnXZ, position(10, 0, 10)}};
    std::vector<TsDbObjectId> ids;
    for (const Placement& pl : placements) {
        ids.push_back(addId(new TsFwRayRefId(DbRef__TsFwBodyId(bodyId), topFront, corner, pl.sketch)));
        straight line;
        ASSERT_EQ(TsFwRayRefId::cast(tsmePeekObject(ids.back()))->getTarget(pl.sketch, &line, 0), Fw::eOk);
        EXPECT_LT((line.root_point - position(10, 0, 10)).len(), 1e-6);
        // Only the line matters here: the absolute value accepts a ray running either way along x.
        EXPECT_NEAR(std::fabs(line.direction.x()), 1, 1e-9);
    }
    drillCorner();
    // ids was filled in the order of placements, so one index picks an id together with its own
    // sketch and expected start.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(placements[i].name);
        computeAll({ids[i]});
        straight line;
        ASSERT_EQ(TsFwRayRefId::cast(tsmePeekObject(ids[i]))->getTarget(placements[i].sketch, &line, 0), Fw::eOk);
        EXPECT_LT((line.root_point - placements[i].startAfter).len(), 1e-6);
        EXPECT_NEAR(std::fabs(line.direction.x()), 1, 1e-9);
    }
}

} // namespace
