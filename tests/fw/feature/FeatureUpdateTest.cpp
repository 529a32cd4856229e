// A part with a block feature and a cut feature computed by the update on the
// part's real body: face tags, owner tags, history states, roll back and
// forward, edit, suppression, save and reopen.
#include "SolidPartSupport.h"

#include "depid/ATTRIB_OWNTAG.h"
#include "depid/ATTRIB_STAG.h"
#include "depid/TsFwEdgeId.h"
#include "depid/TsFwFaceId.h"
#include "app/FwSuppressCommands.h"
#include "depmgr/TsFwDepEdgeFeatureOrdering.h"
#include "depmgr/TsFwUpdateFailureInfo.h"
#include "history/FwCurrentHistoryMgr.h"
#include "history/TsFwHistoryMgr.h"
#include "history/TsFwHistoryState.h"
#include "history/TsFwHistoryStream.h"

#include <gkr/api.h>
#include <gkr/box.h>
#include <tsdb/TsDbBlockTableRecord.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>

TEST(FeatureUpdate, FeaturesComputeOnThePartBodyAndTagWhatTheyMake)
{
    SolidPart f;
    ASSERT_EQ(f.update(), Fw::eOk);
    EXPECT_NEAR(volumeOf(f.body()), kPlate + 20 * 20 * 10 - SolidPart::cut(8), 1e-3);
    const std::multiset<std::string> tags = f.tags();
    EXPECT_EQ(count(tags, "Block1/"), 5u); // the block's faces but the one on the plate
    EXPECT_EQ(count(tags, "Hole1/"), 1u);  // the cylinder's wall
    EXPECT_GT(count(tags, "edge of Block1"), 0u);
    EXPECT_GT(count(tags, "edge of Hole1"), 0u);
    // Each feature recorded the history state its compute produced.
    TsFwHistoryState* sb = f.peek(f.block)->historyState();
    TsFwHistoryState* sh = f.peek(f.hole)->historyState();
    ASSERT_NE(sb, nullptr);
    ASSERT_NE(sh, nullptr);
    EXPECT_LT(f.base->index(), sb->index());
    EXPECT_LT(sb->index(), sh->index());
    EXPECT_EQ(f.stream()->currentState(), sh);
}

TEST(FeatureUpdate, RollingBackBeforeTheSecondFeatureAndForwardGivesTheSameBodyAndTags)
{
    SolidPart f;
    ASSERT_EQ(f.update(), Fw::eOk);
    const double full = volumeOf(f.body());
    const std::multiset<std::string> tags = f.tags();
    ASSERT_EQ(f.stream()->changeState(f.peek(f.block)->historyState(), 0), 1);
    EXPECT_NEAR(volumeOf(f.body()), kPlate + 20 * 20 * 10, 1e-3);
    EXPECT_EQ(count(f.tags(), "Hole1/"), 0u);
    ASSERT_EQ(f.stream()->changeState(f.peek(f.hole)->historyState(), 0), 1);
    EXPECT_NEAR(volumeOf(f.body()), full, 1e-6);
    EXPECT_EQ(f.tags(), tags);
    ASSERT_EQ(f.stream()->changeState(f.base, 0), 1); // the plate alone
    EXPECT_NEAR(volumeOf(f.body()), kPlate, 1e-3);
    // Only the names the part's base feature gave the plate are left.
    const std::multiset<std::string> plate = f.tags();
    EXPECT_EQ(count(plate, "Base1/") + count(plate, "edge of "), plate.size());
    EXPECT_EQ(count(plate, "Base1/"), 6u);
}

TEST(FeatureUpdate, AnEditedFeatureRecomputesFromTheStateBeforeIt)
{
    SolidPart f;
    ASSERT_EQ(f.update(), Fw::eOk);
    f.rollBackBefore(f.hole);
    f.with<FwTestSolidFeature>(f.hole, [](FwTestSolidFeature* x) {
        x->setSize(4); // smaller: a cut on the old body would leave the old hole
        x->setFeatureEdited(true);
    });
    ASSERT_EQ(f.update(), Fw::eOk);
    EXPECT_FALSE(f.peek(f.hole)->featureEdited());
    EXPECT_NEAR(volumeOf(f.body()), kPlate + 20 * 20 * 10 - SolidPart::cut(4), 1e-3);
    EXPECT_EQ(count(f.tags(), "Hole1/"), 1u);
    EXPECT_EQ(f.stream()->currentState(), f.peek(f.hole)->historyState());
}

