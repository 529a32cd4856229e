// Vertex resolvers: every vertex of a drilled block named by its edges and
// found again after the block grows taller; filed, compared, and refused
// when damaged.
#include "NamingTestSupport.h"

#include "depid/VertexResolver.h"

#include <tsdb/TsDbDwgFiler.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

const TsFwVersion kCurrent(6, 0, 0, 3);

class VertexResolvers : public ::testing::Test, public NamingFixture {
protected:
    void SetUp() override
    {
        block = addBlock(10, 10, 10);
        ASSERT_EQ(update(), Fw::eOk);
    }
    DbRef__TsFwBodyId bodyRef() const { return DbRef__TsFwBodyId(bodyId); }
    std::vector<VERTEX*> vertices() const
    {
        std::vector<VERTEX*> out;
        for (ENTITY* v : body->entities(GK_VERTEX))
            out.push_back(static_cast<VERTEX*>(v));
        return out;
    }
    // Answers null if no vertex lies within 1e-6 of the point, so callers must ask for a corner
    // the block really has.
    VERTEX* vertexAt(const position& p) const
    {
        for (VERTEX* v : vertices())
            if ((v->coords() - p).len() < 1e-6)
                return v;
        return nullptr;
    }
    TsDbObjectId block;
};

TEST_F(VertexResolvers, EveryVertexOfADrilledBlockIsFoundAgainWhenTheBlockGrowsTaller)
{
    addCut(3, 4, 2, block);
    ASSERT_EQ(update(), Fw::eOk);
    std::vector<position> places;
    std::vector<VertexResolver> records;
    for (VERTEX* v : vertices()) {
        // Positions and resolvers are kept but no VERTEX pointers, since the vertices have to be
        // found afresh in the body after the block has changed.
        places.push_back(v->coords());
        records.emplace_back(bodyRef(), v);
        APOINT* p = nullptr;
        VERTEX* found = nullptr;
        EXPECT_EQ(records.back().compute(bodyRef(), p, found), Fw::eOk);
        EXPECT_EQ(found, v);
        EXPECT_EQ(p, v->geometry());
    }
    // The eight corners of the block and at least two vertices from the drilled hole.
    ASSERT_GE(records.size(), 10u);
    // A block corner: three edges, a general vertex.
    const VertexResolver corner(bodyRef(), vertexAt(position(0, 0, 0)));
    EXPECT_EQ(corner.recordCount(), 3);
    EXPECT_EQ(corner.kind(), VertexResolver::kGeneral);

    edit<FwTestBlockFeature>(block, [](FwTestBlockFeature& b) { b.sz = 15; });
    ASSERT_EQ(update(), Fw::eOk);
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        APOINT* p = nullptr;
        VERTEX* found = nullptr;
        ASSERT_EQ(records[i].compute(bodyRef(), p, found), Fw::eOk);
        // Heights grow from 10 to 15, so a vertex at z = 10 is wanted at 15 and one at z = 0
        // stays. The factor fits because the vertices lie at the bottom or the top of the block.
        const position want(places[i].x(), places[i].y(), places[i].z() * 1.5);
        EXPECT_LT((found->coords() - want).len(), 1e-6);
    }
}

TEST_F(VertexResolvers, AResolverFilesAndComparesByItsEdges)
{
    const VertexResolver a(bodyRef(), vertexAt(position(0, 0, 10)));
    const VertexResolver b(bodyRef(), vertexAt(position(10, 0, 10)));
    EXPECT_TRUE(a.isEqual(a));
    EXPECT_FALSE(a.isEqual(b));
    for (const TsDb::FilerType kind : {TsDb::kFileFiler, TsDb::kUndoFiler, TsDb::kDeepCloneFiler, TsDb::kIdFiler}) {
        SCOPED_TRACE(kind);
        TsDbDwgFiler out(kind);
        ASSERT_EQ(a.dwgOutFields(&out), Tsrn::eOk);
        TsDbDwgFiler in(kind);
        in.setBuffer(out.buffer());
        VertexResolver back;
        // For these two kinds the reader starts as a copy of a, so the comparison shows that
        // reading leaves the record intact, not that the stream holds all of it.
        if (kind == TsDb::kIdFiler || kind == TsDb::kDeepCloneFiler)
            back = a;
        ASSERT_EQ(back.dwgInFields(&in, kCurrent), Tsrn::eOk);
        // The read must use up exactly what was written; a byte too many or too few would put
        // whatever follows in a drawing out of step.
        EXPECT_EQ(in.tell(), in.size());
        EXPECT_TRUE(back.isEqual(a));
    }
}

TEST_F(VertexResolvers, ADamagedRecordIsRefusedAndChangesNothing)
{
    const VertexResolver a(bodyRef(), vertexAt(position(0, 0, 10)));
    TsDbDwgFiler out(TsDb::kFileFiler);
    ASSERT_EQ(a.dwgOutFields(&out), Tsrn::eOk);
    const std::vector<std::uint8_t> good = out.buffer();
    const struct {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    } cases[] = {
        {"no edges",
         [](std::vector<std::uint8_t>& b) {
             // Five zero bytes: a count of zero edges with a byte left after it. The other cases
             // change the high byte of the count, change the kind in the last byte, or cut two
             // bytes off the end.
             b = {0, 0, 0, 0, 0};
         }},
        {"count past the bytes left", [](std::vector<std::uint8_t>& b) { b[3] = 0x40; }},
        {"unknown kind", [](std::vector<std::uint8_t>& b) { b.back() = 9; }},
        {"truncated", [](std::vector<std::uint8_t>& b) { b.resize(b.size() - 2); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case damages a fresh copy, so the cases do not add up.
        std::vector<std::uint8_t> bytes = good;
        k.damage(bytes);
        TsDbDwgFiler in(TsDb::kFileFiler);
        in.setBuffer(bytes);
        // Starts out equal to a, so the comparison after the refused read shows whether fields
        // were overwritten before the damage was noticed.
        VertexResolver back = a;
        EXPECT_NE(back.dwgInFields(&in, kCurrent), Tsrn::eOk);
        EXPECT_TRUE(back.isEqual(a));
    }
}

} // namespace
