// Edge ids re-found after upstream edits, told apart by their vertices and
// their last place, filed through the filers that carry names; and the face
// id that keeps an edge id to tell equally named faces apart.
#include "NamingTestSupport.h"

#include "depid/ATTRIB_OWNTAG.h"
#include "depid/TsFwEdgeId.h"
#include "depmgr/TsFwComputeAsInstanceContext.h"
#include "depmgr/TsFwDepNode.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsge/TsGeMatrix3d.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

const TsFwVersion kCurrent(6, 0, 0, 3);

class EdgeIds : public ::testing::Test, public NamingFixture {
protected:
    void SetUp() override
    {
        block = addBlock(10, 10, 10);
        ASSERT_EQ(update(), Fw::eOk);
    }
    TsDbObjectId addEdgeId(EDGE* edge)
    {
        auto* id = new TsFwEdgeId(DbRef__TsFwBodyId(bodyId), edge);
        EXPECT_NE(id->addToDatabase(1, db, 1, nullptr), nullptr);
        const TsDbObjectId out = id->objectId();
        id->close();
        return out;
    }
    Fw::Status edgeTarget(const TsDbObjectId& id, EDGE*& edge) const
    {
        return TsFwEdgeId::cast(tsmePeekObject(id))->getTarget(edge, 0);
    }
    // A copy of the id whose last choice is the other candidate and, unless
    // kept, whose last place is nowhere near: only the other evidence decides.
    TsFwEdgeId misled(const TsDbObjectId& id, bool keepPlace) const
    {
        const TsFwEdgeId* original = TsFwEdgeId::cast(tsmePeekObject(id));
        TsDbDwgFiler out(TsDb::kUndoFiler), base(TsDb::kUndoFiler);
        EXPECT_EQ(original->dwgOutFields(&out), Tsrn::eOk);
        EXPECT_EQ(original->TsFwDepId::dwgOutFields(&base), Tsrn::eOk);
        std::vector<std::uint8_t> bytes = out.buffer();
        bytes[base.buffer().size()] ^= 1;
        if (!keepPlace)
            for (int k = 0; k < 3; ++k) {
                const double far = 100;
                std::memcpy(bytes.data() + bytes.size() - 24 + 8 * k, &far, 8);
            }
        TsDbDwgFiler in(TsDb::kUndoFiler);
        in.setBuffer(bytes);
        TsFwEdgeId copy;
        EXPECT_EQ(copy.dwgInFields(&in, kCurrent), Tsrn::eOk);
        EXPECT_NE(copy.lastIndex(), original->lastIndex());
        return copy;
    }
    static TsDbDwgFiler reader(const TsDbDwgFiler& written)
    {
        TsDbDwgFiler r(written.filerType());
        r.setBuffer(written.buffer());
        return r;
    }
    TsDbObjectId block;
};

TEST_F(EdgeIds, AnEdgeIsRecordedByItsFacesAndTheFacesAroundItsEnds)
{
    // The edge where the top meets the side y = 0: the two faces come first,
    // then the third face at each end (x = 0 and x = 10).
    const std::vector<EDGE*> e = edgesAlong(0, 0, 10);
    ASSERT_EQ(e.size(), 1u);
    TsFwEdgeId id(DbRef__TsFwBodyId(bodyId), e[0]);
    ASSERT_EQ(id.lists().size(), 4u);
    for (const SurfaceIdResolverList& list : id.lists())
        EXPECT_EQ(list.length(), 1);
    EXPECT_EQ(id.startSequence().size(), 3u);
    EXPECT_EQ(id.endSequence().size(), 3u);
    EXPECT_TRUE(id.hasCachedMidPoint());
    EXPECT_NEAR(id.cachedMidPoint().x, 5, 1e-9);
    EXPECT_TRUE(id.isFlagBitOn(TsFwEdgeId::kConvexityRecorded));
    EXPECT_TRUE(id.isFlagBitOn(TsFwEdgeId::kConvex));
    // Only the two faces at the edge are its adjacent names.
    SurfaceIdResolverList adjacent;
    ASSERT_EQ(id.getSurfaceIdResolversOnAdjFaces(adjacent), Fw::eOk);
    ASSERT_EQ(adjacent.length(), 2);
    EXPECT_TRUE(adjacent[0] == id.lists()[0][0]);
    EXPECT_TRUE(adjacent[1] == id.lists()[1][0]);
    // The remembered place moves with the body.
    TsGeMatrix3d shift;
    shift.setToTranslation(TsGeVector3d(0, 0, 7));
    ASSERT_EQ(id.transformBy(shift), Fw::eOk);
    EXPECT_NEAR(id.cachedMidPoint().z, 17, 1e-9);
}