TEST(FeatureUpdate, SuppressedFeaturesLeaveTheBodyAloneUntilReleased)
{
    SolidPart f;
    ASSERT_EQ(f.update(), Fw::eOk);
    f.rollBackBefore(f.hole);
    f.with(f.hole, [](TsFwFeature* x) {
        x->setExclusionFlags(TsFwDepNode::kSuppressed, 0, 1);
        x->queueForUpdate();
    });
    ASSERT_EQ(f.update(), Fw::eOk);
    EXPECT_NEAR(volumeOf(f.body()), kPlate + 20 * 20 * 10, 1e-3);
    EXPECT_EQ(count(f.tags(), "Hole1/"), 0u);
    f.with(f.hole, [](TsFwFeature* x) {
        x->clearExclusionFlags(TsFwDepNode::kSuppressed, 1);
        x->queueForUpdate();
    });
    ASSERT_EQ(f.update(), Fw::eOk);
    EXPECT_NEAR(volumeOf(f.body()), kPlate + 20 * 20 * 10 - SolidPart::cut(8), 1e-3);
    EXPECT_EQ(count(f.tags(), "Hole1/"), 1u);
    EXPECT_EQ(f.reactor.heard, (std::vector<std::string>{"suppressed:1", "unsuppressed:1"}));
}

TEST(FeatureUpdate, AFailedInputStopsTheFeatureAndThePartKeepsItsBody)
{
    SolidPart f;
    // The hole is placed on the block: a real input, not only the feature order.
    f.withNode(f.hole, [&](TsFwDepNode* n) { n->disconnectNode(DbRef<TsMeDGrNode>(f.block)); });
    ASSERT_EQ(f.connect(f.hole, f.block), Fw::eOk);
    ASSERT_EQ(f.update(), Fw::eOk);
    f.rollBackBefore(f.block);
    f.with<FwTestSolidFeature>(f.block, [](FwTestSolidFeature* x) {
        x->setSize(-1); // the kernel refuses a block of negative size
        x->setFeatureEdited(true);
    });
    f.with(f.hole, [](TsFwFeature* x) { x->queueForUpdate(); });
    EXPECT_EQ(f.update(), Fw::eOk); // the update reports failures through the nodes
    EXPECT_TRUE(f.peek(f.block)->computeFailed());
    // The hole did not run behind the failed block: the plate is untouched.
    EXPECT_TRUE(f.peek(f.hole)->computeFailed());
    EXPECT_NEAR(volumeOf(f.body()), kPlate, 1e-3);
}

namespace {

// Where an entity lies: the corners of its box.
std::string placeOf(ENTITY* e)
{
    if (e == nullptr)
        return "none";
    auto* face = dynamic_cast<FACE*>(e);
    const box b = face != nullptr ? face->bound() : static_cast<EDGE*>(e)->bound();
    char text[160];
    std::snprintf(text, sizeof text, "%.4f %.4f %.4f / %.4f %.4f %.4f", b.low().x(), b.low().y(), b.low().z(),
                  b.high().x(), b.high().y(), b.high().z());
    return text;
}

} // namespace

TEST(FeatureUpdate, SuppressedAndUnsuppressedTheHoleBringsBackTheBodyAndEveryId)
{
    SolidPart f;
    ASSERT_EQ(f.update(), Fw::eOk);
    const double full = volumeOf(f.body());
    const DbRef__TsFwBodyId bodyId(DbRef<TsFwPart>(f.part, TsDb::kForRead)->bodyId().id());
    // An id of every face and every edge, and where each lies.
    std::vector<TsDbObjectId> faceIds, edgeIds;
    std::vector<std::string> facesAt, edgesAt;
    ENTITY_LIST faces, edges;
    api_get_faces(f.body(), faces);
    api_get_edges(f.body(), edges);
    for (ENTITY* e = faces.first(); e; e = faces.next()) {
        auto* id = new TsFwFaceId(bodyId, static_cast<FACE*>(e));
        ASSERT_NE(id->addToDatabase(1, f.db, 1, nullptr), nullptr);
        faceIds.push_back(id->objectId());
        facesAt.push_back(placeOf(e));
        id->close();
    }
    for (ENTITY* e = edges.first(); e; e = edges.next()) {
        auto* id = new TsFwEdgeId(bodyId, static_cast<EDGE*>(e));
        ASSERT_NE(id->addToDatabase(1, f.db, 1, nullptr), nullptr);
        edgeIds.push_back(id->objectId());
        edgesAt.push_back(placeOf(e));
        id->close();
    }
    ASSERT_EQ(f.update(), Fw::eOk);

    TsMeDGrNodeTsMeDbRefArray named = refs({f.hole});
    TsFwPartTsMeDbRefSet parts;
    parts.append(f.part);
    ASSERT_EQ(onSuppressFeat(named, parts, 0, 1, 0), Fw::eOk);
    EXPECT_NEAR(volumeOf(f.body()), kPlate + 20 * 20 * 10, 1e-3);
    ASSERT_EQ(onUnsuppressFeat(named, 1, 1), Fw::eOk);

    EXPECT_NEAR(volumeOf(f.body()), full, 1e-6);
    for (std::size_t i = 0; i < faceIds.size(); ++i) {
        const auto* id = TsFwFaceId::cast(tsmePeekObject(faceIds[i]));
        ASSERT_NE(id, nullptr);
        FACE* face = nullptr;
        EXPECT_EQ(id->getTarget(face, 0), Fw::eOk) << "face " << facesAt[i];
        EXPECT_EQ(placeOf(face), facesAt[i]);
        EXPECT_EQ(f.flags(faceIds[i]) & TsFwDepNode::kAllExclusion, 0u);
    }
    for (std::size_t i = 0; i < edgeIds.size(); ++i) {
        const auto* id = TsFwEdgeId::cast(tsmePeekObject(edgeIds[i]));
        ASSERT_NE(id, nullptr);
        EDGE* edge = nullptr;
        EXPECT_EQ(id->getTarget(edge, 0), Fw::eOk) << "edge " << edgesAt[i];
        EXPECT_EQ(placeOf(edge), edgesAt[i]);
        EXPECT_EQ(f.flags(edgeIds[i]) & TsFwDepNode::kAllExclusion, 0u);
    }
}

