// Edge descriptors: recorded on every edge of a drilled block and re-found
// after the block grows, edges of one kind between the same names told apart
// by their position, and the record filed, compared and refused when damaged.
#include "NamingTestSupport.h"

#include "depid/EdgeDescriptor.h"

#include <tsdb/TsDbDwgFiler.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

const TsFwVersion kCurrent(6, 0, 0, 3);

class EdgeDescriptors : public ::testing::Test, public NamingFixture {
protected:
    void SetUp() override
    {
        block = addBlock(10, 10, 10);
        ASSERT_EQ(update(), Fw::eOk);
    }
    DbRef__TsFwBodyId bodyRef() const { return DbRef__TsFwBodyId(bodyId); }
    // The edge on the curve (the first one).
    EDGE* edgeOn(const CURVE* curve) const
    {
        for (ENTITY* e : body->entities(GK_EDGE))
            if (static_cast<EDGE*>(e)->geometry() == curve)
                return static_cast<EDGE*>(e);
        return nullptr;
    }
    static EdgeDescriptor fileCopy(const EdgeDescriptor& d, TsDb::FilerType kind,
                                   std::vector<std::uint8_t>* bytes = nullptr)
    {
        TsDbDwgFiler out(kind);
        EXPECT_EQ(d.dwgOutFields(&out), Tsrn::eOk);
        if (bytes != nullptr)
            *bytes = out.buffer();
        TsDbDwgFiler in(kind);
        in.setBuffer(out.buffer());
        // Clones and id translation read into a copy of the source: they carry
        // only the owner and the names.
        EdgeDescriptor back;
        if (kind != TsDb::kFileFiler && kind != TsDb::kUndoFiler)
            back = d;
        EXPECT_EQ(back.dwgInFields(&in, kCurrent), Tsrn::eOk);
        EXPECT_EQ(in.tell(), in.size());
        return back;
    }
    TsDbObjectId block;
};

TEST_F(EdgeDescriptors, EveryEdgeOfADrilledBlockIsFoundAgainWhenTheBlockGrowsTaller)
{
    addCut(5, 5, 2, block);
    ASSERT_EQ(update(), Fw::eOk);
    std::vector<position> mids;
    std::vector<EdgeDescriptor> records;
    for (ENTITY* e : body->entities(GK_EDGE)) {
        auto* edge = static_cast<EDGE*>(e);
        mids.push_back(edge_mid_pos(edge));
        records.emplace_back(bodyRef(), edge);
        EXPECT_FALSE(records.back().isEmptyDescriptor());
        CURVE* c = nullptr;
        EXPECT_EQ(records.back().resolve(bodyRef(), c), Fw::eOk);
        EXPECT_EQ(c, edge->geometry());
    }
    ASSERT_GE(records.size(), 14u);
    // Every edge of the block is alone of its kind between its two faces.
    EXPECT_EQ(records[0].index(), -1);

    // Every mid point keeps x and y; z scales with the height.
    edit<FwTestBlockFeature>(block, [](FwTestBlockFeature& b) { b.sz = 15; });
    ASSERT_EQ(update(), Fw::eOk);
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        CURVE* c = nullptr;
        ASSERT_EQ(records[i].resolve(bodyRef(), c), Fw::eOk);
        const position m = edge_mid_pos(edgeOn(c));
        EXPECT_NEAR(m.x(), mids[i].x(), 1e-6);
        EXPECT_NEAR(m.y(), mids[i].y(), 1e-6);
        EXPECT_NEAR(m.z(), mids[i].z() * 1.5, 1e-6);
    }
}

