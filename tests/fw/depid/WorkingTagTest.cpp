// The working tags of single computes on real kernel operations: what splits
// (a slot through a face), merges (two blocks united flush), copies,
// transforms and a save and restore do to each.
#include "FeatureTestSupport.h"

#include "depid/ATTRIB_DIRECTION.h"
#include "depid/ATTRIB_LOFTSPLIT_EDGE.h"
#include "depid/ATTRIB_MERGEABLE_EDGE.h"
#include "depid/ATTRIB_TRIM_BREP.h"

#include <gkr/api.h>
#include <gkr/geometry.h>
#include <gkr/savres.h>
#include <gkr/transf.h>

#include <vector>

namespace {

// Collects the tags of one type in the order the kernel finds them. The cast is unchecked, so the
// type codes passed must belong to T. Without a fourth-level code, types derived from the third
// level are found as well.
template <class T>
std::vector<T*> tagsOf(const ENTITY* e, int level3, int level4 = -1)
{
    std::vector<T*> out;
    for (ATTRIB* a = find_attrib(e, get_ATTRIB_FW_TYPE(), level3, level4); a != nullptr;
         a = find_next_attrib(a, get_ATTRIB_FW_TYPE(), level3, level4))
        out.push_back(static_cast<T*>(a));
    return out;
}

// The third level covers the whole ATTRIB_TRIM_BREP family; the fourth narrows it to terminations.
std::vector<ATTRIB_TRIM_BREP_TERM*> terms(const ENTITY* e)
{
    return tagsOf<ATTRIB_TRIM_BREP_TERM>(e, ATTRIB_TRIM_BREP::typeCode(), ATTRIB_TRIM_BREP_TERM::typeCode());
}

// The slot splits the block's top (z = 5) in two.
void slot(BODY* b) { ASSERT_TRUE(api_subtract(block(-1, -10, 4, 1, 10, 6), b).ok()); }

// a (x < 0) survives the union with c (x > 0); their tops merge.
struct Flush {
    // The members are initialised in this order, so the bodies must stay declared ahead of the
    // faces looked up in them.
    BODY* a = block(-10, 0, 0, 0, 10, 10);
    BODY* c = block(0, 0, 0, 10, 10, 10);
    FACE* topA = facesAtZ(a, 10).at(0);
    FACE* topC = facesAtZ(c, 10).at(0);
    FACE* unite()
    {
        EXPECT_TRUE(api_unite(c, a).ok());
        std::vector<FACE*> tops = facesAtZ(a, 10);
        EXPECT_EQ(tops.size(), 1u);
        // Null tells the caller that no top face was left, so callers check it before reading
        // tags.
        return tops.empty() ? nullptr : tops[0];
    }
    // Deletes a alone, because the union has used up c. A test that makes a Flush is therefore
    // expected to call unite().
    ~Flush() { api_del_entity(a); }
};

// Saves to memory and reads back. Answers null if nothing was restored or the first entity is not
// a body; otherwise the caller has to delete the new body.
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
    // One of the two pieces is the original top, the other a new face. Both must name the original
    // top as their source, not themselves.
    for (FACE* f : pieces) {
        auto t = tagsOf<ATTRIB_TRIM_BREP_ENDS>(f, ATTRIB_TRIM_BREP::typeCode(), ATTRIB_TRIM_BREP_ENDS::typeCode());
        ASSERT_EQ(t.size(), 1u) << "an equal mark is not added twice";
        EXPECT_EQ(t[0]->source(), top);
        EXPECT_EQ(t[0]->flag(), 7);
    }
    api_del_entity(b);