// Saved with the history kept in the file ("KVCOMPSV" 0) and without it: the reopened
// part has its features and face tags either way; with history it can still roll back
// to the state after the block and forward again.
TEST(FeatureUpdate, ASavedPartReopensWithItsFeaturesAndFaceTags)
{
    for (const int persistent : {0, 1}) {
        SCOPED_TRACE(persistent ? "history in the file" : "history left out");
        std::string path;
        double full = 0;
        std::multiset<std::string> tags;
        {
            SolidPart f(persistent);
            ASSERT_EQ(f.update(), Fw::eOk);
            full = volumeOf(f.body());
            tags = f.tags();
            path = tempDir() + "/part" + std::to_string(persistent) + ".dwg";
            ASSERT_EQ(f.db->saveAs(path.c_str()), Tsrn::eOk);
        }
        GraphFixture g(path);
        ASSERT_NE(g.db, nullptr);
        TsDbObjectId partId;
        TsDbBlockTableRecord* ms = nullptr;
        ASSERT_EQ(tsdbOpenObject(ms, g.db->modelSpaceId(), TsDb::kForRead), Tsrn::eOk);
        TsDbBlockTableRecordIterator* it = ms->newIterator();
        for (; !it->done(); it->step()) {
            TsDbObjectId id;
            it->getEntityId(id);
            if (TsFwPart::cast(tsmePeekObject(id)) != nullptr)
                partId = id;
        }
        delete it;
        ms->close();
        ASSERT_FALSE(partId.isNull());
        DbRef<TsFwPart> part(partId, TsDb::kForRead);
        ASSERT_TRUE(part.isOpen());
        const TsFwFeatureTsMeDbRefArray& features = part->getAllFeatures();
        ASSERT_EQ(features.length(), 3); // the part's base feature first
        EXPECT_EQ(features[0].id(), part->base().id());
        const auto* block = TsFwFeature::cast(tsmePeekObject(features[1].id()));
        const auto* hole = TsFwFeature::cast(tsmePeekObject(features[2].id()));
        ASSERT_TRUE(block && hole);
        EXPECT_STREQ(block->name(), "Block1");
        EXPECT_STREQ(hole->name(), "Hole1");
        EXPECT_EQ(hole->partId(), partId);
        EXPECT_NEAR(volumeOf(part->getBody()), full, 1e-6);
        // The reopened body's tags name the reopened features, face by face
        // and edge by edge.
        auto reopenedTags = [&] { return tagsOf(part->getBody()); };
        EXPECT_GT(count(tags, "edge of "), 0u);
        EXPECT_EQ(reopenedTags(), tags);
        if (!persistent) {
            EXPECT_FALSE(part->hasHistory());
            continue;
        }
        TsFwHistoryStream* stream = part->historyStream();
        ASSERT_NE(stream, nullptr);
        EXPECT_TRUE(stream->isPersistent());
        TsFwHistoryState* afterBlock = block->historyState();
        ASSERT_NE(afterBlock, nullptr);
        EXPECT_EQ(stream->currentState(), hole->historyState());
        ASSERT_EQ(stream->changeState(afterBlock, 0), 1);
        EXPECT_NEAR(volumeOf(part->getBody()), kPlate + 20 * 20 * 10, 1e-3);
        EXPECT_EQ(count(reopenedTags(), "Hole1/"), 0u);
        ASSERT_EQ(stream->changeState(hole->historyState(), 0), 1);
        EXPECT_NEAR(volumeOf(part->getBody()), full, 1e-6);
        EXPECT_EQ(reopenedTags(), tags);
    }
}
