// The dependency-id base on a face id in a drawing: its graph inputs, the
// compute contract, filing through every filer kind and version gate, damaged
// records, and the upgrades after reading older drawings.
#include "NamingTestSupport.h"

#include "depmgr/TsFwComputeAsNormalContext.h"
#include "depmgr/TsFwDepEdgeSecondaryDepId.h"

#include <tsdb/TsDbDwgFiler.h>

#include <gtest/gtest.h>

namespace {

const TsFwVersion kCurrent(6, 0, 0, 3);

class DepIdBase : public ::testing::Test, public NamingFixture {
protected:
    void SetUp() override
    {
        block = addBlock(10, 10, 10);
        hole = addCut(3, 5, 1, block);
        ASSERT_EQ(update(), Fw::eOk);
        top = addFaceId(planarFaces(2, 10).at(0));
    }
    // The input connections of a node: (input, through a secondary edge).
    std::vector<std::pair<TsDbObjectId, bool>> inputs(const TsDbObjectId& id) const
    {
        std::vector<std::pair<TsDbObjectId, bool>> out;
        for (const TsMeDGrConnection& c : tsmePeekNode(id)->predecessorConnections())
            out.emplace_back(c.node, TsFwDepEdgeSecondaryDepId::cast(tsmePeekObject(c.edge)) != nullptr);
        return out;
    }
    Fw::Status computeTop()
    {
        Fw::Status st = Fw::eGenericError;
        withNode(top, [&](TsFwDepNode* n) { st = n->compute(TsFwComputeAsNormalContext::defaultContext()); });
        return st;
    }
    static TsDbDwgFiler reader(const TsDbDwgFiler& written)
    {
        TsDbDwgFiler r(written.filerType());
        r.setBuffer(written.buffer());
        return r;
    }
    TsDbObjectId block, hole, top;
};

TEST_F(DepIdBase, OwnFeatureIsADirectInputAndNeighboursComeThroughSecondaryEdges)
{
    // The top's own name is the block's; the hole's wall borders its inner loop.
    const auto in = inputs(top);
    ASSERT_EQ(in.size(), 2u);
    EXPECT_EQ(in[0], std::make_pair(block, false));
    EXPECT_EQ(in[1], std::make_pair(hole, true));
    // The inputs know the id back.
    TsMeDGrNodeTsMeDbRefArray succ;
    tsmePeekNode(hole)->getSuccessors(TsMeDGraph::bIncludeEdgeNodes, succ);
    ASSERT_EQ(succ.length(), 1);
    EXPECT_EQ(succ[0].id(), top);
}

TEST_F(DepIdBase, ComputeFailsOnlyWhenEverySecondaryInputFailed)
{
    EXPECT_EQ(computeTop(), Fw::eOk);
    withNode(hole, [](TsFwDepNode* n) { n->setComputeFailed(); });
    EXPECT_EQ(computeTop(), Fw::ePredecessorsFailed);
    // A failed direct input is not the base contract's business.
    withNode(hole, [](TsFwDepNode* n) { n->clearComputeFailed(); });
    withNode(block, [](TsFwDepNode* n) { n->setComputeFailed(); });
    EXPECT_EQ(computeTop(), Fw::eOk);
}

TEST_F(DepIdBase, FaceIdsRoundTripThroughTheFilersThatCarryNames)
{
    const TsFwFaceId* original = peekFaceId(top);
    struct Case {
        TsDb::FilerType kind;
        bool names;
        bool body;
    };
    // Connected ids without outside dependents leave the body id to the clone.
    const Case cases[] = {{TsDb::kFileFiler, true, true},      {TsDb::kUndoFiler, true, true},
                          {TsDb::kIdFiler, true, false},       {TsDb::kDeepCloneFiler, true, false},
                          {TsDb::kWblockCloneFiler, true, false}, {TsDb::kCopyFiler, false, false},
                          {TsDb::kPageFiler, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("filer kind " + std::to_string(c.kind));
        TsDbDwgFiler out(c.kind);
        ASSERT_EQ(original->dwgOutFields(&out), Tsrn::eOk);
        TsDbDwgFiler in = reader(out);
        TsFwFaceId back;
        if (c.kind == TsDb::kIdFiler) // id translation re-reads a record of the same shape in place
            back = *original;
        ASSERT_EQ(back.dwgInFields(&in, kCurrent), Tsrn::eOk);
        EXPECT_EQ(back.faceResolver() == original->faceResolver(), c.names);
        EXPECT_EQ(back.getBodyId().id() == original->getBodyId().id(), c.body || c.kind == TsDb::kIdFiler);
        EXPECT_EQ(in.tell(), in.size());
    }
    // An id on its own carries its body id into a clone.
    TsFwFaceId alone(DbRef__TsFwBodyId(bodyId), planarFaces(2, 10).at(0));
    TsDbDwgFiler out(TsDb::kDeepCloneFiler);
    ASSERT_EQ(alone.dwgOutFields(&out), Tsrn::eOk);
    TsDbDwgFiler in = reader(out);
    TsFwFaceId back;
    ASSERT_EQ(back.dwgInFields(&in, kCurrent), Tsrn::eOk);
    EXPECT_EQ(back.getBodyId().id(), bodyId);
}

TEST_F(DepIdBase, OlderDrawingsHadTheSubclassBitsThreePlacesLower)
{
    struct Case {
        TsFwVersion version;
        std::uint32_t written, read;
    };
    const Case cases[] = {{TsFwVersion(4, 0, 0, 19), 0x100000, 0x800000},
                          {TsFwVersion(4, 0, 0, 19), 0x80000, 0x400000},
                          {TsFwVersion(4, 0, 0, 20), 0x100000, 0x100000}};
    for (const Case& c : cases) {
        TsFwFaceId id(DbRef__TsFwBodyId(bodyId), planarFaces(2, 10).at(0));
        id.setFlagWord(c.written);
        TsDbDwgFiler out(TsDb::kFileFiler);
        ASSERT_EQ(id.dwgOutFields(&out), Tsrn::eOk);
        if (c.read & TsFwFaceId::kHasEdgeId)
            out.writeSoftPointerId(TsDbObjectId()); // the edge reference such a record holds
        TsDbDwgFiler in = reader(out);
        TsFwFaceId back;
        ASSERT_EQ(back.dwgInFields(&in, c.version), Tsrn::eOk);
        EXPECT_EQ(back.flagWord(), c.read) << std::hex << c.written;
        EXPECT_EQ(in.tell(), in.size());
    }
}

TEST_F(DepIdBase, AnEdgeBitWithoutItsEdgeIdIsDroppedOnWriting)
{
    withNode(top, [](TsFwDepNode* n) { n->setFlagBitOn(TsFwFaceId::kHasEdgeId); });
    TsDbDwgFiler out(TsDb::kFileFiler);
    withNode(top, [&](TsFwDepNode* n) { ASSERT_EQ(n->dwgOutFields(&out), Tsrn::eOk); });
    EXPECT_FALSE(peekFaceId(top)->isFlagBitOn(TsFwFaceId::kHasEdgeId));
    TsDbDwgFiler in = reader(out);
    TsFwFaceId back;
    ASSERT_EQ(back.dwgInFields(&in, kCurrent), Tsrn::eOk);
    EXPECT_EQ(in.tell(), in.size());
}

TEST_F(DepIdBase, DamagedRecordsAreRefusedAndChangeNothing)
{
    const TsFwFaceId* original = peekFaceId(top);
    TsDbDwgFiler out(TsDb::kFileFiler);
    ASSERT_EQ(original->dwgOutFields(&out), Tsrn::eOk);
    // Cut short.
    std::vector<std::uint8_t> bytes = out.buffer();
    bytes.resize(bytes.size() - 6);
    TsDbDwgFiler in(TsDb::kFileFiler);
    in.setBuffer(bytes);
    TsFwFaceId back;
    EXPECT_NE(back.dwgInFields(&in, kCurrent), Tsrn::eOk);

    // A loop count the record cannot hold, and a count that differs from the
    // record an id translation re-reads in place.
    TsFwFaceIdResolver resolver = original->faceResolver();
    for (TsDb::FilerType kind : {TsDb::kFileFiler, TsDb::kIdFiler}) {
        TsDbDwgFiler bad(kind);
        bad.writeUInt32(kind == TsDb::kFileFiler ? 0x7fffffffu : 7u);
        bad.writeUInt32(0);
        TsDbDwgFiler badIn = reader(bad);
        EXPECT_NE(resolver.dwgInFields(&badIn, kCurrent), Tsrn::eOk);
        EXPECT_TRUE(resolver == original->faceResolver());
    }
}

TEST_F(DepIdBase, UpgradesAfterReadingFollowTheDrawingVersion)
{
    // Drawings before 2.0.0.14 made no secondary edges: reading one makes them.
    for (const auto& [version, gains] : {std::pair{TsFwVersion(2, 0, 0, 13), true}, {TsFwVersion(2, 0, 0, 14), false}}) {
        withNode(top, [&](TsFwDepNode* n) {
            n->disconnectNode();
            static_cast<TsFwFaceId*>(n)->postRestore(version);
        });
        EXPECT_EQ(inputs(top).size(), gains ? 2u : 0u);
    }

    // Up to 4.0.0.20 an id with dependants loses the outside-dependents bit.
    const TsDbObjectId user = addNode();
    ASSERT_EQ(connect(user, top), Fw::eOk);
    for (const auto& [version, kept] : {std::pair{TsFwVersion(4, 0, 0, 20), false}, {TsFwVersion(4, 0, 0, 21), true}}) {
        withNode(top, [&](TsFwDepNode* n) {
            n->setExternalDependents();
            static_cast<TsFwFaceId*>(n)->postRestore(version);
        });
        EXPECT_EQ(peekFaceId(top)->hasExternalDependents(), kept);
        // Needs-compute is marked only while outside dependents remain.
        EXPECT_EQ(peekFaceId(top)->needsCompute(), kept);
        withNode(top, [](TsFwDepNode* n) { n->postCompute(); });
    }
}

} // namespace