TEST_F(EdgeDescriptors, EdgesOfOneKindBetweenTheSameNamesAreToldApartByPosition)
{
    // The four walls of a square pocket carry one name: their top edges meet
    // the same two names and are all straight and convex.
    const TsDbObjectId pocket = addCut(5, 5, 1, block, true);
    edit<FwTestCutFeature>(pocket, [](FwTestCutFeature& c) {
        c.pocket = true;
        c.oneName = true;
    });
    ASSERT_EQ(update(), Fw::eOk);
    std::vector<EDGE*> tops;
    for (double at : {4.0, 6.0}) {
        tops.push_back(edgesAlong(1, at, 10).at(0));
        tops.push_back(edgesAlong(0, at, 10).at(0));
    }
    std::vector<EdgeDescriptor> records;
    for (EDGE* e : tops) {
        records.emplace_back(bodyRef(), e);
        EXPECT_GE(records.back().index(), 0);
        CURVE* c = nullptr;
        std::vector<CURVE*> candidates;
        ASSERT_EQ(records.back().resolve(bodyRef(), c, &candidates), Fw::eOk);
        EXPECT_EQ(c, e->geometry());
        EXPECT_EQ(candidates.size(), 4u);
    }
    for (std::size_t i = 0; i < records.size(); ++i)
        for (std::size_t j = 0; j < records.size(); ++j)
            EXPECT_EQ(records[i].isEqual(records[j]), i == j) << i << " " << j;

    // A position past the edges there are: the first common curve, flagged.
    std::vector<std::uint8_t> bytes;
    fileCopy(records[0], TsDb::kFileFiler, &bytes);
    bytes.back() = 9;
    TsDbDwgFiler in(TsDb::kFileFiler);
    in.setBuffer(bytes);
    EdgeDescriptor past;
    ASSERT_EQ(past.dwgInFields(&in, kCurrent), Tsrn::eOk);
    CURVE* c = nullptr;
    std::vector<CURVE*> candidates;
    EXPECT_EQ(past.resolve(bodyRef(), c, &candidates), FwDepId::eAmbiguousMatch);
    ASSERT_FALSE(candidates.empty());
    EXPECT_EQ(c, candidates[0]);
}

TEST_F(EdgeDescriptors, ARecordFilesWithItsNamesAndARecordWithoutFacesFindsNothing)
{
    const TsDbObjectId hole = addCut(5, 5, 2, block);
    ASSERT_EQ(update(), Fw::eOk);
    // The top circle of the hole: the block's top and the hole's wall.
    EDGE* circle = nullptr;
    for (ENTITY* e : body->entities(GK_EDGE))
        if (std::fabs(edge_mid_pos(static_cast<EDGE*>(e)).z() - 10) < 1e-6 &&
            static_cast<EDGE*>(e)->geometry()->equation().type() == ellipse_type)
            circle = static_cast<EDGE*>(e);
    ASSERT_NE(circle, nullptr);
    const EdgeDescriptor d(bodyRef(), circle);
    for (const TsDb::FilerType kind : {TsDb::kFileFiler, TsDb::kUndoFiler, TsDb::kDeepCloneFiler, TsDb::kIdFiler}) {
        SCOPED_TRACE(kind);
        const EdgeDescriptor back = fileCopy(d, kind);
        EXPECT_TRUE(back.isEqual(d));
        EXPECT_EQ(back.faceIds1().length(), d.faceIds1().length());
    }
    // Read from a file it has no owner: the block and the hole, which name
    // its two faces, are its inputs.
    TsFwFeatureTsMeDbRefSet inputs;
    fileCopy(d, TsDb::kFileFiler).getDependencyGraphConnections(inputs, nullptr);
    EXPECT_TRUE(inputs.contains(block));
    EXPECT_TRUE(inputs.contains(hole));
    // Without the hole's names nothing is found.
    EdgeDescriptor cut = d;
    cut.removeFeature(DbRef__TsFwFeature(hole));
    EXPECT_TRUE(cut.isEmptyDescriptor());
    CURVE* c = nullptr;
    EXPECT_EQ(cut.resolve(bodyRef(), c), FwDepId::eNotFound);
    EXPECT_EQ(c, nullptr);
}

TEST_F(EdgeDescriptors, ADamagedRecordIsRefusedAndChangesNothing)
{
    const EdgeDescriptor d(bodyRef(), edgesAlong(0, 0, 10).at(0));
    std::vector<std::uint8_t> good;
    fileCopy(d, TsDb::kFileFiler, &good);
    const struct {
        const char* what;
        void (*damage)(std::vector<std::uint8_t>&);
    } cases[] = {
        {"truncated", [](std::vector<std::uint8_t>& b) { b.resize(b.size() - 3); }},
        {"count past the bytes left", [](std::vector<std::uint8_t>& b) { b[0] = b[1] = 0x7f; }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<std::uint8_t> bytes = good;
        k.damage(bytes);
        TsDbDwgFiler in(TsDb::kFileFiler);
        in.setBuffer(bytes);
        EdgeDescriptor back = d;
        EXPECT_NE(back.dwgInFields(&in, kCurrent), Tsrn::eOk);
        EXPECT_TRUE(back.isEqual(d));
    }
}

} // namespace