    Flush m;
    // The mark is put on the face of c, which vanishes, and the survivor has none of its own.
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
        // Both tags are made alike except for the value, so the value alone decides the outcome.
        // The survivor's tag comes first in the result: 3 then 1 when the vanishing tag joins, 3
        // alone when a 4 is dropped, and a single 2 when both are equal.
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
        // One piece still carries t itself; the other has a tag that must compare equal to it.
        EXPECT_TRUE(on[0]->isSameTag(t) || on[0] == t);
        position p;
        vector d;
        on[0]->getPointAndDirection(p, d);
        // A single sum covers both: 1 + 2 + 3 from the point and 1 from the direction.
        EXPECT_NEAR(p.x() + p.y() + p.z() + d.z(), 7.0, 1e-12) << "point and direction travel along";
    }
    BODY* back = saveAndRestore(b);
    ASSERT_NE(back, nullptr);
    for (FACE* f : facesAtZ(back, 5)) {
        auto on = terms(f);
        ASSERT_EQ(on.size(), 1u);
        // A restored tag is in the empty state: zero kind and value, marker 255, cell -1 and no
        // source. The reset below must lead to the same numbers, the two cells adding up to -2.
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
        // Asking for the next number does not use it up: the first tag made afterwards gets n
        // itself.
        const int n = ATTRIB_DIRECTION::nextSerialNumber();
        // Made first and so the older, although it sits on the face that vanishes. This separates
        // age from survival: in the first case 1 replaces the survivor's -1.
        auto* older = new ATTRIB_DIRECTION(m.topC, unit_vector(c.older));
        auto* younger = new ATTRIB_DIRECTION(m.topA, unit_vector(c.younger));
        EXPECT_EQ(older->serialNumber(), n);
        EXPECT_EQ(younger->serialNumber(), n + 1);
        FACE* merged = m.unite();
        ASSERT_NE(merged, nullptr);
        auto on = tagsOf<ATTRIB_DIRECTION>(merged, ATTRIB_DIRECTION::typeCode());
        ASSERT_EQ(on.size(), 1u);
        // The x component tells the cases apart. In the last one the older direction runs along y,
        // so 0 here would mean that it had wrongly won.
        EXPECT_NEAR(on[0]->direction().x(), c.afterX, 1e-12);
    }
    BODY* b = block(-5, -5, -5, 5, 5, 5);
    new ATTRIB_DIRECTION(facesAtZ(b, 5).at(0), unit_vector(1, 0, 0));
    // A quarter turn about z takes (1, 0, 0) to (0, 1, 0). The top stays at z = 5, so it can be
    // looked up as before.
    ASSERT_TRUE(api_apply_transf(b, rotate_transf(M_PI / 2, vector(0, 0, 1))).ok());
    auto turned = tagsOf<ATTRIB_DIRECTION>(facesAtZ(b, 5).at(0), ATTRIB_DIRECTION::typeCode());
    ASSERT_EQ(turned.size(), 1u);
    EXPECT_NEAR(turned[0]->direction().y(), 1.0, 1e-9);
    BODY* copy = nullptr;
    ASSERT_TRUE(api_copy_body(b, copy).ok());
    auto copied = tagsOf<ATTRIB_DIRECTION>(facesAtZ(copy, 5).at(0), ATTRIB_DIRECTION::typeCode());
    ASSERT_EQ(copied.size(), 1u);
    // The copy takes the direction as already turned; turning it again would give -1 in x and 0 in
    // y.
    EXPECT_NEAR(copied[0]->direction().y(), 1.0, 1e-9);
    api_del_entity(copy);
    api_del_entity(b);
}

// The sanitizer build catches a curve deleted twice.
TEST_F(WorkingTags, OnlyTheFirstMergeableTagOwnsItsCurve)
{
    BODY* b = block(-5, -5, -5, 5, 5, 5);
    FACE* top = facesAtZ(b, 5).at(0);
    // Made on the heap and handed to the first tag, which then has to delete it; the test does
    // not.
    auto* drafted = new straight(position(0, 0, 0), unit_vector(1, 0, 0));
    auto* first = new ATTRIB_MERGEABLE_EDGE(top, DbRef__TsFwFeature(), DbRef<TsFwEdgeId>(), drafted, 1, 4, 1, nullptr);
    EXPECT_EQ(first->ownsCurve(), 1);
    slot(b);
    std::vector<FACE*> pieces = facesAtZ(b, 5);
    ASSERT_EQ(pieces.size(), 2u);
    // Both pieces point at the same curve, so the flags must add up to exactly 1: with 2 the curve
    // would be deleted twice, with 0 not at all.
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
    // A tag on the copy would point at a curve whose owner lives on the other body and may be
    // deleted first.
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
        // At least one tag, not exactly one, is asked for here.
        ASSERT_GE(t.size(), 1u);
        EXPECT_EQ(t[0]->index(), 3);
    }
    // A second slot splits a piece that carries a tag: the new piece gets one anyway.
    ASSERT_TRUE(api_subtract(block(2, -10, 4, 3, 10, 6), b).ok());
    std::vector<FACE*> more = facesAtZ(b, 5);
    ASSERT_EQ(more.size(), 3u);
    FACE* twice = more[0];
    // Gives this face a second tag on top of the one from the splits, so that taking off one tag
    // and taking off all of them lead to different results.
    new ATTRIB_LOFTSPLIT_EDGE(twice, 8, nullptr, DbRef__TsFwFeature(), nullptr, 0, nullptr, 0);
    auto* other = new ATTRIB_TRIM_BREP(twice, nullptr);
    ENTITY_LIST list;
    for (FACE* f : more)
        list.add(f);
    // A face without such a tag must pass through the removal unharmed.
    list.add(facesAtZ(b, -5).at(0)); // untagged
    FwDepId::removeLoftSplitEdgeTags(list);
    // One tag is left of two here, while the other pieces had one and end up with none: a call
    // takes one tag off each face, not all of them.
    EXPECT_EQ(tagsOf<ATTRIB_LOFTSPLIT_EDGE>(twice, ATTRIB_LOFTSPLIT_EDGE::typeCode()).size(), 1u);
    for (std::size_t i = 1; i < more.size(); ++i)
        EXPECT_TRUE(tagsOf<ATTRIB_LOFTSPLIT_EDGE>(more[i], ATTRIB_LOFTSPLIT_EDGE::typeCode()).empty());
    // This tag is of another type on the same face and must still be there after the removal.
    EXPECT_EQ(tagsOf<ATTRIB_TRIM_BREP>(twice, ATTRIB_TRIM_BREP::typeCode()).front(), other) << "other tags stay";
    api_del_entity(b);
}