// An instance of a pattern: the edge on the face whose name carries the
// instance's parent features, where the remembered mid point moves with the
// instance; elsewhere, or for an instance no surface is named for, none.
TEST_F(EdgeIds, APatternInstanceEdgeLiesOnTheFaceNamedForItAtTheMovedMidPoint)
{
    EDGE* const recorded = edgesAlong(0, 0, 10).at(0);
    TsFwEdgeId id(DbRef__TsFwBodyId(bodyId), recorded);
    EDGE* e = nullptr;
    // The block's names carry no parent features: the instance with none is the block.
    const TsFwComputeAsInstanceContext itself(TsGeMatrix3d(), TsFwParentFeatureIdList(), false);
    ASSERT_EQ(id.getPatternInstanceTarget(e, 0, itself), Fw::eOk);
    EXPECT_EQ(e, recorded);
    TsGeMatrix3d down;
    down.setToTranslation(TsGeVector3d(0, 0, -3));
    TsFwParentFeatureIdList parents;
    parents.append(TsFwParentFeatureId(DbRef__TsFwFeature(block)));
    struct Case {
        const char* name;
        TsFwComputeAsInstanceContext context;
    };
    for (const Case& c : {Case{"moved off every edge", TsFwComputeAsInstanceContext(down, TsFwParentFeatureIdList(), false)},
                          Case{"no surface named for it", TsFwComputeAsInstanceContext(TsGeMatrix3d(), parents, false)}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(id.getPatternInstanceTarget(e, 0, c.context), FwDepId::eNotFound);
        EXPECT_EQ(e, nullptr);
    }
    id.setFlagBitOn(TsFwDepNode::kExcluded);
    EXPECT_EQ(id.getPatternInstanceTarget(e, 0, itself), Fw::eNodeExcluded);
}

TEST_F(EdgeIds, AnEdgeIsFoundAgainWhenTheBlockChangesSize)
{
    const TsDbObjectId id = addEdgeId(edgesAlong(0, 0, 10).at(0));
    edit<FwTestBlockFeature>(block, [](FwTestBlockFeature& b) {
        b.sx = 20;
        b.sz = 15;
    });
    ASSERT_EQ(update(), Fw::eOk);
    EDGE* e = nullptr;
    ASSERT_EQ(edgeTarget(id, e), Fw::eOk);
    EXPECT_EQ(e, edgesAlong(0, 0, 15).at(0));
    // The compute kept where the edge now is.
    EXPECT_NEAR(TsFwEdgeId::cast(tsmePeekObject(id))->cachedMidPoint().x, 10, 1e-9);
}

TEST_F(EdgeIds, EdgesBetweenTheSameTwoNamesAreToldApartByTheirEnds)
{
    // A slot through the block leaves two top pieces and two front pieces:
    // two edges meet the names "top" and "front"; their ends differ (the
    // block's side at one, the slot's wall at the other).
    const TsDbObjectId slot = addCut(5, 5, 1, block, true);
    ASSERT_EQ(update(), Fw::eOk);
    std::vector<EDGE*> front = edgesAlong(0, 0, 10);
    ASSERT_EQ(front.size(), 2u);
    EDGE* left = edge_mid_pos(front[0]).x() < 5 ? front[0] : front[1];
    const TsDbObjectId id = addEdgeId(left);
    EDGE* e = nullptr;
    ASSERT_EQ(edgeTarget(id, e), Fw::eOk);
    EXPECT_EQ(e, left);
    // Neither the last choice nor the last place decide here: the ends do.
    ASSERT_EQ(misled(id, false).getTarget(e, 0), Fw::eOk);
    EXPECT_EQ(e, left);

    // The slot moves: the left edge is shorter, its mid point elsewhere, and
    // still the one found.
    edit<FwTestCutFeature>(slot, [](FwTestCutFeature& c) { c.x = 3; });
    ASSERT_EQ(update(), Fw::eOk);
    ASSERT_EQ(edgeTarget(id, e), Fw::eOk);
    EXPECT_NEAR(edge_mid_pos(e).x(), 1, 1e-6);
}

TEST_F(EdgeIds, AnEdgeSplitByALaterCutGivesBothPiecesAndSaysSo)
{
    // A hole on the front top edge's middle notches it: the pieces x 0..4 and
    // 6..10 both lie between "top" and "front", one at each recorded end.
    const TsDbObjectId id = addEdgeId(edgesAlong(0, 0, 10).at(0));
    const TsDbObjectId hole = addCut(5, 0, 1, block);
    ASSERT_EQ(update(), Fw::eOk);
    const auto* edgeId = TsFwEdgeId::cast(tsmePeekObject(id));
    EDGE* e = nullptr;
    std::vector<EDGE*> pieces;
    EXPECT_EQ(edgeId->getTarget(e, 0, &pieces), FwDepId::eSeveralCandidates);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(e, pieces[0]);
    const double a = edge_mid_pos(pieces[0]).x(), b = edge_mid_pos(pieces[1]).x();
    EXPECT_NEAR(std::min(a, b), 2, 1e-6);
    EXPECT_NEAR(std::max(a, b), 8, 1e-6);

    // The hole moves off the edge: the edge is whole and found as it was.
    edit<FwTestCutFeature>(hole, [](FwTestCutFeature& c) { c.y = 5; });
    ASSERT_EQ(update(), Fw::eOk);
    ASSERT_EQ(edgeId->getTarget(e, 0, &pieces), Fw::eOk);
    EXPECT_TRUE(pieces.empty());
    EXPECT_NEAR(edge_mid_pos(e).x(), 5, 1e-6);
}

TEST_F(EdgeIds, EqualNamesAtBothEndsFallBackOnTheLastPlaceOfTheEdge)
{
    // The four walls of a square pocket carry one name: the top edges of the
    // walls meet the same names in the same order at every corner, so only
    // where each edge was, or the last choice, tells them apart.
    const TsDbObjectId pocket = addCut(5, 5, 1, block, true);
    edit<FwTestCutFeature>(pocket, [](FwTestCutFeature& c) {
        c.pocket = true;
        c.oneName = true;
    });
    ASSERT_EQ(update(), Fw::eOk);
    const std::vector<EDGE*> left = edgesAlong(1, 4, 10), right = edgesAlong(1, 6, 10);
    ASSERT_EQ(left.size(), 1u);
    ASSERT_EQ(right.size(), 1u);
    const TsDbObjectId l = addEdgeId(left[0]), r = addEdgeId(right[0]);
    EDGE* e = nullptr;
    ASSERT_EQ(edgeTarget(l, e), Fw::eOk);
    EXPECT_EQ(e, left[0]);
    ASSERT_EQ(edgeTarget(r, e), Fw::eOk);
    EXPECT_EQ(e, right[0]);
    // The place decides before the last choice; without it the choice does,
    // here a wrong one.
    ASSERT_EQ(misled(l, true).getTarget(e, 0), Fw::eOk);
    EXPECT_EQ(e, left[0]);
    ASSERT_EQ(misled(l, false).getTarget(e, 0), Fw::eOk);
    EXPECT_NE(e, left[0]);

    // Moved away from both old places: each keeps the choice it made last.
    edit<FwTestCutFeature>(pocket, [](FwTestCutFeature& c) { c.x = 6; });
    ASSERT_EQ(update(), Fw::eOk);
    ASSERT_EQ(edgeTarget(l, e), Fw::eOk);
    EXPECT_NEAR(edge_mid_pos(e).x(), 5, 1e-6);
    ASSERT_EQ(edgeTarget(r, e), Fw::eOk);
    EXPECT_NEAR(edge_mid_pos(e).x(), 7, 1e-6);
}

TEST_F(EdgeIds, RecordsRoundTripThroughTheFilersThatCarryNames)
{
    const TsDbObjectId id = addEdgeId(edgesAlong(0, 0, 10).at(0));
    const TsFwEdgeId* original = TsFwEdgeId::cast(tsmePeekObject(id));
    for (const TsDb::FilerType kind : {TsDb::kFileFiler, TsDb::kUndoFiler, TsDb::kDeepCloneFiler, TsDb::kIdFiler}) {
        SCOPED_TRACE(kind);
        TsDbDwgFiler out(kind);
        ASSERT_EQ(original->dwgOutFields(&out), Tsrn::eOk);
        TsDbDwgFiler in = reader(out);
        TsFwEdgeId back;
        if (kind == TsDb::kIdFiler) // re-read in place
            back = *original;
        ASSERT_EQ(back.dwgInFields(&in, kCurrent), Tsrn::eOk);
        EXPECT_EQ(in.tell(), in.size());
        EXPECT_TRUE(back.lists() == original->lists());
        EXPECT_EQ(back.startSequence(), original->startSequence());
        EXPECT_EQ(back.endSequence(), original->endSequence());
        EXPECT_EQ(back.cachedMidPoint().x, original->cachedMidPoint().x);
    }
}

TEST_F(EdgeIds, DamagedAndOlderRecordsAreRefusedAndChangeNothing)
{
    const TsDbObjectId id = addEdgeId(edgesAlong(0, 0, 10).at(0));
    const TsFwEdgeId* original = TsFwEdgeId::cast(tsmePeekObject(id));
    TsDbDwgFiler out(TsDb::kFileFiler);
    ASSERT_EQ(original->dwgOutFields(&out), Tsrn::eOk);
    const std::vector<std::uint8_t> good = out.buffer();
    // The record's own part starts after the base fields.
    TsDbDwgFiler base(TsDb::kFileFiler);
    ASSERT_EQ(original->TsFwDepId::dwgOutFields(&base), Tsrn::eOk);
    const std::size_t at = base.buffer().size();

    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        TsFwVersion version;
    };
    const Case cases[] = {
        {"truncated", [](std::vector<std::uint8_t>& b) { b.resize(b.size() - 5); }, kCurrent},
        {"older layout", [&](std::vector<std::uint8_t>& b) { b[at] = TsFwEdgeId::kOlderLayout; }, kCurrent},
        {"no marker before 4.0.0.13", [](std::vector<std::uint8_t>&) {}, TsFwVersion(4, 0, 0, 12)},
        {"sequence past the lists", [&](std::vector<std::uint8_t>& b) { b[b.size() - 24 - 1] = 200; }, kCurrent},
        {"mid point not a number",
         [](std::vector<std::uint8_t>& b) {
             const double nan = std::nan("");
             std::memcpy(b.data() + b.size() - 8, &nan, 8);
         },
         kCurrent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> bytes = good;
        c.damage(bytes);
        TsDbDwgFiler in(TsDb::kFileFiler);
        in.setBuffer(bytes);
        TsFwEdgeId back = *original;
        EXPECT_NE(back.dwgInFields(&in, c.version), Tsrn::eOk);
        EXPECT_TRUE(back.lists() == original->lists());
        EXPECT_EQ(back.endSequence(), original->endSequence());
    }
}

TEST_F(EdgeIds, AFaceNamedLikeAnotherKeepsAnEdgeIdThatTellsThemApart)
{
    // A square pocket whose four walls carry one name and border faces of
    // the same names: the record alone finds them all, the edge id picks the
    // one named.
    const TsDbObjectId pocket = addCut(5, 5, 1, block, true);
    edit<FwTestCutFeature>(pocket, [](FwTestCutFeature& c) {
        c.pocket = true;
        c.oneName = true;
    });
    ASSERT_EQ(update(), Fw::eOk);
    std::vector<FACE*> walls;
    for (int axis : {0, 1})
        for (double at : {4.0, 6.0})
            walls.push_back(planarFaces(axis, at).at(0));
    std::vector<TsDbObjectId> ids;
    for (FACE* wall : walls) {
        ids.push_back(addFaceId(wall));
        const TsFwFaceId* faceId = peekFaceId(ids.back());
        ENTITY_LIST candidates;
        ASSERT_EQ(faceId->getTarget(candidates), Fw::eOk);
        ASSERT_EQ(candidates.iteration_count(), 4);
        ASSERT_FALSE(faceId->edgeId().isNull());
        EXPECT_TRUE(faceId->isFlagBitOn(TsFwFaceId::kHasEdgeId));
        // The edge id is in the drawing and an input of the face id.
        EXPECT_TRUE(faceId->hasPredecessor(faceId->edgeId().id()));
    }
    for (std::size_t i = 0; i < walls.size(); ++i) {
        FACE* f = nullptr;
        ASSERT_EQ(target(ids[i], f), Fw::eOk);
        EXPECT_EQ(f, walls[i]);
    }
}


TEST_F(EdgeIds, TwoLinesOfACylinderAreToldApartByTheirRunAlongItsAxis)
{
    // A cylinder cut into the side x = 0 leaves two vertical lines where the
    // cylinder meets the two pieces of that side: both between the same two
    // names, running opposite ways along the axis as seen from the cylinder.
    addCut(0, 5, 2, block);
    ASSERT_EQ(update(), Fw::eOk);
    const std::vector<EDGE*> low = edgesAlong(2, 0, 3), high = edgesAlong(2, 0, 7);
    ASSERT_EQ(low.size(), 1u);
    ASSERT_EQ(high.size(), 1u);
    EDGE* a = low[0];
    EDGE* b = high[0];
    const TsFwEdgeId onA(DbRef__TsFwBodyId(bodyId), a), onB(DbRef__TsFwBodyId(bodyId), b);
    // The cylinder leads: its face is the one the first list names.
    for (const TsFwEdgeId* id : {&onA, &onB}) {
        EXPECT_TRUE(id->isFlagBitOn(TsFwEdgeId::kOrientationRecorded));
        const FACE* first = id->getFaceFromFirstGroup(a);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->geometry()->equation().type(), cone_type);
    }
    EXPECT_NE(onA.isFlagBitOn(TsFwEdgeId::kOrientationSign), onB.isFlagBitOn(TsFwEdgeId::kOrientationSign));
    // Whatever the order of the candidates, each id picks its own line.
    EXPECT_EQ(onA.getIndexFromConeOrientation({a, b}), 0);
    EXPECT_EQ(onA.getIndexFromConeOrientation({b, a}), 1);
    EXPECT_EQ(onB.getIndexFromConeOrientation({a, b}), 1);
    EXPECT_EQ(onB.getIndexFromConeOrientation({b, a}), 0);
    // Not two candidates, or a first candidate that is not a line of the cone: no answer.
    EXPECT_EQ(onA.getIndexFromConeOrientation({a}), -1);
    EXPECT_EQ(onA.getIndexFromConeOrientation({edgesAlong(0, 0, 0).at(0), a}), -1);
    // The side's lines are not on a cone: nothing is recorded for them.
    const TsFwEdgeId corner(DbRef__TsFwBodyId(bodyId), edgesAlong(2, 10, 10).at(0));
    EXPECT_FALSE(corner.isFlagBitOn(TsFwEdgeId::kOrientationRecorded));
    EXPECT_EQ(corner.getIndexFromSmallerConeOrientation({a, b}), -1);
}

