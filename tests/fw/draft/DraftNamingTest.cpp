// The naming a draft does around its kernel call: the mergeable edges it finds, the
// vent faces named from an edge's name and their order along it, the records kept
// between computes, and nothing of it left on the body after a compute.
#include "DraftTestSupport.h"

#include "depid/ATTRIB_MERGEABLE_EDGE.h"
#include "depid/FwTagProtocol.h"
#include "depid/TsFwEdgeId.h"
#include "depid/TsFwFaceId.h"
#include "feature/FwObjectRead.h"

#include <gkr/api.h>
#include <gkr/geometry.h>
#include <gkr/stages.h>

namespace {

std::vector<ATTRIB_STAG*> stagsOf(FACE* face)
{
    std::vector<ATTRIB_STAG*> out;
    for (StagCursor c(face->geometry()); !c.attribIteratorAtEnd(); c.next())
        out.push_back(c.tag());
    return out;
}

bool anyMergeableTag(BODY* body)
{
    for (ENTITY* e : body->entities(GK_EDGE))
        if (FwDepId::firstTag<ATTRIB_MERGEABLE_EDGE>(e, ATTRIB_MERGEABLE_EDGE::typeCode()) != nullptr)
            return true;
    return false;
}

} // namespace

TEST(DraftNaming, MergeableEdgesAreTheSmoothEdgesBetweenFacesOfOneSurface)
{
    // A block imprinted with a block across its middle (x = 0 to 40): its faces across
    // x = 0 are split in two on one surface each.
    BODY* a = nullptr;
    BODY* b = nullptr;
    ASSERT_TRUE(api_make_cuboid(40, 30, 20, a).ok());
    ASSERT_TRUE(api_make_cuboid(40, 40, 40, b).ok());
    ASSERT_TRUE(api_apply_transf(b, translate_transf(vector(20, 0, 0))).ok());
    ASSERT_TRUE(api_imprint(b, a).ok());
    api_del_entity(b);
    ENTITY_LIST edges;
    ASSERT_EQ(TsFwSpecificTaper::collectMergeableEdges(a, edges), Fw::eOk);
    ASSERT_EQ(a->entities(GK_FACE).size(), 10u);
    ASSERT_EQ(edges.iteration_count(), 4);
    for (int i = 0; i < edges.count(); ++i)
        EXPECT_NEAR(static_cast<EDGE*>(edges[i])->mid_pos().x(), 0, 1e-9);
    api_del_entity(a);
    // A plain block has none: its edges are sharp.
    BODY* box = nullptr;
    ASSERT_TRUE(api_make_cuboid(10, 10, 10, box).ok());
    ENTITY_LIST none;
    ASSERT_EQ(TsFwSpecificTaper::collectMergeableEdges(box, none), Fw::eOk);
    EXPECT_EQ(none.iteration_count(), 0);
    api_del_entity(box);
}

