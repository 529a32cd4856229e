// The working tags of single computes on real kernel operations: what splits
// (a slot through a face), merges (two blocks united flush), copies,
// transforms and a save and restore do to each.
#include "FeatureTestSupport.h"

#include "depid/ATTRIB_ANNOTAG.h"
#include "depid/ATTRIB_DIRECTION.h"
#include "depid/ATTRIB_HOLLOW_FACE.h"
#include "depid/ATTRIB_LOFTSPLIT_EDGE.h"
#include "depid/ATTRIB_MERGEABLE_EDGE.h"
#include "depid/ATTRIB_TRIM_BREP.h"

#include <gkr/annotation.h>
#include <gkr/api.h>
#include <gkr/bulletin.h>
#include <gkr/geometry.h>
#include <gkr/savres.h>
#include <gkr/transf.h>

#include <vector>

namespace {

template <class T>
std::vector<T*> tagsOf(const ENTITY* e, int level3, int level4 = -1)
{
    std::vector<T*> out;
    for (ATTRIB* a = find_attrib(e, get_ATTRIB_FW_TYPE(), level3, level4); a != nullptr;
         a = find_next_attrib(a, get_ATTRIB_FW_TYPE(), level3, level4))
        out.push_back(static_cast<T*>(a));
    return out;
}

std::vector<ATTRIB_TRIM_BREP_TERM*> terms(const ENTITY* e)
{
    return tagsOf<ATTRIB_TRIM_BREP_TERM>(e, ATTRIB_TRIM_BREP::typeCode(), ATTRIB_TRIM_BREP_TERM::typeCode());
}

// The slot splits the block's top (z = 5) in two.
void slot(BODY* b) { ASSERT_TRUE(api_subtract(block(-1, -10, 4, 1, 10, 6), b).ok()); }

// a (x < 0) survives the union with c (x > 0); their tops merge.
struct Flush {
    BODY* a = block(-10, 0, 0, 0, 10, 10);
    BODY* c = block(0, 0, 0, 10, 10, 10);
    FACE* topA = facesAtZ(a, 10).at(0);
    FACE* topC = facesAtZ(c, 10).at(0);
    FACE* unite()
    {
        EXPECT_TRUE(api_unite(c, a).ok());
        std::vector<FACE*> tops = facesAtZ(a, 10);
        EXPECT_EQ(tops.size(), 1u);
        return tops.empty() ? nullptr : tops[0];
    }
    ~Flush() { api_del_entity(a); }
};

BODY* saveAndRestore(BODY* b)
{
    ENTITY_LIST list;
    list.add(b);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(api_save_entity_list(bytes, list).ok());
    ENTITY_LIST back;
    EXPECT_TRUE(api_restore_entity_list(bytes.data(), bytes.size(), back).ok());
    return back.count() ? dynamic_cast<BODY*>(back.first()) : nullptr;
}

class WorkingTags : public FeatureDbTest {};

} // namespace

TEST_F(WorkingTags, EndcapsFollowSplitPiecesOnceAndAMergeKeepsOne)
{
    BODY* b = block(-5, -5, -5, 5, 5, 5);
    FACE* top = facesAtZ(b, 5).at(0);
    auto* ends = new ATTRIB_TRIM_BREP_ENDS(top, nullptr, 7);
    EXPECT_EQ(ends->source(), top) << "no source given: the owner";
    slot(b);
    std::vector<FACE*> pieces = facesAtZ(b, 5);
    ASSERT_EQ(pieces.size(), 2u);
    for (FACE* f : pieces) {
        auto t = tagsOf<ATTRIB_TRIM_BREP_ENDS>(f, ATTRIB_TRIM_BREP::typeCode(), ATTRIB_TRIM_BREP_ENDS::typeCode());
        ASSERT_EQ(t.size(), 1u) << "an equal mark is not added twice";
        EXPECT_EQ(t[0]->source(), top);
        EXPECT_EQ(t[0]->flag(), 7);
    }
    api_del_entity(b);

    Flush m;
    new ATTRIB_TRIM_BREP_ENDS(m.topC, nullptr, 2);
    FACE* merged = m.unite();
    ASSERT_NE(merged, nullptr);
    auto moved = tagsOf<ATTRIB_TRIM_BREP_ENDS>(merged, ATTRIB_TRIM_BREP::typeCode(), ATTRIB_TRIM_BREP_ENDS::typeCode());
    ASSERT_EQ(moved.size(), 1u) << "the vanishing face's mark moves to the survivor";
    EXPECT_EQ(moved[0]->flag(), 2);
}