TEST_F(EdgeIds, ANewlyRecordedEdgeTiesTheIdToTheFeaturesOfTheEdgesAroundIt)
{
    // A hole away from the edge; the corner edge at the edge's start says the
    // hole made it.
    const TsDbObjectId hole = addCut(5, 5, 1, block);
    ASSERT_EQ(update(), Fw::eOk);
    EDGE* corner = edgesAlong(2, 0, 0).at(0);
    new ATTRIB_OWNTAG(corner->geometry(), DbRef__TsFwFeature(hole));
    TsFwEdgeId id(DbRef__TsFwBodyId(bodyId), edgesAlong(0, 0, 0).at(0));
    TsFwFeatureTsMeDbRefSet referenced;
    id.getReferencedFeatures(referenced, nullptr);
    EXPECT_TRUE(referenced.contains(hole));
    TsFwFeatureTsMeDbRefSet connected;
    id.getDependencyGraphConnections(connected, nullptr);
    EXPECT_TRUE(connected.contains(hole));
    // The connection query ends the recording: afterwards only the names count.
    EXPECT_EQ(TsFwEdgeId::pCurrentEdge, nullptr);
    TsFwFeatureTsMeDbRefSet later;
    id.getReferencedFeatures(later, nullptr);
    EXPECT_FALSE(later.contains(hole));
    EXPECT_TRUE(later.contains(block));
}

} // namespace

