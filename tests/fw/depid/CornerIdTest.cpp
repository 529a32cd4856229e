// Corner ids on block corners and pocket corners: found again directly, and
// once the corner is drilled away, worked out from its edges' lines or from
// three of its faces' surfaces in the sketch plane.
#include "NamingTestSupport.h"

#include "depid/TsFwCornerId.h"
#include "depmgr/TsFwComputeAsNormalContext.h"

#include <tsdb/TsDbDwgFiler.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const TsFwVersion kCurrent(7, 0, 0, 5);

struct Placement {
    const char* name;
    transf sketch;
    position expected;
};

class CornerIds : public ::testing::Test, public NamingFixture {
protected:
    void SetUp() override
    {
        block = addBlock(10, 10, 10);
        ASSERT_EQ(update(), Fw::eOk);
    }
    VERTEX* vertexAt(const position& p) const
    {
        for (ENTITY* v : body->entities(GK_VERTEX))
            if ((static_cast<VERTEX*>(v)->geometry()->coords() - p).len() < 1e-6)
                return static_cast<VERTEX*>(v);
        return nullptr;
    }
    TsDbObjectId add(VERTEX* v)
    {
        auto* id = new TsFwCornerId(DbRef__TsFwBodyId(bodyId), v);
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
    static const TsFwCornerId* peek(const TsDbObjectId& id) { return TsFwCornerId::cast(tsmePeekObject(id)); }
    TsDbObjectId block;
};

TEST_F(CornerIds, BlockAndPocketCornersAreFoundAgainAndFiled)
{
    const TsDbObjectId pocket = addCut(5, 5, 1, block, true);
    edit<FwTestCutFeature>(pocket, [](FwTestCutFeature& c) { c.pocket = true; });
    ASSERT_EQ(update(), Fw::eOk);
    const TsDbObjectId outer = add(vertexAt(position(10, 10, 10))), inner = add(vertexAt(position(4, 4, 10)));
    EXPECT_EQ(peek(outer)->corner().edges().size(), 3u);
    edit<FwTestBlockFeature>(block, [](FwTestBlockFeature& b) { b.sz = 12; });
    edit<FwTestCutFeature>(pocket, [](FwTestCutFeature& c) { c.r = 2; });
    ASSERT_EQ(update(), Fw::eOk);
    ASSERT_EQ(computeId(outer), Fw::eOk);
    ASSERT_EQ(computeId(inner), Fw::eOk);
    position p;
    ASSERT_EQ(peek(outer)->getTarget(&p, 0), Fw::eOk);
    EXPECT_LT((p - position(10, 10, 12)).len(), 1e-6);
    ASSERT_EQ(peek(inner)->getTarget(&p, 0), Fw::eOk);
    EXPECT_LT((p - position(3, 3, 12)).len(), 1e-6);
    EXPECT_EQ(peek(outer)->isEqual(DbRef__TsFwDepId(inner)), 0);
    EXPECT_EQ(peek(outer)->isEqual(DbRef__TsFwDepId(outer)), 1);

    // Saved and read back: the same corner without a compute; cut short: refused.
    TsDbDwgFiler out(TsDb::kFileFiler);
    ASSERT_EQ(peek(inner)->dwgOutFields(&out), Tsrn::eOk);
    TsDbDwgFiler in(TsDb::kFileFiler);
    in.setBuffer(out.buffer());
    TsFwCornerId back;
    ASSERT_EQ(back.dwgInFields(&in, kCurrent), Tsrn::eOk);
    ASSERT_EQ(back.getTarget(&p, 0), Fw::eOk);
    EXPECT_LT((p - position(3, 3, 12)).len(), 1e-6);
    EXPECT_TRUE(back.corner() == peek(inner)->corner());
    std::vector<std::uint8_t> bytes = out.buffer();
    bytes.resize(bytes.size() - 5);
    TsDbDwgFiler shortIn(TsDb::kFileFiler);
    shortIn.setBuffer(bytes);
    TsFwCornerId damaged;
    EXPECT_NE(damaged.dwgInFields(&shortIn, kCurrent), Tsrn::eOk);
    EXPECT_EQ(damaged.corner().status(), FwDepId::eNotFound);
}

TEST_F(CornerIds, ADrilledAwayCornerIsWorkedOutInTheSketchPlane)
{
    const TsDbObjectId id = add(vertexAt(position(0, 0, 10)));
    // A hole takes the corner and its vertical edge; the two top edges stay, shorter.
    addCut(0, 0, 2, block);
    ASSERT_EQ(update(), Fw::eOk);
    ASSERT_EQ(vertexAt(position(0, 0, 10)), nullptr);
    ASSERT_EQ(computeId(id), Fw::eOk);
    EXPECT_EQ(peek(id)->corner().status(), FwDepId::eIndirectResolution);
    position untouched(7, 7, 7);
    EXPECT_EQ(peek(id)->getTarget(&untouched, 0), FwDepId::eNotFound);
    EXPECT_LT((untouched - position(7, 7, 7)).len(), 1e-12);

    const Placement placements[] = {
        // The lost vertical edge (where its two sides still meet) pierces a sketch on z = 0.
        {"on z = 0", coordinate_transf(position(0, 0, 0), unit_vector(1, 0, 0), unit_vector(0, 1, 0)),
         position(0, 0, 0)},
        // The top edge along y pierces a sketch on y = 0.
        {"on y = 0", coordinate_transf(position(0, 0, 0), unit_vector(1, 0, 0), unit_vector(0, 0, 1)),
         position(0, 0, 10)},
        // No edge stands across a tilted sketch: three faces' surfaces meet at the corner.
        {"tilted", coordinate_transf(position(0, 0, 10), unit_vector(1, 0, 0), unit_vector(0, 1, -1)),
         position(0, 0, 10)},
    };
    for (const Placement& pl : placements) {
        SCOPED_TRACE(pl.name);
        position p;
        ASSERT_EQ(peek(id)->getTarget(pl.sketch, &p, 0), Fw::eOk);
        EXPECT_LT((p - pl.expected).len(), 1e-6);
    }
}

} // namespace