TEST_F(WorkingTags, TerminationsMergeByValue)
{
    const struct {
        const char* name;
        int survivor, vanishing;
        std::vector<int> after;
    } cases[] = {
        {"other values stay apart", 3, 4, {3}},
        {"a vanishing value 1 joins", 3, 1, {3, 1}},
        {"equal values", 2, 2, {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Flush m;
        new ATTRIB_TRIM_BREP_TERM(m.topA, nullptr, 5, c.survivor);
        new ATTRIB_TRIM_BREP_TERM(m.topC, nullptr, 5, c.vanishing);
        FACE* merged = m.unite();
        ASSERT_NE(merged, nullptr);
        std::vector<int> values;
        for (ATTRIB_TRIM_BREP_TERM* t : terms(merged))
            values.push_back(t->value());
        EXPECT_EQ(values, c.after);
    }
}

TEST_F(WorkingTags, TerminationsSplitResetAndRestoreEmpty)
{
    BODY* b = block(-5, -5, -5, 5, 5, 5);
    FACE* top = facesAtZ(b, 5).at(0);
    auto* t = new ATTRIB_TRIM_BREP_TERM(top, nullptr, 1, 2, 3, 4, 9);
    t->setPointAndDirection(position(1, 2, 3), vector(0, 0, 1));
    slot(b);
    for (FACE* f : facesAtZ(b, 5)) {
        auto on = terms(f);
        ASSERT_EQ(on.size(), 1u);
        EXPECT_TRUE(on[0]->isSameTag(t) || on[0] == t);
        position p;
        vector d;
        on[0]->getPointAndDirection(p, d);
        EXPECT_NEAR(p.x() + p.y() + p.z() + d.z(), 7.0, 1e-12) << "point and direction travel along";
    }
    BODY* back = saveAndRestore(b);
    ASSERT_NE(back, nullptr);
    for (FACE* f : facesAtZ(back, 5)) {
        auto on = terms(f);
        ASSERT_EQ(on.size(), 1u);
        EXPECT_EQ(on[0]->kind(), 0);
        EXPECT_EQ(on[0]->value(), 0);
        EXPECT_EQ(on[0]->marker(), 255);
        EXPECT_EQ(on[0]->forwardCell(), -1);
        EXPECT_EQ(on[0]->source(), nullptr);
    }
    t->reset();
    EXPECT_EQ(t->kind() + t->value(), 0);
    EXPECT_EQ(t->marker(), 255);
    EXPECT_EQ(t->forwardCell() + t->reversedCell(), -2);
    api_del_entity(back);
    api_del_entity(b);
}

TEST_F(WorkingTags, DirectionsTakeTheOlderOppositeOnAMergeAndTurnWithTheirOwner)
{
    const struct {
        const char* name;
        vector older, younger; // the vanishing face's tag is made first
        double afterX;
    } cases[] = {
        {"opposite: the older wins", vector(1, 0, 0), vector(-1, 0, 0), 1},
        {"equal: no change", vector(-1, 0, 0), vector(-1, 0, 0), -1},
        {"unrelated: no change", vector(0, 1, 0), vector(-1, 0, 0), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Flush m;
        const int n = ATTRIB_DIRECTION::nextSerialNumber();
        auto* older = new ATTRIB_DIRECTION(m.topC, unit_vector(c.older));
        auto* younger = new ATTRIB_DIRECTION(m.topA, unit_vector(c.younger));
        EXPECT_EQ(older->serialNumber(), n);
        EXPECT_EQ(younger->serialNumber(), n + 1);
        FACE* merged = m.unite();
        ASSERT_NE(merged, nullptr);
        auto on = tagsOf<ATTRIB_DIRECTION>(merged, ATTRIB_DIRECTION::typeCode());
        ASSERT_EQ(on.size(), 1u);
        EXPECT_NEAR(on[0]->direction().x(), c.afterX, 1e-12);
    }
    BODY* b = block(-5, -5, -5, 5, 5, 5);
    new ATTRIB_DIRECTION(facesAtZ(b, 5).at(0), unit_vector(1, 0, 0));
    ASSERT_TRUE(api_apply_transf(b, rotate_transf(M_PI / 2, vector(0, 0, 1))).ok());
    auto turned = tagsOf<ATTRIB_DIRECTION>(facesAtZ(b, 5).at(0), ATTRIB_DIRECTION::typeCode());
    ASSERT_EQ(turned.size(), 1u);
    EXPECT_NEAR(turned[0]->direction().y(), 1.0, 1e-9);
    BODY* copy = nullptr;
    ASSERT_TRUE(api_copy_body(b, copy).ok());
    auto copied = tagsOf<ATTRIB_DIRECTION>(facesAtZ(copy, 5).at(0), ATTRIB_DIRECTION::typeCode());
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_NEAR(copied[0]->direction().y(), 1.0, 1e-9);
    api_del_entity(copy);
    api_del_entity(b);
}

// The sanitizer build catches a curve deleted twice.
TEST_F(WorkingTags, OnlyTheFirstMergeableTagOwnsItsCurve)
{
    BODY* b = block(-5, -5, -5, 5, 5, 5);
    FACE* top = facesAtZ(b, 5).at(0);
    auto* drafted = new straight(position(0, 0, 0), unit_vector(1, 0, 0));
    auto* first = new ATTRIB_MERGEABLE_EDGE(top, DbRef__TsFwFeature(), DbRef<TsFwEdgeId>(), drafted, 1, 4, 1, nullptr);
    EXPECT_EQ(first->ownsCurve(), 1);
    slot(b);
    std::vector<FACE*> pieces = facesAtZ(b, 5);
    ASSERT_EQ(pieces.size(), 2u);
    int owners = 0;
    for (FACE* f : pieces)
        for (auto* t : tagsOf<ATTRIB_MERGEABLE_EDGE>(f, ATTRIB_MERGEABLE_EDGE::typeCode())) {
            owners += t->ownsCurve();
            EXPECT_EQ(t->draftedCurve(), drafted);
            EXPECT_EQ(t->secondNumber(), 1);
            if (t != first)
                EXPECT_EQ(t->firstNumber(), 0) << "a piece starts at 0";
        }
    EXPECT_EQ(owners, 1);
    BODY* copy = nullptr;
    ASSERT_TRUE(api_copy_body(b, copy).ok());
    for (FACE* f : facesAtZ(copy, 5))
        EXPECT_TRUE(tagsOf<ATTRIB_MERGEABLE_EDGE>(f, ATTRIB_MERGEABLE_EDGE::typeCode()).empty()) << "copies are not tagged";
    api_del_entity(copy);
    api_del_entity(b);
}

TEST_F(WorkingTags, LoftSplitTagsGoToEveryPieceAndComeOffOneAtATime)
{
    BODY* b = block(-5, -5, -5, 5, 5, 5);
    FACE* top = facesAtZ(b, 5).at(0);
    new ATTRIB_LOFTSPLIT_EDGE(top, 3, nullptr, DbRef__TsFwFeature(), nullptr, 1, nullptr, 0);
    slot(b);
    std::vector<FACE*> pieces = facesAtZ(b, 5);
    ASSERT_EQ(pieces.size(), 2u);
    for (FACE* f : pieces) {
        auto t = tagsOf<ATTRIB_LOFTSPLIT_EDGE>(f, ATTRIB_LOFTSPLIT_EDGE::typeCode());
        ASSERT_GE(t.size(), 1u);
        EXPECT_EQ(t[0]->index(), 3);
    }
    // A second slot splits a piece that carries a tag: the new piece gets one anyway.
    ASSERT_TRUE(api_subtract(block(2, -10, 4, 3, 10, 6), b).ok());
    std::vector<FACE*> more = facesAtZ(b, 5);
    ASSERT_EQ(more.size(), 3u);
    FACE* twice = more[0];
    new ATTRIB_LOFTSPLIT_EDGE(twice, 8, nullptr, DbRef__TsFwFeature(), nullptr, 0, nullptr, 0);
    auto* other = new ATTRIB_TRIM_BREP(twice, nullptr);
    ENTITY_LIST list;
    for (FACE* f : more)
        list.add(f);
    list.add(facesAtZ(b, -5).at(0)); // untagged
    FwDepId::removeLoftSplitEdgeTags(list);
    EXPECT_EQ(tagsOf<ATTRIB_LOFTSPLIT_EDGE>(twice, ATTRIB_LOFTSPLIT_EDGE::typeCode()).size(), 1u);
    for (std::size_t i = 1; i < more.size(); ++i)
        EXPECT_TRUE(tagsOf<ATTRIB_LOFTSPLIT_EDGE>(more[i], ATTRIB_LOFTSPLIT_EDGE::typeCode()).empty());
    EXPECT_EQ(tagsOf<ATTRIB_TRIM_BREP>(twice, ATTRIB_TRIM_BREP::typeCode()).front(), other) << "other tags stay";
    api_del_entity(b);
}

namespace {
std::vector<ATTRIB_HOLLOW_FACE*> hollowTags(BODY* b, double z)
{
    std::vector<ATTRIB_HOLLOW_FACE*> out;
    for (FACE* f : facesAtZ(b, z))
        for (auto* t : tagsOf<ATTRIB_HOLLOW_FACE>(f, ATTRIB_HOLLOW_FACE::typeCode()))
            out.push_back(t);
    return out;
}
int gSplits = 0;
void countSplit(ENTITY*, ENTITY*) { ++gSplits; }
} // namespace

TEST_F(WorkingTags, HollowFacePiecesAllPointToTheOriginalFacesTag)
{
    BODY* b = block(-5, -5, -5, 5, 5, 5);
    FACE* top = facesAtZ(b, 5).at(0);
    ENTITY_LIST data;
    data.add(new APOINT(position(1, 2, 3)));
    gSplits = 0;
    auto* original = new ATTRIB_HOLLOW_FACE(top, nullptr, 1, data, 1, &countSplit, nullptr);
    original->setFlagBit(ATTRIB_HOLLOW_FACE::kInvertedOriginalFace);
    slot(b);
    ASSERT_TRUE(api_subtract(block(2, -10, 4, 3, 10, 6), b).ok());
    std::vector<ATTRIB_HOLLOW_FACE*> tags = hollowTags(b, 5);
    ASSERT_EQ(tags.size(), 3u);
    EXPECT_EQ(gSplits, 2);
    int originals = 0;
    for (ATTRIB_HOLLOW_FACE* t : tags) {
        if (t->originalFace() != 0) {
            ++originals;
            EXPECT_EQ(t, original);
            continue;
        }
        ASSERT_EQ(t->partners().iteration_count(), 1);
        EXPECT_EQ(t->partners()[0], original) << "a piece of a piece still names the original";
        EXPECT_GE(original->partners().lookup(t), 0);
        EXPECT_TRUE(t->flagBit(ATTRIB_HOLLOW_FACE::kInvertedOriginalFace));
        EXPECT_EQ(t->excludedFace(), 1);
        ASSERT_EQ(t->applicationData().iteration_count(), 1);
        EXPECT_NE(t->applicationData()[0], data[0]) << "each piece owns a copy";
    }
    EXPECT_EQ(originals, 1);
    EXPECT_EQ(original->partners().iteration_count(), 2);

    std::vector<ATTRIB_HOLLOW_FACE*> after = tags;
    // Losing the original empties its live pieces' lists.
    ATTRIB_HOLLOW_FACE* piece = after[0] == original ? after[1] : after[0];
    api_bb_begin();
    original->lose();
    outcome kept;
    api_bb_end(kept);
    EXPECT_EQ(piece->partners().iteration_count(), 0);
    api_del_entity(b);
}

TEST_F(WorkingTags, AMergedAwayPieceLeavesTheOriginalsList)
{
    // A copy of the block moved beside it: its top carries a piece tag of the
    // original; uniting the two merges the tops and the piece's tag goes.
    Flush m;
    auto* original = new ATTRIB_HOLLOW_FACE(m.topA, nullptr, 1, ENTITY_LIST(), 0, nullptr, nullptr);
    BODY* copy = nullptr;
    ASSERT_TRUE(api_copy_body(m.a, copy).ok());
    ASSERT_TRUE(api_apply_transf(copy, translate_transf(vector(10, 0, 0))).ok());
    ASSERT_EQ(original->partners().iteration_count(), 1);
    api_del_entity(m.c);
    m.c = copy;
    FACE* merged = m.unite();
    ASSERT_NE(merged, nullptr);
    auto on = tagsOf<ATTRIB_HOLLOW_FACE>(merged, ATTRIB_HOLLOW_FACE::typeCode());
    ASSERT_EQ(on.size(), 1u);
    EXPECT_EQ(on[0], original);
    EXPECT_EQ(original->partners().iteration_count(), 0);
}

TEST_F(WorkingTags, HollowFaceTagsRestoreBareAndRefuseAnUntaggedMerge)
{
    BODY* b = block(-5, -5, -5, 5, 5, 5);
    new ATTRIB_HOLLOW_FACE(facesAtZ(b, 5).at(0), nullptr, 1, ENTITY_LIST(), 1, nullptr, nullptr);
    slot(b);
    BODY* back = saveAndRestore(b);
    ASSERT_NE(back, nullptr);
    for (ATTRIB_HOLLOW_FACE* t : hollowTags(back, 5)) {
        EXPECT_EQ(t->originalFace(), 1);
        EXPECT_EQ(t->partners().iteration_count(), 0);
        EXPECT_EQ(t->excludedFace(), 0);
    }
    api_del_entity(back);
    api_del_entity(b);

    Flush m;
    new ATTRIB_HOLLOW_FACE(m.topA, nullptr, 1, ENTITY_LIST(), 0, nullptr, nullptr);
    EXPECT_FALSE(api_unite(m.c, m.a).ok()) << "the merged face carries no tag";
    api_del_entity(m.c);
}

TEST_F(WorkingTags, SweepAnnotationsGiveTheirPathNumbersBack)
{
    BODY* b = block(0, 0, 0, 1, 1, 1);
    ENTITY_LIST edges, vertices;
    get_all_edges(b, edges);
    get_all_vertices(b, vertices);
    auto* list = new EE_LIST;
    for (short n : {7, 2, 5})
        list->add(new ATTRIB_EDGETAG(edges[n], n, nullptr));
    list->add(new ATTRIB_VERTEXTAG(vertices[0], 4, nullptr));
    std::vector<int> e, v;
    SWEEP_ANNO_EDGE_LAT alongList(list, list);
    EXPECT_EQ(FwDepId::collectEdgeTags(e, &alongList), 0);
    EXPECT_EQ(e, (std::vector<int>{2, 5, 7}));
    EXPECT_EQ(FwDepId::collectEdgeAndVertexTags(&alongList, v, e), 0);
    EXPECT_EQ(v, std::vector<int>{4});
    EXPECT_EQ(e, (std::vector<int>{2, 5, 7}));

    auto* vmark = new ATTRIB_VERTEXTAG(vertices[1], 9, nullptr);
    SWEEP_ANNO_EDGE_LAT fromVertex(vmark, vmark);
    EXPECT_EQ(FwDepId::collectEdgeAndVertexTags(&fromVertex, v, e), 0);
    EXPECT_EQ(v, std::vector<int>{9});
    EXPECT_TRUE(e.empty());
    EXPECT_EQ(FwDepId::collectEdgeTags(e, &fromVertex), 5000) << "a vertex mark is no path edge";

    // A plain kernel tag on an edge: the edge's one split annotation leads to the vertex mark.
    auto* vertexTag = new ATTRIB_TAG(b, vertices[1], 0);
    auto* edgeTag = new ATTRIB_TAG(b, edges[0], 0);
    SWEEP_ANNO_EDGE_LAT plain(edgeTag, edgeTag);
    auto* split = new SPLIT_ANNOTATION(vertexTag, nullptr);
    annotate(edges[0], split);
    EXPECT_EQ(FwDepId::collectEdgeAndVertexTags(&plain, v, e), 0);
    EXPECT_EQ(v, std::vector<int>{9});
    auto* second = new SPLIT_ANNOTATION(vertexTag, nullptr);
    annotate(edges[0], second);
    EXPECT_EQ(FwDepId::collectEdgeAndVertexTags(&plain, v, e), 5000) << "two split annotations";

    // Split pieces and copies keep the number; a save keeps none.
    BODY* copy = nullptr;
    ASSERT_TRUE(api_copy_body(b, copy).ok());
    BODY* back = saveAndRestore(b);
    ASSERT_NE(back, nullptr);
    ENTITY_LIST restored;
    get_all_edges(back, restored);
    const ATTRIB* mark = find_attrib(restored[7], ATTRIB_SYS_TYPE, ATTRIB_TAG_TYPE, ATTRIB_ANNOTAG::typeCode(),
                                     ATTRIB_EDGETAG::typeCode());
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(static_cast<const ATTRIB_ANNOTAG*>(mark)->number(), -1);
    ENTITY_LIST copied;
    get_all_edges(copy, copied);
    const ATTRIB* copiedMark = find_attrib(copied[7], ATTRIB_SYS_TYPE, ATTRIB_TAG_TYPE, ATTRIB_ANNOTAG::typeCode(),
                                           ATTRIB_EDGETAG::typeCode());
    ASSERT_NE(copiedMark, nullptr);
    EXPECT_EQ(static_cast<const ATTRIB_ANNOTAG*>(copiedMark)->number(), 7);
    api_del_entity(back);
    api_del_entity(copy);
    api_del_entity(b);
    for (ENTITY* a : {static_cast<ENTITY*>(list), static_cast<ENTITY*>(split), static_cast<ENTITY*>(second)})
        delete a;
}