namespace {

// Older records: the edge by its own names and each end by the edges there,
// written field by field after the id's base fields.
class OlderEdgeIds : public EdgeIds {
protected:
    std::vector<std::uint8_t> olderRecord(const TsDbObjectId& id, EDGE* edge, bool marker, bool point,
                                          bool withEnds = true) const
    {
        const TsFwEdgeId* current = TsFwEdgeId::cast(tsmePeekObject(id));
        TsDbDwgFiler out(TsDb::kFileFiler);
        EXPECT_EQ(current->TsFwDepId::dwgOutFields(&out), Tsrn::eOk);
        if (marker)
            out.writeUInt8(TsFwEdgeId::kOlderLayout);
        const DbRef__TsFwBodyId body(bodyId);
        if (withEnds) {
            VertexResolver(body, edge->start()).dwgOutFields(&out);
            VertexResolver(body, edge->end()).dwgOutFields(&out);
        } else {
            out.writeUInt32(0);
            out.writeUInt8(0);
            out.writeUInt32(0);
            out.writeUInt8(0);
        }
        EdgeDescriptor(body, edge).dwgOutFields(&out);
        if (point)
            out.writePoint3d(TsGePoint3d(1, 2, 3));
        return out.buffer();
    }
    Tsrn::ErrorStatus readInto(const TsDbObjectId& id, const std::vector<std::uint8_t>& bytes,
                               const TsFwVersion& version)
    {
        Tsrn::ErrorStatus es = Tsrn::eOk;
        withNode(id, [&](TsFwDepNode* n) {
            TsDbDwgFiler in(TsDb::kFileFiler);
            in.setBuffer(bytes);
            es = static_cast<TsFwEdgeId*>(n)->dwgInFields(&in, version);
        });
        return es;
    }
};

TEST_F(OlderEdgeIds, AnOlderRecordIsReadComputedAndRecordedAfreshOnItsFirstTarget)
{
    const TsFwVersion withMarker(4, 0, 0, 13), beforeMarker(4, 0, 0, 12), beforePoint(4, 0, 0, 8);
    const struct {
        const char* what;
        TsFwVersion version;
        bool marker, point;
    } cases[] = {
        {"marked", withMarker, true, true},
        {"before the marker", beforeMarker, false, true},
        {"before the mid point", beforePoint, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EDGE* recorded = edgesAlong(0, 0, 10).at(0);
        const TsDbObjectId id = addEdgeId(recorded);
        ASSERT_EQ(readInto(id, olderRecord(id, recorded, c.marker, c.point), c.version), Tsrn::eOk);
        const TsFwEdgeId* edgeId = TsFwEdgeId::cast(tsmePeekObject(id));
        ASSERT_TRUE(edgeId->olderRecord().has_value());
        EXPECT_TRUE(edgeId->lists().empty());
        EXPECT_EQ(edgeId->hasCachedMidPoint(), c.point);
        // The older record names its two faces as adjacent.
        SurfaceIdResolverList adjacent;
        edgeId->getSurfaceIdResolversOnAdjFaces(adjacent);
        EXPECT_EQ(adjacent.length(), 2);

        // It computes in the older layout and finds the moved edge.
        edit<FwTestBlockFeature>(block, [](FwTestBlockFeature& b) { b.sz += 5; });
        ASSERT_EQ(update(), Fw::eOk);
        std::vector<EDGE*> candidates;
        ASSERT_EQ(edgeId->getTargets(candidates), Fw::eOk);
        ASSERT_EQ(candidates.size(), 1u);
        EDGE* e = nullptr;
        ASSERT_EQ(edgeTarget(id, e), Fw::eOk);
        EXPECT_EQ(e, candidates[0]);
        EXPECT_NEAR(edge_mid_pos(e).y(), 0, 1e-6);
        EXPECT_GT(edge_mid_pos(e).z(), 10);
        // Converted: the current layout from now on.
        EXPECT_FALSE(edgeId->olderRecord().has_value());
        EXPECT_EQ(edgeId->lists().size(), 4u);
        ASSERT_EQ(edgeTarget(id, e), Fw::eOk);
        EXPECT_EQ(e, candidates[0]);
        edit<FwTestBlockFeature>(block, [](FwTestBlockFeature& b) { b.sz = 10; });
        ASSERT_EQ(update(), Fw::eOk);
    }
}

TEST_F(OlderEdgeIds, AnOlderRecordWithoutItsEndsIsRefusedAndChangesNothing)
{
    EDGE* recorded = edgesAlong(0, 0, 10).at(0);
    const TsDbObjectId id = addEdgeId(recorded);
    const TsFwEdgeId* edgeId = TsFwEdgeId::cast(tsmePeekObject(id));
    const auto lists = edgeId->lists();
    EXPECT_NE(readInto(id, olderRecord(id, recorded, true, true, false), TsFwVersion(4, 0, 0, 13)), Tsrn::eOk);
    EXPECT_FALSE(edgeId->olderRecord().has_value());
    EXPECT_TRUE(edgeId->lists() == lists);
}

TEST_F(OlderEdgeIds, OlderRecordsRoundTripAndCompareByTheirRecords)
{
    EDGE* front = edgesAlong(0, 0, 10).at(0);
    EDGE* back = edgesAlong(0, 10, 10).at(0);
    const TsDbObjectId a = addEdgeId(front), b = addEdgeId(back), a2 = addEdgeId(front);
    for (const auto& [id, edge] : {std::pair{a, front}, std::pair{b, back}, std::pair{a2, front}})
        ASSERT_EQ(readInto(id, olderRecord(id, edge, true, true), TsFwVersion(4, 0, 0, 13)), Tsrn::eOk);
    const TsFwEdgeId* ida = TsFwEdgeId::cast(tsmePeekObject(a));
    EXPECT_EQ(ida->isEqual(DbRef__TsFwDepId(a2)), 1);
    EXPECT_EQ(ida->isEqual(DbRef__TsFwDepId(b)), 0);
    for (const TsDb::FilerType kind : {TsDb::kFileFiler, TsDb::kUndoFiler}) {
        SCOPED_TRACE(kind);
        TsDbDwgFiler out(kind);
        ASSERT_EQ(ida->dwgOutFields(&out), Tsrn::eOk);
        TsDbDwgFiler in = reader(out);
        TsFwEdgeId copy;
        ASSERT_EQ(copy.dwgInFields(&in, kCurrent), Tsrn::eOk);
        EXPECT_EQ(in.tell(), in.size());
        ASSERT_TRUE(copy.olderRecord().has_value());
        EXPECT_TRUE(copy.olderRecord()->edge.isEqual(ida->olderRecord()->edge));
        EXPECT_TRUE(copy.olderRecord()->start.isEqual(ida->olderRecord()->start));
    }
}

} // namespace
