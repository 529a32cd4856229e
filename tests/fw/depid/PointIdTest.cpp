// Point ids on a block corner and on the rim of a hole, found again after
// the model changes, highlighted with a marker, filed and refused when
// damaged.
#include "NamingTestSupport.h"

#include "depid/TsFwPointId.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsrn/TsEdDisplay.h>

#include <gtest/gtest.h>

namespace {

// Passed to dwgInFields, which has to be told the version of the data it reads; dwgOutFields takes
// none.
const TsFwVersion kCurrent(6, 0, 0, 3);

class PointIds : public ::testing::Test, public NamingFixture {
protected:
    // The hole is centred at (3, 4) with radius 2, so it spans x 1 to 5 and y 2 to 6. It lies well
    // inside the top face and its rim is a full circle.
    void SetUp() override
    {
        block = addBlock(10, 10, 10);
        hole = addCut(3, 4, 2, block);
        ASSERT_EQ(update(), Fw::eOk);
    }
    // Returns the first vertex that passes the test, or null when none does, so callers must check
    // before using it.
    VERTEX* vertexWhere(const std::function<bool(const position&)>& test) const
    {
        for (ENTITY* v : body->entities(GK_VERTEX))
            if (test(static_cast<VERTEX*>(v)->coords()))
                return static_cast<VERTEX*>(v);
        return nullptr;
    }
    TsDbObjectId addPointId(VERTEX* v)
    {
        auto* id = new TsFwPointId(DbRef__TsFwBodyId(bodyId), v);
        EXPECT_NE(id->addToDatabase(1, db, 1, nullptr), nullptr);
        // The object id is read while the object is still open. After close() the tests go through
        // this id and no longer use the raw pointer.
        const TsDbObjectId out = id->objectId();
        id->close();
        return out;
    }
    const TsFwPointId* peek(const TsDbObjectId& id) const { return TsFwPointId::cast(tsmePeekObject(id)); }
    position at(const TsDbObjectId& id) const
    {
        VERTEX* v = nullptr;
        EXPECT_EQ(peek(id)->getTarget(v), Fw::eOk);
        // When nothing is found, a position far from the model makes the caller's distance check
        // fail without touching a null vertex.
        return v != nullptr ? v->coords() : position(1e9, 1e9, 1e9);
    }
    TsDbObjectId block, hole;
};

TEST_F(PointIds, ACornerAndAHoleRimPointFollowTheModel)
{
    VERTEX* corner = vertexWhere([](const position& p) { return (p - position(10, 0, 10)).len() < 1e-6; });
    // The hole's rim at the top: a vertex on its circle.
    VERTEX* rim = vertexWhere([](const position& p) {
        return std::fabs(p.z() - 10) < 1e-6 && std::fabs(std::hypot(p.x() - 3, p.y() - 4) - 2) < 1e-6;
    });
    ASSERT_NE(corner, nullptr);
    ASSERT_NE(rim, nullptr);
    const TsDbObjectId c = addPointId(corner), r = addPointId(rim);
    // Copied by value before the edits, because the vertices picked here are not used again once
    // update() has run.
    const position rimBefore = rim->coords();
    APOINT* point = nullptr;
    // This overload hands out the vertex's point geometry, expected to be the same object and not
    // an equal copy.
    ASSERT_EQ(peek(c)->getTarget(point), Fw::eOk);
    EXPECT_EQ(point, corner->geometry());

    edit<FwTestBlockFeature>(block, [](FwTestBlockFeature& b) {
        b.sx = 12;
        b.sz = 15;
    });
    // The centre moves from x = 3 to x = 5, so the rim point must shift by 2 in x and keep its y.
    // The hole then spans x 3 to 7, still inside the block, and the top has risen to z = 15.
    edit<FwTestCutFeature>(hole, [](FwTestCutFeature& h) { h.x = 5; });
    ASSERT_EQ(update(), Fw::eOk);
    EXPECT_LT((at(c) - position(12, 0, 15)).len(), 1e-6);
    EXPECT_LT((at(r) - position(rimBefore.x() + 2, rimBefore.y(), 15)).len(), 1e-6);
    EXPECT_EQ(peek(c)->isEqual(DbRef__TsFwDepId(c)), 1);
    EXPECT_EQ(peek(c)->isEqual(DbRef__TsFwDepId(r)), 0);

    // Highlighting draws the marker, on and off alike.
    TsEdDisplay::instance().clear();
    // The display was cleared just before, so the count of 2 below is one drawing for each of the
    // two calls.
    withNode(c, [](TsFwDepNode* n) {
        EXPECT_EQ(static_cast<TsFwPointId*>(n)->highlightTarget(1), 1);
        EXPECT_EQ(static_cast<TsFwPointId*>(n)->highlightTarget(0), 1);
    });
    EXPECT_EQ(TsEdDisplay::instance().count("grvecs"), 2);

    // Excluded, it answers so without looking.
    withNode(c, [](TsFwDepNode* n) { n->setFlagBitOn(TsFwDepNode::kExcluded); });
    // Starts as null and must stay null, since an excluded id reports its status without handing
    // out a vertex. This comes last because the flag stops the id from resolving.
    VERTEX* v = nullptr;
    EXPECT_EQ(peek(c)->getTarget(v), Fw::eNodeExcluded);
    EXPECT_EQ(v, nullptr);
}

TEST_F(PointIds, APointIdFilesItsResolverAndRefusesADamagedOne)
{
    VERTEX* corner = vertexWhere([](const position& p) { return (p - position(0, 10, 0)).len() < 1e-6; });
    const TsDbObjectId c = addPointId(corner);
    TsDbDwgFiler out(TsDb::kFileFiler);
    ASSERT_EQ(peek(c)->dwgOutFields(&out), Tsrn::eOk);
    TsDbDwgFiler in(TsDb::kFileFiler);
    in.setBuffer(out.buffer());
    TsFwPointId back;
    ASSERT_EQ(back.dwgInFields(&in, kCurrent), Tsrn::eOk);
    // The object read back was never added to the database, so its resolver is compared directly
    // and no target is looked up.
    EXPECT_TRUE(back.resolver().isEqual(peek(c)->resolver()));

    // The resolver's kind byte, last, names no kind.
    std::vector<std::uint8_t> bytes = out.buffer();
    bytes.back() = 77;
    TsDbDwgFiler bad(TsDb::kFileFiler);
    // Apart from the last byte these are the bytes just read successfully, so a refusal can only
    // come from that byte.
    bad.setBuffer(bytes);
    TsFwPointId damaged;
    EXPECT_NE(damaged.dwgInFields(&bad, kCurrent), Tsrn::eOk);
    // A refused read must not leave a partly filled resolver behind: it holds no records.
    EXPECT_EQ(damaged.resolver().recordCount(), 0);
}

} // namespace