TEST(DraftNaming, VentFacesOfOneEdgeAreNumberedAlongItFromTheEdgesName)
{
    // Three segments of one edge (the tags carry one edge id), their middles at x = 20,
    // 40 and 0 along the stored line y = z = 0: named in the order x = 0, 20, 40.
    for (bool release5 : {false, true}) {
        SCOPED_TRACE(release5);
        // The ids are made on the body before the draft, as its compute makes them.
        DraftPlate g;
        ENTITY_LIST one;
        one.add(g.right());
        const TsDbObjectId f = g.draft(one);
        DbRef<TsFwFaceTaperFeat> feature(f, TsDb::kForWrite);
        if (release5)
            feature->setKLV50FeatureBitOn();
        TsFwSpecificTaper* taper = feature->taper();
        EDGE* front = g.edgeAt({20, 0, 0});
        EDGE* right = g.edgeAt({40, 15, 0});
        EDGE* left = g.edgeAt({0, 15, 0});
        DbRef<TsFwEdgeId> edgeId;
        DbRef<TsFwFaceId> faceId;
        FACE* face = nullptr;
        ASSERT_EQ(taper->makeEdgeIdForMergeableEdge(front, edgeId, faceId, face), Fw::eOk);
        ASSERT_FALSE(edgeId.isNull());
        FACE* frontFace = g.faceAt({20, 0, 10});
        FACE* leftFace = g.faceAt({0, 15, 10});
        // The segment at x = 40 vents the same face as the one at x = 0.
        const std::vector<std::pair<EDGE*, FACE*>> segments = {{front, frontFace}, {right, leftFace}, {left, leftFace}};
        // The segments' tags share the edge's one stored line; the first tag owns it.
        auto* line = new straight(position(0, 0, 0), unit_vector(1, 0, 0));
        std::vector<ATTRIB_MERGEABLE_EDGE*> tags;
        for (auto [edge, vent] : segments) {
            auto* t = new ATTRIB_MERGEABLE_EDGE(edge, DbRef__TsFwFeature(f), edgeId, line, tags.empty() ? 1 : 0, 0, 0,
                                                nullptr);
            EXPECT_EQ(TsFwSpecificTaper::ventFaceFromEdge(edge, vent), 1);
            // A second vent face for the same tag is refused.
            EXPECT_EQ(TsFwSpecificTaper::ventFaceFromEdge(edge, vent), 0);
            tags.push_back(t);
        }
        ASSERT_EQ(taper->tagSubsetOfEdgeVentFaces(tags), Fw::eOk);
        ASSERT_EQ(taper->mergeableEdges().size(), 1u);
        std::uint16_t g1 = 0;
        ASSERT_TRUE(taper->mergeableEdges()[0].edge.getName(g1));
        auto names = [&](FACE* vent) {
            std::vector<ATTRIB_STAG*> s = stagsOf(vent);
            EXPECT_EQ(s.size(), 1u);
            const auto& v = s.empty() ? Int32TsMeValArray() : s[0]->featureId().vertexNames();
            EXPECT_EQ(s.empty() ? TsDbObjectId() : s[0]->featureId().leafFeature().id(), f);
            return v.length() == 2 ? std::pair{v[0], v[1]} : std::pair{-1, -1};
        };
        const auto n = [&](int k) { return std::pair{(k << 16) | g1, ((k + 1) << 16) | g1}; };
        // x = 0 (left face) first, x = 20 (front face) second; the left face reached again
        // at x = 40 is named once, unless the release-5.0 bit names it again (third).
        EXPECT_EQ(names(leftFace), release5 ? n(3) : n(1));
        EXPECT_EQ(names(frontFace), n(2));
        // The same edge and face ids give the same name again.
        std::uint16_t again = 0;
        ASSERT_EQ(taper->getMergeableEdgeName(edgeId, faceId, again), Fw::eOk);
        EXPECT_EQ(again, g1);
        EXPECT_EQ(taper->mergeableEdges().size(), 1u);
        ASSERT_EQ(taper->detachMergeableEdgeAttrs(g.body()), Fw::eOk);
        EXPECT_FALSE(anyMergeableTag(g.body()));
    }
}

TEST(DraftNaming, AComputeLeavesNoMergeableTagAndDropsRecordsItDoesNotMeet)
{
    DraftPlate g;
    ENTITY_LIST one;
    one.add(g.right());
    const TsDbObjectId f = g.draft(one);
    // A record of an edge that is no mergeable edge: the compute does not meet it, so
    // it goes with its ids.
    DbRef<TsFwEdgeId> edgeId;
    DbRef<TsFwFaceId> faceId;
    {
        DbRef<TsFwFaceTaperFeat> feature(f, TsDb::kForWrite);
        FACE* face = nullptr;
        ASSERT_EQ(feature->taper()->makeEdgeIdForMergeableEdge(g.edgeAt({20, 0, 20}), edgeId, faceId, face), Fw::eOk);
        std::uint16_t name = 0;
        ASSERT_EQ(feature->taper()->getMergeableEdgeName(edgeId, faceId, name), Fw::eOk);
        EXPECT_EQ(name, 1);
        EXPECT_EQ(feature->taper()->mergeableEdges().size(), 1u);
    }
    ASSERT_EQ(g.update(), Fw::eOk) << DraftPlate::printed();
    EXPECT_NEAR(g.volume(), 23475.0680, 1e-3);
    EXPECT_FALSE(anyMergeableTag(g.body()));
    EXPECT_TRUE(g.named());
    DraftPlate::expectNothingLeftSet();
    {
        FwObjectRead<TsFwFaceTaperFeat> feature(f);
        EXPECT_TRUE(feature->taper()->mergeableEdges().empty());
    }
    for (const TsDbObjectId& id : {edgeId.id(), faceId.id()}) {
        DbRef<TsFwDepNode> gone(id, TsDb::kForRead);
        EXPECT_FALSE(gone.isOpen());
    }
}
